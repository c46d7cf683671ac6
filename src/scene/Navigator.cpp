#include "scene/Navigator.h"

#include <cmath>

#include "platform/Clock.h"
#include "render/RenderStatus.h"
#include "scene/HotspotEvents.h"
#include "scene/NavigableScene.h"
#include "scene/NavigatorListener.h"
#include "scene/ShellUtils.h"
#include "scene/TransitionTarget.h"
#include "scene/ViewLimits.h"

namespace vorlinde {

namespace {

// value + delta, unless that is not finite: a step that would lose the view
// (an absurd gain or frame time) is dropped rather than poisoning it.
double Advance(double value, double delta)
{
    const double next = value + delta;
    return std::isfinite(next) ? next : value;
}

} // namespace

// ---- Input -------------------------------------------------------------------

int CNavigator::OnLButtonDown(int flags, int x, int y)
{
    OnButton(ButtonEvent::kDown, x, y, (flags & kInputShift) != 0);
    return 0;
}

int CNavigator::OnLButtonUp(int flags, int x, int y)
{
    OnButton(ButtonEvent::kUp, x, y, (flags & kInputShift) != 0);
    return 0;
}

int CNavigator::OnRButtonDown(int flags, int x, int y)
{
    OnButton(ButtonEvent::kDown, x, y, true);
    return 1;
}

int CNavigator::OnRButtonUp(int flags, int x, int y)
{
    OnButton(ButtonEvent::kUp, x, y, (flags & kInputShift) != 0);
    return 0;
}

int CNavigator::OnMouseMove(int flags, int x, int y)
{
    switch (state) {
    case kIdle:
    case kOverHotspot:
        HoverTest(x, y);
        break;
    case kPanning:
    case kZooming:
        // In doubles: view coordinates far apart must not overflow.
        dragX = (static_cast<double>(x) - anchorX) / pointerScale;
        dragY = (static_cast<double>(anchorY) - y) / pointerScale;
        break;
    case kDraggingFrames:
        DragFrames(x);
        break;
    default:
        // Coasting, spinning and timed moves do not track the pointer.
        break;
    }
    return 0;
}

void CNavigator::OnButton(ButtonEvent event, int x, int y, bool zoom)
{
    switch (state) {
    case kIdle:
    case kSettling:
    case kCoasting:
        // Settling lasts one step after the pointer left a hotspot: a press
        // then already starts a drag.
        if (event == ButtonEvent::kDown) {
            BeginDrag(x, y, zoom);
        }
        break;
    case kPanning:
    case kZooming:
    case kDraggingFrames:
        if (event == ButtonEvent::kUp) {
            dragX = dragY = 0.0;
            state = stopOnRelease != 0.0 ? kSettling : kCoasting;
        }
        break;
    case kMoving:
    case kSpinning:
    case kMovingBeforeJump:
        if (event == ButtonEvent::kDown) {
            DebugPrint("Interrupted\n");
            const bool objectMovie = IsObjectMovie();
            BeginDrag(x, y, zoom);
            // The move had taken the hotspots out of the picture.
            if (!objectMovie && node) {
                node->DrawHotspots();
            }
            // A jump whose approach is interrupted is abandoned, whatever the projection.
            if (owner) {
                owner->DropPendingTarget();
            }
        }
        break;
    case kOverHotspot:
        if (event == ButtonEvent::kDown) {
            NeedFrames();
            if (hoverHotspot) {
                hoverHotspot->OnEvent(kHotspotPress);
            }
        } else if (event == ButtonEvent::kUp) {
            NeedFrames();
            // The release may run the hotspot's action, which can start a move or a jump.
            if (lastHoverHotspot && hoverHotspot) {
                hoverHotspot->OnEvent(kHotspotRelease);
            }
        } else {
            state = kSettling;
            if (lastHoverHotspot) {
                lastHoverHotspot->OnEvent(kHotspotLeave);
            }
        }
        break;
    default:
        break;
    }
    NeedFrames();
}

void CNavigator::BeginDrag(int x, int y, bool zoom)
{
    if (IsObjectMovie()) {
        state = kDraggingFrames;
        anchorX = x;
        return;
    }
    dragX = dragY = 0.0;
    panVelocity = tiltVelocity = zoomVelocity = 0.0;
    state = zoom ? kZooming : kPanning;
    anchorX = x;
    anchorY = y;
}

void CNavigator::HoverTest(int x, int y)
{
    if (!node) {
        return;
    }
    IHotspotTarget* hit = node->HotspotAt(x, y);
    hoverHotspot = hit;
    if (hit == lastHoverHotspot) {
        return;
    }
    if (lastHoverHotspot) {
        if (!hit && state == kOverHotspot) {
            OnButton(ButtonEvent::kLeave, x, y, false);
        } else {
            // Also when the view came to rest after a hotspot's move: the
            // hotspot still shows its hint and must hear that the pointer left.
            lastHoverHotspot->OnEvent(kHotspotLeave);
        }
    }
    if (hit) {
        state = kOverHotspot;
        hit->OnEvent(kHotspotEnter);
    }
    lastHoverHotspot = hit;
    NeedFrames();
}

void CNavigator::DragFrames(int x)
{
    if (!node) {
        return;
    }
    const double frames = std::trunc((static_cast<double>(x) - anchorX) / pointerScale * panFactor);
    if (frames > frameStepThreshold) {
        node->StepFrame(1);
        anchorX = x;
    } else if (frames < -frameStepThreshold) {
        node->StepFrame(-1);
        anchorX = x;
    }
}

void CNavigator::NeedFrames()
{
    if (listener) {
        listener->NeedFrames();
    }
}

bool CNavigator::IsObjectMovie() const
{
    return node && node->GetProjection() == kProjectionObjectMovie;
}

// ---- Set-up --------------------------------------------------------------------

void CNavigator::SetNode(INavigableScene* scene)
{
    if (scene == node) {
        return;
    }
    hoverHotspot = nullptr;
    lastHoverHotspot = nullptr;
    // The forgotten hotspot can no longer be left: do not wait over it.
    if (state == kOverHotspot) {
        state = kSettling;
    }
    node = scene;
    // The limits belong to the old scene: the next step asks the new one.
    limitsFov = std::nan("");
}

void CNavigator::SetPointerScale(double viewPixelsPerUnit)
{
    if (std::isfinite(viewPixelsPerUnit) && viewPixelsPerUnit > 0)
        pointerScale = viewPixelsPerUnit;
}

int CNavigator::SetFov(double value)
{
    fov = value;
    UpdateLimits();
    return 1;
}

void CNavigator::UpdateLimits()
{
    if (!node) {
        return;
    }
    QueryTiltRange();
    panMargin = QueryLimit(&INavigableScene::GetPanMargin, panMargin);
    maxFov = QueryLimit(&INavigableScene::GetMaxFov, maxFov);
    minFov = QueryLimit(&INavigableScene::GetMinFov, minFov);
    // Computed at this fov: a step that then clamps fov elsewhere asks again.
    limitsFov = fov;
}

int CNavigator::SetIntParameter(int code, int value)
{
    switch (code) {
    case kParamSmoothingMode:
        smoothingMode = value;
        return 0;
    case kParamStopOnRelease:
        stopOnRelease = value;
        return 0;
    default:
        return kUnknownParameter;
    }
}

int CNavigator::SetDoubleParameter(int code, double value)
{
    switch (code) {
    case kParamPanFactor:
        panFactor = value;
        return 0;
    case kParamTiltFactor:
        tiltFactor = value;
        return 0;
    case kParamZoomFactor:
        zoomFactor = value;
        return 0;
    default:
        return kUnknownParameter;
    }
}

int CNavigator::SetAutoSpin(double speed)
{
    if (speed != 0.0) {
        spinDirection = 1;
        spinSpeed = TruncateToInt(speed);
        state = kSpinning;
    } else {
        state = kSettling;
        dragX = dragY = 0.0;
    }
    return 1;
}

int CNavigator::MoveTo(double targetPan, double targetTilt, double targetFov, double speed)
{
    if (node) {
        maxFov = QueryLimit(&INavigableScene::GetMaxFov, maxFov);
    }
    if (targetFov > maxFov) {
        targetFov = maxFov;
    }
    state = kMoving;
    const MovePlan plan = PlanMove(pan, tilt, fov, targetPan, targetTilt, targetFov, speed);
    moveDuration = plan.duration;
    moveElapsed = 0.0;
    dragX = plan.panRate;
    dragY = plan.tiltRate;
    moveFovRate = plan.fovRate;
    // Sprites in the picture would smear while it glides; they return when the move is done.
    if (node) {
        node->EraseHotspots();
    }
    return 1;
}

int CNavigator::MoveThenTransit(double targetPan, double targetTilt, double targetFov, double speed,
                                ITransitionTarget* target)
{
    MoveTo(targetPan, targetTilt, targetFov, speed);
    state = kMovingBeforeJump;
    transitionTarget = target;
    return 1;
}

bool CNavigator::EndJump()
{
    if (state != kMovingBeforeJump && state != kFadeBegins && state != kFading) {
        return false;
    }
    dragX = dragY = 0.0;
    state = kSettling;
    transitionTarget = nullptr;
    // The clicked hotspot is left behind: the pointer's next move over it
    // enters it afresh, so that it can be clicked again.
    if (lastHoverHotspot) {
        lastHoverHotspot->OnEvent(kHotspotLeave);
    }
    hoverHotspot = lastHoverHotspot = nullptr;
    // The glide had taken the hotspots out of the picture.
    if (node && !IsObjectMovie()) {
        node->DrawHotspots();
    }
    return true;
}

// ---- Step ----------------------------------------------------------------------

int CNavigator::Step(double dt)
{
    if (!node) {
        return 0;
    }
    if (!std::isfinite(dt) || dt < 0.0) {
        dt = 0.0;
    }
    const int startState = state;
    if (smoothingMode != kSmoothAlways) {
        node->SetRendererParameter(kRendererParamSmoothing, 0);
    }

    switch (state) {
    case kIdle:
        if (smoothingMode == kSmoothAtRest || smoothingMode == kSmoothAlways) {
            node->SetRendererParameter(kRendererParamSmoothing, 1);
        }
        platform::GetClock().Sleep(kIdleSleepMs);
        break;
    case kSettling:
        state = kIdle;
        if (smoothingMode == kSmoothAtRest) {
            node->SetRendererParameter(kRendererParamSmoothing, 1);
        }
        break;
    case kPanning:
        PanStep(dt);
        break;
    case kZooming:
        zoomVelocity = -dragY;
        fov = Advance(fov, -zoomFactor * dragY * dt);
        break;
    case kCoasting:
        CoastStep(dt);
        break;
    case kMoving:
        TimedMoveStep(dt, kMoveDone);
        break;
    case kMovingBeforeJump:
        TimedMoveStep(dt, kFadeBegins);
        break;
    case kMoveDone:
        dragX = dragY = 0.0;
        state = kSettling;
        node->DrawHotspots();
        break;
    case kSpinning:
        if (IsObjectMovie()) {
            if (node->StepFrame(spinDirection) == 1) {
                spinDirection = -spinDirection;
            }
            platform::GetClock().Sleep(ObjectSpinDelayMs(frameRate, panFactor));
            return 1;
        }
        dragX = static_cast<double>(spinDirection) * spinSpeed;
        PanStep(dt);
        break;
    case kDraggingFrames:
        return 1;
    case kFadeBegins:
    case kFading:
    case kSwitching:
    case kTransitionDone:
        FadeStep();
        break;
    default:
        // Over a hotspot: no motion, but the frame loop keeps running.
        break;
    }

    // A transition callback may have changed the scene.
    if (node) {
        CheckLimits();
    }
    return (state != kIdle || startState != kIdle) ? 1 : 0;
}

void CNavigator::PanStep(double dt)
{
    panVelocity = dragX;
    tiltVelocity = dragY;
    // Panning is slower the narrower the view.
    const double scale = ViewRateScale(fov, maxFov);
    pan = Advance(pan, panFactor * dragX * dt * scale);
    tilt = Advance(tilt, tiltFactor * dragY * dt * scale);
}

void CNavigator::CoastStep(double dt)
{
    const double scale = ViewRateScale(fov, maxFov);
    pan = Advance(pan, panFactor * panVelocity * dt * scale);
    tilt = Advance(tilt, tiltFactor * tiltVelocity * dt * scale);
    fov = Advance(fov, dt * zoomFactor * zoomVelocity);
    if (panVelocity == 0.0 && tiltVelocity == 0.0 && zoomVelocity == 0.0) {
        state = kSettling;
        return;
    }
    const double decrease = dt * friction;
    panVelocity = ApplyFriction(panVelocity, decrease);
    tiltVelocity = ApplyFriction(tiltVelocity, decrease);
    zoomVelocity = ApplyFriction(zoomVelocity, decrease);
}

void CNavigator::TimedMoveStep(double dt, int doneState)
{
    moveElapsed += dt;
    if (moveElapsed > moveDuration) {
        state = doneState;
        return;
    }
    pan = Advance(pan, dt * dragX);
    tilt = Advance(tilt, dt * dragY);
    fov = Advance(fov, dt * moveFovRate);
}

// The cross-fade, one stage per step. The state moves on before each call to
// the target, so that a state the target sets (through the tour) stands.
void CNavigator::FadeStep()
{
    switch (state) {
    case kFadeBegins:
        dragX = dragY = 0.0;
        state = kFading;
        fadeStartMs = platform::GetClock().Milliseconds();
        if (transitionTarget) {
            transitionTarget->BeginTransition();
        }
        break;
    case kFading: {
        // Unsigned difference: correct across the clock's wrap.
        const std::uint32_t elapsed = platform::GetClock().Milliseconds() - fadeStartMs;
        if (elapsed >= kFadeMs) {
            state = kSwitching;
        }
        if (transitionTarget) {
            transitionTarget->SetFadeFactor(FadeFactorAt(elapsed));
        }
        break;
    }
    case kSwitching:
        state = kTransitionDone;
        if (transitionTarget) {
            transitionTarget->SwitchToTarget();
        }
        break;
    case kTransitionDone: {
        state = kSettling;
        ITransitionTarget* target = transitionTarget;
        transitionTarget = nullptr;
        if (target) {
            target->EndTransition();
        }
        break;
    }
    default:
        break;
    }
}

void CNavigator::StopCoasting()
{
    if (state == kCoasting) {
        state = kSettling;
    }
}

double CNavigator::QueryLimit(int (INavigableScene::*query)(double*), double current)
{
    double value = current;
    if ((node->*query)(&value) != kRenderOk || !std::isfinite(value)) {
        return current;
    }
    return value;
}

void CNavigator::QueryTiltRange()
{
    double low = tiltLow;
    double high = tiltHigh;
    if (node->TiltRangeForFov(&low, &high, fov) == kRenderOk && std::isfinite(low) && std::isfinite(high)) {
        tiltLow = low;
        tiltHigh = high;
    }
}

void CNavigator::CheckLimits()
{
    maxFov = QueryLimit(&INavigableScene::GetMaxFov, maxFov);
    minFov = QueryLimit(&INavigableScene::GetMinFov, minFov);

    const ClampResult fovClamp = ClampFov(fov, minFov, maxFov);
    fov = fovClamp.value;
    if (fovClamp.hit) {
        StopCoasting();
    }

    // The tilt limit and pan margin depend on fov only; ask again when it changed.
    if (fov != limitsFov) {
        QueryTiltRange();
        panMargin = QueryLimit(&INavigableScene::GetPanMargin, panMargin);
        limitsFov = fov;
    }

    const ClampResult tiltClamp = ClampTiltRange(tilt, tiltLow, tiltHigh);
    tilt = tiltClamp.value;
    // A view coasting along the limit keeps going while it still pans.
    if (tiltClamp.hit && panVelocity == 0.0) {
        StopCoasting();
    }

    const double panRange = node->GetPanRange();
    if (IsPartialPanorama(panRange)) {
        const PanClampResult panClamp = ClampPartialPan(pan, panMargin, panRange);
        pan = panClamp.pan;
        // Each end reached stops coasting and sends an auto-spin back.
        for (const bool hit : {panClamp.hitLow, panClamp.hitHigh}) {
            if (hit) {
                StopCoasting();
                spinDirection = -spinDirection;
            }
        }
    } else {
        pan = WrapFullCircle(pan);
    }

    if (listener) {
        listener->ViewChanged(pan, tilt, fov);
    }
}

} // namespace vorlinde
