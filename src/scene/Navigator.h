#pragma once

#include <cstdint>

#include "scene/InputHandler.h"

namespace vorlinde {

class IHotspotTarget;
class INavigableScene;
class INavigatorListener;
class INavigatorOwner;
class ITransitionTarget;

// Moves the view (pan, tilt, fov in degrees) inside the current scene: drags
// pan, tilt or zoom, a released drag coasts to rest under constant friction,
// the view can spin by itself, a timed move glides to a target view, and a
// scene jump is a timed move followed by a one-second cross-fade. Object movies
// step frames instead of panning. While the view rests it tracks the hotspot
// under the pointer and passes it the pointer's events.
//
// Time comes only from the frame times given to Step and from the platform
// clock (the fade's millisecond readings and the pauses at rest), so a fake
// clock runs every timed path at full speed.
class CNavigator : public CInputHandler {
public:
    enum NavState : int {
        kIdle = 0,
        kSettling = 5,
        kPanning = 10,
        kZooming = 20,
        kCoasting = 30,
        kMoving = 40,
        kMoveDone = 50,
        kSpinning = 80,
        kMovingBeforeJump = 100,
        kOverHotspot = 110,
        kDraggingFrames = 115,
        kFadeBegins = 120,
        kFading = 130,
        kSwitching = 140,
        kTransitionDone = 150,
    };

    // Parameter codes of SetIntParameter and SetDoubleParameter.
    static constexpr int kParamSmoothingMode = 2000;
    static constexpr int kParamPanFactor = 2050;
    static constexpr int kParamTiltFactor = 2060;
    static constexpr int kParamZoomFactor = 2070;
    static constexpr int kParamStopOnRelease = 2080;
    // Answer of the parameter setters for a code they do not know.
    static constexpr int kUnknownParameter = 1000;

    // Smoothing modes: never; only once the view rests; always.
    static constexpr int kSmoothNever = 0;
    static constexpr int kSmoothAtRest = 1;
    static constexpr int kSmoothAlways = 2;

    // Pause of an idle step, which also paces the frame loop at rest.
    static constexpr std::uint32_t kIdleSleepMs = 50;
    static constexpr std::uint32_t kFadeMs = 1000;

    CNavigator() = default;
    ~CNavigator() override = default;
    CNavigator(const CNavigator&) = delete;
    CNavigator& operator=(const CNavigator&) = delete;

    // Mouse input. Left button with Shift, and the right button, zoom.
    int OnLButtonDown(int flags, int x, int y) override;   // -> 0
    int OnLButtonUp(int flags, int x, int y) override;     // -> 0
    int OnRButtonDown(int flags, int x, int y) override;   // -> 1
    int OnRButtonUp(int flags, int x, int y) override;     // -> 0
    int OnMouseMove(int flags, int x, int y) override;     // -> 0
    // One frame of dt seconds (a negative or non-finite time counts as 0).
    // Answers 1 while motion goes on, 0 once the view has come to rest.
    int Step(double dt) override;

    // Takes the scene the view moves in (null for none); a different scene
    // forgets the tracked hotspots.
    void SetNode(INavigableScene* scene);
    void SetOwner(INavigatorOwner* tour) { owner = tour; }
    void SetListener(INavigatorListener* target) { listener = target; }

    // View pixels per pointer unit (the display's device pixel ratio): drags
    // are measured in pointer units, so they go as far on a sharp display.
    void SetPointerScale(double viewPixelsPerUnit);
    double GetPointerScale() const { return pointerScale; }

    // fov := value, then UpdateLimits. Answers 1.
    int SetFov(double value);
    // Reads tilt limit, pan margin and fov bounds for the current fov from the scene.
    void UpdateLimits();
    // kParamSmoothingMode, kParamStopOnRelease; 0, or kUnknownParameter.
    int SetIntParameter(int code, int value);
    // kParamPanFactor, kParamTiltFactor, kParamZoomFactor; 0, or kUnknownParameter.
    int SetDoubleParameter(int code, double value);
    // Nonzero speed (truncated to whole pixel units) starts spinning, 0 stops. Answers 1.
    int SetAutoSpin(double speed);
    // Glides to the target view at speed degrees per second, all three
    // quantities arriving together; a target of -1 keeps that quantity. Answers 1.
    int MoveTo(double targetPan, double targetTilt, double targetFov, double speed);
    // MoveTo, then the cross-fade through target. Answers 1.
    int MoveThenTransit(double targetPan, double targetTilt, double targetFov, double speed,
                        ITransitionTarget* target);
    // Stops a jump during its approach or its fade where the view is; the
    // target is forgotten, not called. False when no such jump runs (a
    // switch already under way finishes).
    bool EndJump();

