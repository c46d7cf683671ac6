// The scene jump: the tour's side of the controller's glide and cross-fade.
#include <cmath>

#include "render/RenderStatus.h"
#include "scene/SceneNode.h"
#include "scene/ShellUtils.h"
#include "scene/ViewLimits.h"
#include "tour/PictureCache.h"
#include "tour/TourManager.h"

namespace vorlinde {

namespace {

// A destination field of view of 0 or less cannot be rendered: the smallest whole degree instead.
constexpr double kSmallestJumpFov = 1;

} // namespace

int CTourManager::JumpTo(const std::string& key, double approachPan, double approachTilt, double approachFov,
                         double destinationPan, double destinationTilt, double destinationFov,
                         double targetPanRange, double speed)
{
    if (!current)
        return 0;
    if (key == current->Key()) {
        // Another view of the same scene: a glide, no fade. A jump still
        // pending would never be switched to; its target must not keep pixels.
        AbandonJump();
        controller->MoveTo(destinationPan, destinationTilt, destinationFov, speed);
        return 1;
    }
    // A new jump replaces one still running, whose target then goes to sleep.
    if (pendingTarget && pendingTarget->Key() != key)
        AbandonJump();
    transitionSurface.reset();
    blending = false;
    // Nothing more is decoded ahead while the view glides and fades.
    pictureCache->CancelPending();

    // A target not yet in the tour is a cylinder. Its picture is read now,
    // while the old scene is still shown, and the long frame is not measured.
    pendingTarget = OpenScene(key, targetPanRange, false, kProjectionCylinder);
    if (pendingTarget) {
        pendingTarget->Awaken(uint32_t(viewWidth), uint32_t(viewHeight));
        RestartFrameTiming();
    }
    if (controller)
        controller->MoveThenTransit(approachPan, approachTilt, approachFov, speed, this);
    pendingPan = destinationPan;
    pendingTilt = destinationTilt;
    pendingFov = destinationFov;
    pendingTargetName = key;
    RequestRedraw();
    return 1;
}

bool CTourManager::EndJump()
{
    if (!controller->EndJump())
        return false;
    AbandonJump();
    RequestRedraw();
    return true;
}

void CTourManager::BeginTransition()
{
    if (!pendingTarget)
        return;
    transitionSurface = std::make_unique<CDibSurface>();
    transitionSurface->Create(nullptr, viewWidth, viewHeight, screenDepth, 0);

    double maxFov = pendingFov;
    pendingTarget->GetMaxFov(&maxFov);
    if (pendingFov > maxFov)
        pendingFov = maxFov;
    // Written so that a NaN field of view takes the smallest one as well.
    if (!(pendingFov > 0))
        pendingFov = kSmallestJumpFov;

    // The tilt range query also makes pendingFov the target renderer's own,
    // which the pan margin depends on; a cropped sphere's range need not be
    // symmetric. A target that cannot answer keeps the view.
    double tiltLow = 0, tiltHigh = 0;
    if (pendingTarget->TiltRangeForFov(&tiltLow, &tiltHigh, pendingFov) == kRenderOk)
        pendingTilt = ClampTiltRange(pendingTilt, tiltLow, tiltHigh).value;
    double margin = 0;
    pendingTarget->GetPanMargin(&margin);

    const double range = pendingTarget->GetPanRange();
    if (IsPartialPanorama(range))
        pendingPan = ClampPartialPan(pendingPan, margin, range).pan;
    else
        pendingPan = WrapFullCircle(pendingPan);

    // The target's picture stays fixed for the whole fade.
    if (FitsSurface(*pendingTarget, *transitionSurface))
        pendingTarget->RenderView(transitionSurface->Pixels(), transitionSurface->Stride(), pendingPan, pendingTilt,
                                  pendingFov);
}

void CTourManager::SetFadeFactor(double factor)
{
    if (!pendingTarget || !current)
        return;
    fadeFactor = factor;
    blending = true;
}

void CTourManager::SwitchToTarget()
{
    DebugPrint("TransitSwitch\n");
    // After a Reset there is no jump left to finish, whatever the controller still runs.
    if (!pendingTarget)
        return;
    GoToScene(pendingTargetName, true);
    controller->pan = pendingPan;
    controller->tilt = pendingTilt;
    controller->SetFov(pendingFov);
}

void CTourManager::EndTransition()
{
    DebugPrint("TransitDone\n");
    AbandonJump();
}

void CTourManager::DropPendingTarget()
{
    if (!pendingTarget)
        return;
    // A target that has become current in the meantime keeps its pixels.
    if (pendingTarget != current)
        pendingTarget->Hibernate();
    pendingTarget = nullptr;
}

void CTourManager::AbandonJump()
{
    DropPendingTarget();
    pendingTargetName.clear();
    transitionSurface.reset();
    blending = false;
}

} // namespace vorlinde
