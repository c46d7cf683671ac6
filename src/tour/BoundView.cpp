/*
 * Works out a scene's opening view in a fixed order: start values, then the fov limit, then the
 * pan, whose clamp uses the margin and range read last.
 */
#include "tour/BoundView.h"

#include "scene/SceneNode.h"
#include "scene/ViewLimits.h"

namespace vorlinde {

SceneView BoundView(const CSceneNode& shown, CSceneNode& limits, double defaultFov)
{
    SceneView view;
    view.pan = shown.GetRenderedPan();
    view.tilt = shown.GetRenderedTilt();
    view.fov = defaultFov;
    if (shown.startAtInitialView)
        shown.GetInitialView(&view.pan, &view.tilt, &view.fov);
    // Starts at the wanted fov, so the clamp below changes nothing if the call leaves maxFov
    // alone.
    double maxFov = view.fov;
    limits.GetMaxFov(&maxFov);
    if (view.fov > maxFov)
        view.fov = maxFov;
    // The pan margin depends on the fov the renderer was last given.
    double tiltLimit = 0;
    limits.TiltLimitForFov(&tiltLimit, view.fov);

    double margin = 0;
    double range = limits.GetPanRange();
    limits.GetPanMargin(&margin);
    limits.GetPanRangeOfRenderer(&range);
    view.pan = ClampPartialPan(view.pan, margin, range).pan;
    return view;
}

} // namespace vorlinde