    // The view. The tour manager renders with it and sets pan and tilt directly.
    double pan = 0.0;
    double tilt = 0.0;
    double fov = 160.0;

    // Read-only state, for the tour, the document and tests.
    int GetState() const { return state; }
    INavigableScene* GetNode() const { return node; }
    // The upward tilt limit; the downward one mirrors it but for a scene that
    // covers only part of the sphere's height (GetTiltLow).
    double GetTiltLimit() const { return tiltHigh; }
    double GetTiltLow() const { return tiltLow; }
    double GetMaxFov() const { return maxFov; }
    double GetMinFov() const { return minFov; }
    double GetPanMargin() const { return panMargin; }
    double GetDragX() const { return dragX; }
    double GetDragY() const { return dragY; }
    double GetPanVelocity() const { return panVelocity; }
    double GetTiltVelocity() const { return tiltVelocity; }
    double GetZoomVelocity() const { return zoomVelocity; }
    double GetPanFactor() const { return panFactor; }
    double GetTiltFactor() const { return tiltFactor; }
    double GetZoomFactor() const { return zoomFactor; }
    bool StopsOnRelease() const { return stopOnRelease != 0.0; }
    int GetSmoothingMode() const { return smoothingMode; }
    int GetSpinSpeed() const { return spinSpeed; }
    int GetSpinDirection() const { return spinDirection; }
    double GetMoveDuration() const { return moveDuration; }
    IHotspotTarget* GetHoverHotspot() const { return hoverHotspot; }

private:
    enum class ButtonEvent { kDown, kUp, kLeave };

    // The one handler of every button event (and of leaving a hotspot).
    void OnButton(ButtonEvent event, int x, int y, bool zoom);
    // A button went down in a state that starts a drag.
    void BeginDrag(int x, int y, bool zoom);
    void HoverTest(int x, int y);
    void DragFrames(int x);
    void NeedFrames();
    bool IsObjectMovie() const;

    // Steps of the moving states.
    void PanStep(double dt);
    void CoastStep(double dt);
    void TimedMoveStep(double dt, int doneState);
    void FadeStep();
    void StopCoasting();
    // Clamps the view to the scene's limits and reports it.
    void CheckLimits();
    // Asks the scene for the tilt range at fov; keeps the old one unless it answers finite values.
    void QueryTiltRange();
    // A view-limit query that keeps `current` unless the scene answers a finite value.
    double QueryLimit(int (INavigableScene::*query)(double*), double current);

    INavigableScene* node = nullptr;
    INavigatorOwner* owner = nullptr;
    double limitsFov = 159.0;   // differs from fov: the first step computes the limits
    int anchorX = 0;
    int anchorY = 0;
    // The tilts allowed at limitsFov.
    double tiltLow = 0.0;
    double tiltHigh = 0.0;
    double maxFov = 120.0;
    double minFov = 5.0;
    double panMargin = 0.0;
    // Drag offset in pixels (x right, y up); during a timed move the pan and tilt rates.
    double dragX = 0.0;
    double dragY = 0.0;
    double moveFovRate = 0.0;
    double panFactor = 0.4;
    double tiltFactor = 0.3;
    double zoomFactor = 0.5;
    double stopOnRelease = 0.0;
    double panVelocity = 0.0;
    double tiltVelocity = 0.0;
    double zoomVelocity = 0.0;
    double friction = 200.0;   // velocity units per second
    int spinSpeed = 3;
    int frameStepThreshold = 10;
    double pointerScale = 1.0;
    int spinDirection = 1;
    int frameRate = 10;
    double moveDuration = 0.0;
    double moveElapsed = 0.0;
    std::uint32_t fadeStartMs = 0;
    ITransitionTarget* transitionTarget = nullptr;
    int state = kIdle;
    int smoothingMode = kSmoothAtRest;
    IHotspotTarget* hoverHotspot = nullptr;
    IHotspotTarget* lastHoverHotspot = nullptr;
    INavigatorListener* listener = nullptr;
};

} // namespace vorlinde
