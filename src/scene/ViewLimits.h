#pragma once

#include <cstdint>

namespace vorlinde {

// The navigation controller's limit checks and motion rules as pure functions.
// Angles are degrees. A "hit" tells the caller a bound was reached, which
// stops a coasting view.

struct ClampResult {
    double value;
    bool hit;
};

// fov into [minFov, maxFov]: the maximum is applied first, then the minimum,
// so the minimum wins when the two cross. A NaN fov becomes minFov.
ClampResult ClampFov(double fov, double minFov, double maxFov);

// tilt into [-tiltLimit, tiltLimit]. A negative or NaN limit counts as 0 and a
// NaN tilt becomes 0 (not a hit).
ClampResult ClampTilt(double tilt, double tiltLimit);

// tilt into [low, high]; a NaN bound counts as 0, crossed bounds hold it at
// their middle and a NaN tilt becomes the value in the range nearest 0 (not a hit).
ClampResult ClampTiltRange(double tilt, double low, double high);

// True when the pan range is not a full circle (differs from 360 by more than 0.0001).
bool IsPartialPanorama(double panRange);

// pan of a partial panorama into [margin, range - margin]. Each end reached
// reverses an auto-spin, so both are reported. A NaN pan counts as below the lower end.
struct PanClampResult {
    double pan;
    bool hitLow;
    bool hitHigh;
};
PanClampResult ClampPartialPan(double pan, double margin, double range);

// pan of a full circle into [0, 360]: negatives are raised by turns of 360
// into [0, 360), values above 360 are lowered into (0, 360]; 360 stays.
// A non-finite pan becomes 0.
double WrapFullCircle(double pan);

// Change from pan `from` to pan `to` the short way: minus 360 when above 180,
// then plus 360 when below -180.
double ShortestPanTurn(double from, double to);

// A coasting velocity after friction has taken `decrease` (>= 0) off it: it
// moves toward 0 and never changes sign.
double ApplyFriction(double velocity, double decrease);

// How pan and tilt rates scale with the view: fov / maxFov, or 1 when maxFov
// is not positive (a degenerate scene pans at the nominal rate).
double ViewRateScale(double fov, double maxFov);

// A timed move: how long it takes and the rates at which pan, tilt and fov
// change so that all three arrive together. A target of exactly -1 leaves that
// quantity unchanged.
struct MovePlan {
    double duration;   // seconds
    double panRate;    // degrees per second
    double tiltRate;
    double fovRate;
};
// The duration is the largest change divided by speed (degrees per second).
// A move with no change, a target that is not finite, or a speed that is not
// positive and finite lasts 0 seconds with rates 0: it ends at the first step
// without moving.
MovePlan PlanMove(double pan, double tilt, double fov, double targetPan, double targetTilt,
                  double targetFov, double speed);

// Pause between object-movie frames while spinning:
// floor(1000 / (frameRate * panFactor)) ms, the divisor held at 1 or more so
// that a pan factor of 0 (or less) waits one second.
std::uint32_t ObjectSpinDelayMs(int frameRate, double panFactor);

// Truncation toward zero, saturated to the int range; NaN becomes 0.
int TruncateToInt(double value);

// Cross-fade weight of the old scene after `elapsedMs` of the one-second fade:
// 1 - elapsed / 1000, and exactly 0 from 1000 ms on.
double FadeFactorAt(std::uint32_t elapsedMs);

} // namespace vorlinde
