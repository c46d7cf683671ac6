#pragma once

#include <string>

#include "scene/NavigatorListener.h"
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

class CVorlindeApp;
class CVorlindeView;

// The one document of the viewer. It holds the tour, decides from a file
// name how the tour is built, relays the view's input to it, steps it for the
// application's frame loop, draws it, and carries the document's commands.
// It is the tour's host: the tour and its controller call back through the
// interfaces below. Nothing is ever saved, so nothing ever asks to save.
class CVorlindeDoc : public IAnimationHost,
                     public INavigatorListener,
                     public ISceneListener,
                     public IMessageReporter {
public:
    // Mouse key-state flags, as the desktop toolkit numbers them.
    static constexpr int kFlagLeft = 0x1;
    static constexpr int kFlagRight = 0x2;
    static constexpr int kFlagShift = 0x4;
    static constexpr int kFlagControl = 0x8;
    static constexpr int kFlagMiddle = 0x10;

    explicit CVorlindeDoc(CVorlindeApp& app);
    ~CVorlindeDoc() override;
    CVorlindeDoc(const CVorlindeDoc&) = delete;
    CVorlindeDoc& operator=(const CVorlindeDoc&) = delete;

    // An empty document: the tour is dropped. Always true.
    bool OnNewDocument();
    // Opens path (a full path): a picture, a world file or a web page that
    // describes a world. False (after a message) when it cannot be shown; a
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

    // Update rules.
    bool StoryPanelShown() const;

    // The panorama view and the story panel register themselves.
    void SetFirstView(CVorlindeView* view) { firstView = view; }
    CVorlindeView* FirstView() const { return firstView; }

    CTourManager& Tour() { return tour; }
    const CTourManager& Tour() const { return tour; }
    double LastFrameTime() const { return lastFrameTime; }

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

private:
    bool storyPanelPending = false;
    // The steps every successful open ends with.
    void CompleteOpen();
    // The object-movie projection with frameCount frames.
    void SetObjectMovie(int frameCount);

    CVorlindeApp& app;
    CTourManager tour;
    double lastFrameTime = 0;
    CVorlindeView* firstView = nullptr;
};

} // namespace vorlinde::shell
