#include "tour/TourManager.h"

#include <algorithm>
#include <cmath>
#include <climits>
#include <cstdint>
#include <cstdio>

#include "imaging/MemoryImage.h"
#include "platform/DeviceContext.h"
#include "platform/MessageBox.h"
#include "platform/ScreenDepth.h"
#include "platform/WorkerPool.h"
#include "scene/LinkHotspot.h"
#include "scene/SceneNode.h"
#include "scene/ShellUtils.h"
#include "scene/ViewLimits.h"
#include "tour/PictureCache.h"
#include "tour/BoundView.h"

namespace vorlinde {

namespace {

// The quality 'H' returns to before any toggle has remembered one.
constexpr int kQualityBeforeAnyToggle = 1;

// Offset of the hint label from the pointer, in logical pixels: on a scaled
// display the pointer is drawn larger, and the label keeps clear of it.
constexpr int kHintOffsetX = 10;
constexpr int kHintOffsetY = 15;
// The label box's margin around its text, in logical pixels as the offset.
constexpr int kHintPadding = 3;
// Largest device pixel ratio the hint offset follows.
constexpr double kLargestPixelRatio = 8;

// Adds in 64 bits because int overflow is undefined: INT_MAX - 5 plus 10 gives INT_MAX.
int SaturatingAdd(int value, int offset)
{
    return int(std::clamp<int64_t>(int64_t(value) + offset, INT_MIN, INT_MAX));
}

// A key has to survive as the picture's path unchanged, or no look-up would
// find the scene it names again.
bool UsableKey(const std::string& key)
{
    // The path is set from key.c_str(), which ends at the first NUL: a key of a, NUL, b would
    // arrive as just a.
    return key.size() <= CMemoryImage::kMaxPath && key.find('\0') == std::string::npos;
}

} // namespace

CTourManager::CTourManager()
    : controller(std::make_unique<CNavigator>()), pictureCache(std::make_unique<CPictureCache>())
{
    controller->SetOwner(this);
    // Passing the member itself skips the copy in ApplyPreferences and only hands the values to
    // the controller.
    ApplyPreferences(preferences);
    RefreshPictureBudget();
}

CTourManager::~CTourManager()
{
    // The controller points at the current scene and its hotspots.
    current = nullptr;
    controller->SetNode(nullptr);
    pendingTarget = nullptr;
    history.clear();
    scenes.clear();
}

// ---- Set-up and queries ----

void CTourManager::SetControllerListener(INavigatorListener* listener)
{
    controller->SetListener(listener);
}

// Empties the tour but keeps view size, surface and preferences, so scenes opened next get the
// same size without another SetViewSize call.
int CTourManager::Reset()
{
    current = nullptr;
    controller->SetNode(nullptr);
    // Scenes are destroyed below: nothing of the jump may be hibernated.
    pendingTarget = nullptr;
    AbandonJump();
    scenes.clear();
    sceneByKey.clear();
    sceneIndex.clear();
    history.clear();
    ReleasePictureCache();
    // The hotspot whose hint is showing is gone with its scene.
    hintText.clear();
    if (controlBar)
        controlBar->SetMessage(std::string());
    return 1;
}

// Negative sizes are refused because the scenes take them as unsigned. An unchanged size returns
// before the surface is created anew.
int CTourManager::SetViewSize(const void* window, int width, int height)
{
    if (width < 0 || height < 0)
        return 0;
    if (width == viewWidth && height == viewHeight)
        return 1;
    screenDepth = platform::ScreenDepth();
    surface.Create(window, width, height, screenDepth, 0);
    // Only the current scene is resized; the others get the size in GoToScene when they are shown.
    if (current)
        current->SetViewSize(uint32_t(width), uint32_t(height));
    viewWidth = width;
    viewHeight = height;
    return 1;
}

CSceneNode* CTourManager::FindScene(const std::string& key) const
{
    const auto found = sceneByKey.find(key);
    return found != sceneByKey.end() ? found->second : nullptr;
}

void CTourManager::AppendScene(std::unique_ptr<CSceneNode> scene)
{
    // The first scene with a key keeps it; a later one is never found by key.
    sceneByKey.emplace(scene->Key(), scene.get());
    // Must run before the push: scene is null after the move, and scenes.size() is still the index
    // the new scene will take, such as 2 for the third. The index stays right because scenes are
    // only appended or cleared as a whole.
    sceneIndex.emplace(scene.get(), scenes.size());
    scenes.push_back(std::move(scene));
}

CSceneNode* CTourManager::OpenScene(const std::string& key, double panRange, bool activate, int projection)
{
    return OpenScene(key, panRange, activate, projection, nullptr);
}

CSceneNode* CTourManager::OpenScene(const std::string& key, double panRange, bool activate, int projection,
                                    bool* created)
{
    CSceneNode* scene = FindScene(key);
    if (created)
        *created = false;
    if (!scene) {
        if (!UsableKey(key))
            return nullptr;
        auto made = std::make_unique<CSceneNode>();
        made->SetOwner(this);
        made->SetPanRange(panRange);
        made->SetProjection(projection);
        made->Image().SetPath(key.c_str());
        made->SetViewSize(uint32_t(viewWidth), uint32_t(viewHeight));
        made->SetPicturePreview(picturePreview);
        scene = made.get();
        AppendScene(std::move(made));
        if (created)
            *created = true;
    }
    if (activate) {
        scene->Awaken(uint32_t(viewWidth), uint32_t(viewHeight));
        GoToScene(key, true);
    }
    if (preferences.AutoSpinFlag)
        StartAutoSpin();
    return scene;
}

CSceneNode* CTourManager::FirstScene() const
{
    return scenes.empty() ? nullptr : scenes.front().get();
}

// Null for the last scene and for one that is not in the tour. With three scenes, index 2 gives 2
// + 1 >= 3 and so null.
CSceneNode* CTourManager::NextScene(const CSceneNode* scene) const
{
    const auto found = sceneIndex.find(scene);
    if (found == sceneIndex.end() || found->second + 1 >= scenes.size())
        return nullptr;
    return scenes[found->second + 1].get();
}

bool CTourManager::CurrentSceneHasHotspots() const
{
    return current && current->HotspotCount() > 0;
}

double CTourManager::CurrentPan() const
{
    return controller->pan;
}

double CTourManager::CurrentTilt() const
{
    return controller->tilt;
}

double CTourManager::CurrentFov() const
{
    return controller->fov;
}

int CTourManager::SetFov(double fov)
{
    controller->SetFov(fov);
    return 1;
}

void CTourManager::SetShowHotspots(bool flag)
{
    if (!current || flag == preferences.ShowHotspots)
        return;
    preferences.ShowHotspots = flag;
    if (flag)
        current->DrawHotspots();
    else
        current->EraseHotspots();
}

void CTourManager::RefreshCaption()
{
    if (!controlBar)
        return;
    controlBar->SetMessage(current ? current->caption : std::string());
    controlBar->Layout();
}

int CTourManager::ApplyPreferences(const CPreferences& record)
{
    DebugPrint("Setting preference\n");
    controller->SetIntParameter(CNavigator::kParamStopOnRelease, record.CoolPhysics == 0 ? 1 : 0);
    controller->SetDoubleParameter(CNavigator::kParamPanFactor, record.SpinSpeed);
    controller->SetDoubleParameter(CNavigator::kParamZoomFactor, record.ZoomSpeed);
    controller->SetIntParameter(CNavigator::kParamSmoothingMode, record.AAState);
    if (&record != &preferences) {
        DebugPrint("Preferences Copied\n");
        preferences.CopyFrom(&record);
    }
    return 1;
}

// ---- Scene changes and animation ----

int CTourManager::GoToScene(const std::string& key, bool remember)
{
    // The result tells whether a scene is current, not whether a switch took place: an unknown key
    // gives 1 while some scene is shown and 0 when none is.
    CSceneNode* target = FindScene(key);
    if (!target || target == current)
        return current != nullptr;
    pictureCache->CancelPending();
    if (current) {
        if (remember)
            history.push_back(current);
        // Set only while the old scene hibernates, so code running within that call can learn
        // which scene comes next; empty again afterwards.
        arrivingKey = key;
        current->Hibernate();
        arrivingKey.clear();
    }
    CSceneNode* previous = current;
    current = target;
    // SetViewSize resizes only the current scene, so the target may still have an older size.
    target->SetViewSize(uint32_t(viewWidth), uint32_t(viewHeight));
    surface.Create(nullptr, viewWidth, viewHeight, screenDepth, 0);
    RefreshCaption();
    // A picture that cannot be read leaves the scene current without pixels;
    // the loader has said why.
    target->Awaken(uint32_t(viewWidth), uint32_t(viewHeight));
    // Reads view, limits and pan range from the scene, so it has to follow Awaken. The listener
    // comes last and finds the current scene and the controller already set.
    BindController();
    ClearSurface();
    if (sceneListener)
        sceneListener->SceneChanged(previous, current);
    return 1;
}

// Goes to the latest scene in the history and removes every entry for it: from a, b, a it goes to
// a and leaves b.
void CTourManager::Back()
{
    if (history.empty())
        return;
    CSceneNode* target = history.back();
    std::erase(history, target);
    // Not remembered, or the scene being left would be pushed and the next Back would return to
    // it.
    GoToScene(target->Key(), false);
    // Zero makes Step use the nominal frame time.
    Step(0.0);
}

void CTourManager::BindController()
{
    if (!current)
        return;
    controller->SetNode(current);
    // A scene shown before comes back with the view it last had; a picture
    // whose own metadata names a start view opens there.
    const SceneView view = BoundView(*current, *current, preferences.DefaultFov);
    controller->SetFov(view.fov);
    controller->pan = view.pan;
    controller->tilt = view.tilt;
    controller->UpdateLimits();
}

void CTourManager::ResetView()
{
    if (!current)
        return;
    double pan = 0, tilt = 0, fov = 0;
    current->GetInitialView(&pan, &tilt, &fov);
    controller->pan = pan;
    controller->tilt = tilt;
    controller->SetFov(fov);
}

int CTourManager::NudgeView(double panSteps, double tiltSteps, double zoomSteps)
{
    if (!current)
        return 0;
    // A jump on its way is not to be turned aside.
    if (controller->GetState() >= CNavigator::kMovingBeforeJump && controller->GetState() != CNavigator::kOverHotspot)
        return 0;
    const double step = controller->fov / 8;
    // -1 tells the controller to keep a quantity: a target that lands on it
    // exactly is moved off by a hair.
    auto target = [](double value) { return value == -1 ? value - 1e-9 : value; };
    const double pan = target(controller->pan + panSteps * step);
    const double tilt = target(controller->tilt + tiltSteps * step);
    const double fov = target(controller->fov * std::pow(kZoomStep, zoomSteps));
    controller->MoveTo(pan, tilt, fov, kNudgeSpeed);
    RequestRedraw();
    return 1;
}

int CTourManager::StartAutoSpin()
{
    controller->SetAutoSpin(5 * preferences.AutoSpinSpeed);
    RequestRedraw();
    return 1;
}

bool CTourManager::AutoSpinning() const
{
    return HasScene() && controller->GetState() == CNavigator::kSpinning;
}

void CTourManager::StopAutoSpin()
{
    controller->SetAutoSpin(0);
    RequestRedraw();
}

int CTourManager::Step(double frameTime)
{
    if (frameTime == 0)
        frameTime = kNominalFrameTime;
    const int wantsFrames = controller->Step(frameTime);
    PrefetchJumpTargets();
    return wantsFrames;
}

void CTourManager::RequestRedraw()
{
    if (animationHost)
        animationHost->RequestAnimation();
}

void CTourManager::SetPixelRatio(double ratio)
{
    controller->SetPointerScale(ratio);
    // Bounded, so that a hint offset stays a small number of pixels.
    if (std::isfinite(ratio) && ratio > 0 && ratio <= kLargestPixelRatio)
        pixelRatio = ratio;
}

void CTourManager::RestartFrameTiming()
{
    if (animationHost)
        animationHost->RestartFrameTiming();
}

// ---- Frames ----

bool CTourManager::FitsSurface(const CSceneNode& scene, const CDibSurface& target)
{
    // The renderer writes rows of the scene's view width at its picture's depth.
    return target.HasBitmap() && int(scene.ViewWidth()) == target.Width() &&
           int(scene.ViewHeight()) == target.Height() && int(scene.Image().depth) == target.Depth();
}

int CTourManager::RenderFrame()
{
    if (current && FitsSurface(*current, surface)) {
        current->RenderView(surface.Pixels(), surface.Stride(), controller->pan, controller->tilt, controller->fov);
        current->startAtInitialView = false;  // from now on the view it had is the one it comes back with
    }
    if (blending && current && transitionSurface && transitionSurface->HasBitmap() &&
        transitionSurface->Width() == surface.Width() && transitionSurface->Height() == surface.Height() &&
        transitionSurface->Depth() == surface.Depth() && transitionSurface->Stride() == surface.Stride()) {
        CrossFade(surface.Pixels(), surface.Width(), surface.Height(), surface.Stride(), transitionSurface->Pixels(),
                  transitionSurface->Stride(), 1 - fadeFactor, surface.Depth());
    }
    // The next frame is at least a display refresh away: the render's workers
    // would only spin until then.
    CWorkerPool::Shared().Settle();
    return 1;
}

int CTourManager::Paint(platform::IDeviceContext& deviceContext)
{
    if (!surface.HasBitmap())
        return 1;
    if (!hintText.empty())
        surface.DrawLabel(deviceContext, SaturatingAdd(lastMouseX, int(std::lround(kHintOffsetX * pixelRatio))),
                          SaturatingAdd(lastMouseY, int(std::lround(kHintOffsetY * pixelRatio))), hintText.c_str(),
                          int(std::lround(kHintPadding * pixelRatio)));
    surface.Blit(deviceContext);
    return 1;
}

void CTourManager::ClearSurface()
{
    surface.Fill(0);
}

// A message reporter, if set, takes over completely. Otherwise an unknown index answers 0 without
// a box, while index 1 still shows one with empty text.
int CTourManager::Report(int style, int index, const std::string& argument)
{
    if (messageReporter)
        return messageReporter->Report(style, index, argument);
    // The tour's own messages: 0 carries the argument, 1 is empty, 2 names
    // a link target that is refused.
    char text[kMaxMessageLength + 1] = "";
    switch (index) {
    case 0:
        // snprintf cuts a long argument to the buffer and ends it with a NUL.
        std::snprintf(text, sizeof text, "error 0 %s", argument.c_str());
        break;
    case 1:
        break;
    case CLinkHotspot::kRefusedIndex:
        std::snprintf(text, sizeof text, "refused link %s", argument.c_str());
        break;
    default:
        return 0;
    }
    return platform::ShowMessage(text, kMessageCaption, unsigned(style));
}

// ---- Input ----

int CTourManager::OnLButtonDown(int flags, int x, int y)
{
    if (!current)
        return 1;
    controller->OnLButtonDown(flags, x, y);
    return 1;
}

int CTourManager::OnLButtonUp(int flags, int x, int y)
{
    if (!current)
        return 1;
    return controller->OnLButtonUp(flags, x, y) != 0;
}

int CTourManager::OnRButtonDown(int flags, int x, int y)
{
    if (!current)
        return 1;
    controller->OnRButtonDown(flags, x, y);
    return 1;
}

int CTourManager::OnRButtonUp(int flags, int x, int y)
{
    if (!current)
        return 1;
    controller->OnRButtonUp(flags, x, y);
    return 1;
}

int CTourManager::OnMouseMove(int flags, int x, int y)
{
    if (!current)
        return 1;
    lastMouseX = x;
    lastMouseY = y;
    return controller->OnMouseMove(flags, x, y) != 0;
}

int CTourManager::OnKeyUp(int key)
{
    // Swaps cylindrical and flat; scenes of another projection keep theirs, but the surface is
    // cleared all the same.
    if (key == kKeyProjection) {
        if (current && current->GetProjection() == kProjectionCylinder)
            current->SetProjection(kProjectionFlat);
        else if (current && current->GetProjection() == kProjectionFlat)
            current->SetProjection(kProjectionCylinder);
        ClearSurface();
    } else if (key == kKeyQuality) {
        // Swaps the present quality with the remembered one. From 2, assuming that is not the
        // toggled value, the first press switches to the toggled quality and remembers 2, and the
        // second brings 2 back.
        const int before = preferences.AAState;
        if (before == kQualityToggled)
            preferences.AAState = toggledQuality.value_or(kQualityBeforeAnyToggle);
        else
            preferences.AAState = kQualityToggled;
        // Must follow the choice above, which still needs the previously remembered value.
        toggledQuality = before;
        ApplyPreferences(preferences);
    }
    RequestRedraw();
    return 1;
}

// ---- Progress ----

void CTourManager::CProgressRelay::Begin(int phase)
{
    // The target is looked up at each call, so it may be set or removed between calls; without one
    // the call is dropped.
    if (tour.progressTarget)
        tour.progressTarget->Begin(phase);
}

void CTourManager::CProgressRelay::Step(int percent)
{
    if (tour.progressTarget)
        tour.progressTarget->Step(percent);
}

void CTourManager::CProgressRelay::End()
{
    if (tour.progressTarget)
        tour.progressTarget->End();
}

bool CTourManager::CProgressRelay::Cancelled()
{
    // Without a target the answer is false, so work that shows no progress is not cancelled
    // through the relay.
    return tour.progressTarget && tour.progressTarget->Cancelled();
}

} // namespace vorlinde
