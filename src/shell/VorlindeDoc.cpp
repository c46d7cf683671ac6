#include "shell/VorlindeDoc.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <QWindow>

#include "platform/FileHandle.h"
#include "platform/MessageBox.h"
#include "platform/ScreenDepth.h"
#include "resources/ResourceIds.h"
#include "scene/Hotspot.h"
#include "scene/LinkHotspot.h"
#include "scene/SceneNode.h"
#include "scene/ShellUtils.h"
#include "shell/HotspotKeys.h"
#include "shell/MainFrame.h"
#include "shell/ResourceLibrary.h"
#include "shell/ShellResources.h"
#include "shell/StoryPanelView.h"
#include "shell/VorlindeApp.h"
#include "shell/VorlindeView.h"
#include "tour/TourOpener.h"

namespace vorlinde::shell {

namespace {

// Height of the story row a world or page opens with, pixels.
constexpr int kStoryPanelHeight = 50;

// Why the file cannot be opened for reading (a folder cannot), empty when it can.
std::string WhyUnreadable(const std::string& path)
{
    std::error_code error;
    if (std::filesystem::is_directory(path, error))
        return std::strerror(EISDIR);
    const platform::FileHandle file = platform::OpenFile(path, "rb");
    return file ? std::string() : std::string(std::strerror(errno));
}

// Whether the view's window is on the screen (shown and not minimised or
// covered up as a whole); a document without a view has nothing to wait for.
bool OnScreen(const QWidget* view)
{
    if (!view)
        return true;
    const QWindow* window = view->window()->windowHandle();
    return view->isVisible() && window && window->isExposed();
}

} // namespace

CVorlindeDoc::CVorlindeDoc(CVorlindeApp& app, const CResourceLibrary& resources) : app(app), resources(resources)
{
    CMainFrame* frame = app.MainFrame();
    tour.SetProgressTarget(frame);
    tour.SetAnimationHost(this);
    tour.SetSceneListener(this);
    tour.SetMessageReporter(this);
    tour.SetControllerListener(this);
    tour.SetPicturePreview(&preview);
    CHotspot::LoadHotspotSprites(&resources, platform::ScreenDepth(), res::kBmpHotspotSprites);
}

CVorlindeDoc::~CVorlindeDoc()
{
    tour.SetControlBar(nullptr);
    tour.SetPicturePreview(nullptr);
    tour.SetSceneListener(nullptr);
    tour.SetMessageReporter(nullptr);
    tour.SetAnimationHost(nullptr);
    tour.SetProgressTarget(nullptr);
}

bool CVorlindeDoc::OnNewDocument()
{
    CommitStoryText();
    tour.Reset();
    if (CMainFrame* frame = app.MainFrame()) {
        SetStoryText("");
        frame->HideStoryPanel();
        frame->FillSceneList(tour);
    }
    return true;
}

// ---- Opening -------------------------------------------------------------------

bool CVorlindeDoc::OnOpenDocument(const std::string& path)
{
    CommitStoryText();
    // The document reads nothing through this check; it only keeps a file
    // that cannot be read from costing the tour on screen.
    if (const std::string why = WhyUnreadable(path); !why.empty()) {
        ShowUnreadable(path, why);
        return false;
    }
    tour.Reset();
    CMainFrame* frame = app.MainFrame();
    if (frame) {
        SetStoryText("");
        frame->HideStoryPanel();
        frame->FillSceneList(tour);
    }
    tour.SetProgressTarget(frame);
    if (frame)
        frame->ClearLoadCancel();
    // The tour decides on the auto spin while it opens a picture, from its own
    // copy of the preferences: that copy must be the user's already, not only
    // from the completion step on.
    tour.ApplyPreferences(app.Preferences());

    // The branches by extension (picture, world file, page) are the core's,
    // shared with the headless renderer.
    const TourOpenResult opened = OpenTourFile(tour, path);
    if (frame && frame->LoadCancelled()) {
        // The user stopped it: nothing to report, and nothing half-loaded stays.
        OnNewDocument();
        return false;
    }
    if (opened.result != 1) {
        // 0: the picture's loader has already said why.
        if (opened.message != 0)
            ShowResourceMessage(resources, unsigned(opened.message), platform::kMbOk | platform::kMbIconWarning);
        // Whatever the readers built before they failed is not shown.
        tour.Reset();
        if (frame)
            frame->FillSceneList(tour);
        return false;
    }
    // Without a main window yet (a file from the command line) the panel is
    // shown once the window is there.
    storyPanelPending = opened.showStory && !frame;
    if (opened.showStory)
        ToggleStoryPanel();
    CompleteOpen();
    return true;
}

void CVorlindeDoc::ShowUnreadable(const std::string& path, const std::string& why) const
{
    platform::ShowMessage(FormatResource(resources, res::kStrCannotRead, path) + why + ".", MessageCaption(resources),
                          platform::kMbOk | platform::kMbIconWarning);
}

void CVorlindeDoc::MainWindowReady()
{
    CMainFrame* frame = app.MainFrame();
    if (!frame)
        return;
    frame->FillSceneList(tour);
    if (CSceneNode* scene = tour.CurrentScene())
        frame->SelectSceneInList(scene->name);
    if (storyPanelPending && frame->SplitterRows() == 1)
        ToggleStoryPanel();
    storyPanelPending = false;
}

void CVorlindeDoc::CompleteOpen()
{
    if (CMainFrame* frame = app.MainFrame())
        frame->FillSceneList(tour);
    CompleteTourOpen(tour, app.Preferences());
    RequestAnimation();
    RestartFrameTiming();
}

// ---- Frames and drawing --------------------------------------------------------

int CVorlindeDoc::Step(double frameTime, bool repaint)
{
    lastFrameTime = frameTime;
    int more = tour.Step(frameTime);
    if (PassingFailedPicture())
        more = 1;
    // A message box shown by a folder open runs idle calls of its own; they
    // must not move the show on meanwhile. Nor do frames that nobody sees:
    // they are not drawn, so the frame-time measure shrinks toward nothing,
    // the pan stops growing and the show would race through the folder.
    if (slideShow && !folderOpening && OnScreen(firstView) && !SlideShowCheck())
        repaint = false;
    if (repaint && firstView)
        firstView->update();
    return more;
}

bool CVorlindeDoc::WaitsForInput() const
{
    const int state = tour.Controller()->GetState();
    return state == CNavigator::kOverHotspot || state == CNavigator::kDraggingFrames;
}

void CVorlindeDoc::DrawScene(platform::IDeviceContext& dc)
{
    // Pictures are never shown at 8 bits (the screen depth counts those as
    // 16), so there is no palette to realize here.
    tour.Paint(dc);
    CMainFrame* frame = app.MainFrame();
    if (tour.HasScene() && frame) {
        const double frameTime = lastFrameTime == 0 ? CTourManager::kNominalFrameTime : lastFrameTime;
        frame->ShowViewStatus(tour.CurrentPan(), tour.CurrentTilt(), tour.CurrentFov(), 1.0 / frameTime);
    }
}

// ---- Input ---------------------------------------------------------------------

void CVorlindeDoc::ViewLButtonDown(int flags, int x, int y)
{
    // A click in the view ends the slide show.
    slideShow = 0;
    if (tour.OnLButtonDown(flags, x, y))
        RequestAnimation();
}

void CVorlindeDoc::ViewLButtonUp(int flags, int x, int y)
{
    if (tour.HasScene())
        tour.OnLButtonUp(flags, x, y);
}

void CVorlindeDoc::ViewMouseMove(int flags, int x, int y)
{
    if (tour.HasScene())
        tour.OnMouseMove(flags, x, y);
}

void CVorlindeDoc::ViewRButtonDown(int flags, int x, int y)
{
    if (tour.HasScene() && tour.OnRButtonDown(flags, x, y))
        RequestAnimation();
}

void CVorlindeDoc::ViewRButtonUp(int flags, int x, int y)
{
    if (!tour.HasScene())
        return;
    tour.OnRButtonUp(flags, x, y);
    RequestAnimation();
}

void CVorlindeDoc::ViewKeyUp(int key)
{
    if (!tour.HasScene())
        return;
    tour.OnKeyUp(key);
    RequestAnimation();
}

bool CVorlindeDoc::ViewNudge(double panSteps, double tiltSteps, double zoomSteps)
{
    return tour.HasScene() && tour.NudgeView(panSteps, tiltSteps, zoomSteps) != 0;
}

bool CVorlindeDoc::ViewWheel(double notches)
{
    return app.Desktop().wheelZoom && ViewNudge(0, 0, notches);
}

bool CVorlindeDoc::ViewEndJump()
{
    if (!tour.HasScene() || !tour.EndJump())
        return false;
    RequestAnimation();
    return true;
}

void CVorlindeDoc::ViewResized(QWidget* view, int width, int height)
{
    tour.SetViewSize(view, width, height);
    DebugPrint("OnSize %d %d", width, height);
    Refresh();
}

// ---- Story text ----------------------------------------------------------------

void CVorlindeDoc::SetStoryText(const std::string& text)
{
    CMainFrame* frame = app.MainFrame();
    if (CStoryPanelView* panel = frame ? frame->StoryPanel() : nullptr)
        panel->SetText(text);
}

std::string CVorlindeDoc::CommitStoryText()
{
    CSceneNode* scene = tour.CurrentScene();
    if (!scene)
        return std::string();
    CollectStoryText(*scene);
    return scene->storyText;
}

void CVorlindeDoc::CollectStoryText(CSceneNode& scene)
{
    CMainFrame* frame = app.MainFrame();
    if (CStoryPanelView* panel = frame ? frame->StoryPanel() : nullptr)
        scene.storyText = panel->GetText();
}

void CVorlindeDoc::ToggleStoryPanel()
{
    CMainFrame* frame = app.MainFrame();
    if (!frame)
        return;
    if (frame->SplitterRows() == 1) {
        frame->ShowStoryPanel(kStoryPanelHeight);
        if (CSceneNode* scene = tour.CurrentScene())
            SetStoryText(scene->storyText);
    } else {
        frame->HideStoryPanel();
    }
}

bool CVorlindeDoc::StoryPanelShown() const
{
    CMainFrame* frame = app.MainFrame();
    return frame && frame->SplitterRows() > 1;
}

void CVorlindeDoc::ApplyPreferences(const CPreferences& prefs)
{
    if (tour.HasScene())
        tour.ApplyPreferences(prefs);
}

// ---- Callbacks -----------------------------------------------------------------

void CVorlindeDoc::RequestAnimation() { app.RequestAnimation(); }

void CVorlindeDoc::RestartFrameTiming() { app.RestartFrameTiming(); }

void CVorlindeDoc::PreparePreview() { app.ShowMainWindowForPreview(); }

void CVorlindeDoc::PresentPreview()
{
    if (firstView)
        firstView->repaint();
}

void CVorlindeDoc::SceneChanged(CSceneNode* previous, CSceneNode* current)
{
    // The focus ring belongs to the scene it was set in.
    if (firstView)
        firstView->HotspotKeys().Clear();
    // The panel still shows the scene just left, with the user's edits: every
    // switch (a jump, back, the scene list) keeps them in that scene.
    if (previous)
        CollectStoryText(*previous);
    if (!current)
        return;
    SetStoryText(current->storyText);
    if (CMainFrame* frame = app.MainFrame())
        frame->SelectSceneInList(current->name);
    app.CommandStatesChanged();
}

int CVorlindeDoc::Report(int style, int index, const std::string& argument)
{
    // Index 0 is the safety question before a link, 2 the notice of a refused one.
    if (index != 0 && index != CLinkHotspot::kRefusedIndex)
        return 0;
    return platform::ShowMessage(FormatResource(resources, index == 0 ? res::kStrLinkSafety : res::kStrLinkRefused, argument),
                                 MessageCaption(resources), static_cast<unsigned>(style));
}

} // namespace vorlinde::shell
