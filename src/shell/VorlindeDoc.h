#pragma once

#include <functional>
#include <string>
#include <vector>

#include "scene/NavigatorListener.h"
#include "shell/QtInputCodes.h"
#include "tour/PreviewFrame.h"
#include "tour/TourInterfaces.h"
#include "tour/TourManager.h"

class QWidget;

namespace vorlinde {
class CPreferences;
namespace platform {
class IDeviceContext;
}
} // namespace vorlinde

namespace vorlinde::shell {

class CResourceLibrary;
class CVorlindeApp;
class CVorlindeView;

// The one document of the viewer. It holds the tour, decides from a file
// name how the tour is built, relays the view's input to it, steps it for the
// application's frame loop, draws it, and carries the document's commands.
// It is the tour's host: the tour and its controller call back through the
// interfaces below. Nothing ever asks to save: a tour is saved only on request.
class CVorlindeDoc : public IAnimationHost,
                     public INavigatorListener,
                     public ISceneListener,
                     public IMessageReporter,
                     public IPreviewPresenter {
public:
    // Mouse key-state flags, as the desktop toolkit numbers them.
    static constexpr int kFlagLeft = kMouseFlagLeft;
    static constexpr int kFlagRight = kMouseFlagRight;
    static constexpr int kFlagShift = kMouseFlagShift;
    static constexpr int kFlagControl = kMouseFlagControl;
    static constexpr int kFlagMiddle = kMouseFlagMiddle;

    // The library outlives the document.
    CVorlindeDoc(CVorlindeApp& app, const CResourceLibrary& resources);
    ~CVorlindeDoc() override;
    CVorlindeDoc(const CVorlindeDoc&) = delete;
    CVorlindeDoc& operator=(const CVorlindeDoc&) = delete;

    // An empty document: the tour is dropped. Always true.
    bool OnNewDocument();
    // Opens path (a full path): a picture, a world file or a web page that
    // describes a world. False (after one message) when it cannot be shown; a
    // file that cannot even be read leaves the tour as it was, any later
    // failure leaves it empty.
    bool OnOpenDocument(const std::string& path);
    // The main window has just come up after a command-line open: the scene
    // list and the story panel catch up with the tour opened before it.
    void MainWindowReady();

    bool HasScene() const { return tour.HasScene(); }
    // One frame for the idle loop: nonzero while the tour wants more frames.
    int Step(double frameTime, bool repaint);
    int Refresh() { return Step(0, true); }
    // The view waits for the pointer (resting over a hotspot, or holding an
    // object movie's frame during a drag): further steps change nothing
    // until input arrives.
    bool WaitsForInput() const;
    // The current frame into dc, then the status panes.
    void DrawScene(platform::IDeviceContext& dc);

    // Input from the view: key-state flags and client pixels.
    void ViewLButtonDown(int flags, int x, int y);
    void ViewLButtonUp(int flags, int x, int y);
    void ViewMouseMove(int flags, int x, int y);
    void ViewRButtonDown(int flags, int x, int y);
    void ViewRButtonUp(int flags, int x, int y);
    void ViewKeyUp(int key);
    // Keys and the wheel as a desktop viewer has them: steps of the view
    // (see CTourManager::NudgeView). The wheel zooms only while the
    // preference lets it; false when it did nothing.
    bool ViewNudge(double panSteps, double tiltSteps, double zoomSteps);
    bool ViewWheel(double notches);
    // Escape during a jump: the view stays in the current scene. False when
    // no jump glides or fades.
    bool ViewEndJump();
    void ViewResized(QWidget* view, int width, int height);

    // The story panel (the second view) shows text; nothing without one.
    void SetStoryText(const std::string& text);
    // The panel's text into the current scene; the scene's story text.
    std::string CommitStoryText();
    void ToggleStoryPanel();
    void ApplyPreferences(const CPreferences& prefs);

    // The tool bar's scene list chose another entry.
    void OnSceneListChanged();
    // The scene properties dialog; true when confirmed.
    bool OnSceneProperties();

    // Commands (each does nothing without a current scene).
    void OnFlipVertical();
    void OnMirrorHorizontal();
    void OnTurnImage(int direction);
    void OnAutoSpin();
    void OnHomeView();
    void OnBack();
    void OnProjectionFlat();
    void OnFullCylinder();
    void OnProjectionSphere();
    void OnObjectMovie();
    void OnPartialCylinder();
    // Writes the open tour as a folder for web browsers, asking for the folder.
    void OnExportWebTour();
    // Saves the open tour, the story panel's edit included, as a world file
    // (the save chooser below, or the save dialog, names it).
    void OnSaveTourAs();

    // Publishing: the current scene as a web page for the applet viewer, or as
    // a viewer package (a program that shows it).
    void ExportWebPage();
    void ExportPackage();
    // Chooses where an export is saved: the filter, the folder to start in and
    // the suffix given to a name without one; empty when cancelled. Without a
    // chooser the platform's save dialog asks (tests set one).
    using SaveChooser = std::function<std::string(const std::string& filter, const std::string& folder,
                                                  const std::string& defaultSuffix)>;
    void SetSaveChooser(SaveChooser chooser) { saveChooser = std::move(chooser); }

    // Folder browsing: the pictures of one folder, one after the other, by
    // hand or as a slide show in which each panorama turns once around.
    // The file dialog, then StartFolder with the file chosen.
    void BrowseFolder();
    // Lists the pictures of path's folder and opens the first; without a
    // picture nothing changes (and there is no list).
    void StartFolder(const std::string& path);
    void ClearFolderList();
    // The next picture; after the last the folder is read again and the
    // show starts over. 0 without a list.
    int NextFolderFile();
    // The previous picture, the last one before the first. 0 without a list.
    int PreviousFolderFile();
    void PlaySlideShow();
    // Called by Step while the show runs: 1 to go on, 0 after it moved on to
    // the next picture because the pan stopped growing.
    int SlideShowCheck();

    // Update rules.
    bool StoryPanelShown() const;
    bool HasFolderList() const { return folderCount != 0; }
    bool SlideShowRunning() const { return slideShow != 0; }
    // The show stands on a panorama that failed to load: with no scene to
    // turn, it is stepped on past it.
    bool PassingFailedPicture() const { return slideShow != 0 && passingFailedPicture && !tour.HasScene(); }
    const std::string& FolderPath() const { return folderPath; }
    const std::vector<std::string>& FolderFiles() const { return folderFiles; }
    int FolderIndex() const { return folderIndex; }
    // The view turns by itself (the auto-spin command's check mark).
    bool AutoSpinning() const;

    // The panorama view and the story panel register themselves.
    void SetFirstView(CVorlindeView* view) { firstView = view; }
    CVorlindeView* FirstView() const { return firstView; }

    CTourManager& Tour() { return tour; }
    const CTourManager& Tour() const { return tour; }
    double LastFrameTime() const { return lastFrameTime; }
    // Frames drawn from the previews of large pictures while they load.
    const CPreviewFrame& Preview() const { return preview; }

    // IAnimationHost
    void RequestAnimation() override;
    void RestartFrameTiming() override;
    // INavigatorListener
    void HotspotMoved(IHotspotTarget*, double, double) override {}
    void HotspotSelected(IHotspotTarget*, IHotspotTarget*) override {}
    void ViewChanged(double, double, double) override {}
    void NeedFrames() override { RequestAnimation(); }
    // ISceneListener
    void SceneChanged(CSceneNode* previous, CSceneNode* current) override;
    // IMessageReporter
    int Report(int style, int index, const std::string& argument) override;
    // IPreviewPresenter: the load runs on this thread, so the view paints now.
    void PresentPreview() override;
    // The command line's picture brings the main window up for its preview.
    void PreparePreview() override;

private:
    bool storyPanelPending = false;
    // The steps every successful open ends with.
    void CompleteOpen();
    // A file that cannot be read: its name and the reason.
    void ShowUnreadable(const std::string& path, const std::string& why) const;
    // The story panel's (possibly edited) text into scene.
    void CollectStoryText(CSceneNode& scene);
    // The object-movie projection with frameCount frames.
    void SetObjectMovie(int frameCount);
    // The exports' shared start: a current scene, and the user's yes when
    // more than that scene as a plain cylinder would be wanted.
    bool ConfirmOneSceneExport();
    std::string ChooseExportPath(unsigned filterId, const std::string& defaultSuffix);
    // Opens folderFiles[folderIndex] by its full path.
    void OpenFolderFile();

    SaveChooser saveChooser;

    CVorlindeApp& app;
    const CResourceLibrary& resources;
    CTourManager tour;
    CPreviewFrame preview{tour, this};
    double lastFrameTime = 0;
    CVorlindeView* firstView = nullptr;

    // Folder browsing.
    std::string folderPath;               // the path browsing started from; rescans start there
    std::vector<std::string> folderFiles; // bare names of the folder's pictures
    int folderCount = 0;                  // 0: no list
    int folderIndex = 0;                  // the picture shown
    int slideShow = 0;
    double lastPan = 0;                   // pan at the latest slide-show check
    bool folderOpening = false;           // an open by folder browsing is under way
    bool passingFailedPicture = false;    // the last open by folder browsing failed on a panorama
};

} // namespace vorlinde::shell
