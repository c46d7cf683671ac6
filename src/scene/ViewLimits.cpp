/*
 * Bounds view angles and plans motion from the arguments alone: nothing here keeps state, so calls
 * may come in any order. Several comparisons are phrased so that NaN lands in a chosen branch
 * instead of slipping past both bounds. PlanMove takes its pan change from ShortestPanTurn; the
 * other functions stand alone.
 */
#include "scene/ViewLimits.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace vorlinde {

namespace {

constexpr double kFullCircle = 360.0;
constexpr double kFullCircleTolerance = 0.0001;
// Beyond this many turns the wrap reduces with fmod instead of stepping,
// so that no input can keep it looping.
constexpr double kStepWrapLimit = kFullCircle * 1024.0;

} // namespace

ClampResult ClampFov(double fov, double minFov, double maxFov)
{
    ClampResult result{fov, false};
    if (result.value > maxFov) {
        result = {maxFov, true};
    }
    // Tests the value already lowered to maxFov, not fov: 100 with a minimum of 50 and a maximum
    // of 40 goes to 40, then to 50. NaN fails both comparisons and needs its own test.
    if (result.value < minFov || std::isnan(result.value)) {
        result = {minFov, true};
    }
    return result;
}

ClampResult ClampTilt(double tilt, double tiltLimit)
{
    // Negated because NaN makes the comparison false; testing <= 0.0 would let a NaN limit through
    // and disable both bounds below.
    if (!(tiltLimit > 0.0)) {
        tiltLimit = 0.0;
    }
    if (std::isnan(tilt)) {
        return {0.0, false};
    }
    if (tilt < -tiltLimit) {
        return {-tiltLimit, true};
    }
    if (tilt > tiltLimit) {
        return {tiltLimit, true};
    }
    return {tilt, false};
}

ClampResult ClampTiltRange(double tilt, double low, double high)
{
    // As a NaN symmetric limit counts as 0.
    if (std::isnan(low)) {
        low = 0.0;
    }
    if (std::isnan(high)) {
        high = 0.0;
    }
    // Bounds 10 and -20 both become -5, after which any other number reports a hit.
    if (low > high) {
        low = high = (low + high) / 2;
    }
    if (std::isnan(tilt)) {
        // std::clamp is undefined for low > high, which the step above rules out. A range of 5 to
        // 30 gives 5.
        return {std::clamp(0.0, low, high), false};
    }
    if (tilt < low) {
        return {low, true};
    }
    if (tilt > high) {
        return {high, true};
    }
    return {tilt, false};
}

bool IsPartialPanorama(double panRange)
{
    return std::fabs(panRange - kFullCircle) > kFullCircleTolerance;
}

PanClampResult ClampPartialPan(double pan, double margin, double range)
{
    PanClampResult result{pan, false, false};
    if (!(result.pan >= margin)) {
        result.pan = margin;
        result.hitLow = true;
    }
    // Looks at the pan that may just have been raised, so a margin above half the range sets both
    // flags and the upper end wins: margin 60 and range 100 turn 10 into 60, then 40.
    if (result.pan > range - margin) {
        result.pan = range - margin;
        result.hitHigh = true;
    }
    return result;
}

double WrapFullCircle(double pan)
{
    if (!std::isfinite(pan)) {
        return 0.0;
    }
    if (pan < 0.0) {
        // At huge magnitudes adding 360 can round away to nothing. fmod keeps the sign and leaves
        // more than -360, so at most one step follows.
        if (pan < -kStepWrapLimit) {
            pan = std::fmod(pan, kFullCircle);
        }
        while (pan < 0.0) {
            pan += kFullCircle;
        }
    }
    if (pan > kFullCircle) {
        if (pan > kStepWrapLimit) {
            pan = std::fmod(pan, kFullCircle);
            // An exact multiple must end at 360, as stepping would leave it: 720000 gives 0 here
            // and becomes 360.
            if (pan == 0.0) {
                pan = kFullCircle;
            }
        }
        while (pan > kFullCircle) {
            pan -= kFullCircle;
        }
    }
    return pan;
}

double ShortestPanTurn(double from, double to)
{
    // One correction is enough when both pans lie in [0, 360]: 350 to 10 gives -340, then 20. A
    // turn of exactly 180 keeps its sign.
    double turn = to - from;
    if (turn > 180.0) {
        turn -= kFullCircle;
    }
    if (turn < -180.0) {
        turn += kFullCircle;
    }
    return turn;
}

double ApplyFriction(double velocity, double decrease)
{
    if (velocity > 0.0) {
        velocity -= decrease;
        // Cutting the overshoot to 0 also keeps the next block from adding the decrease back: 3
        // less 5 is -2, then 0.
        if (velocity < 0.0) {
            velocity = 0.0;
        }
    }
    if (velocity < 0.0) {
        velocity += decrease;
        if (velocity > 0.0) {
            velocity = 0.0;
        }
    }
    return velocity;
}

double ViewRateScale(double fov, double maxFov)
{
    return maxFov > 0.0 ? fov / maxFov : 1.0;
}

MovePlan PlanMove(double pan, double tilt, double fov, double targetPan, double targetTilt,
                  double targetFov, double speed)
{
    const double dPan = targetPan == -1.0 ? 0.0 : ShortestPanTurn(pan, targetPan);
    const double dTilt = targetTilt == -1.0 ? 0.0 : targetTilt - tilt;
    const double dFov = targetFov == -1.0 ? 0.0 : targetFov - fov;
    MovePlan plan{0.0, 0.0, 0.0, 0.0};
    if (!std::isfinite(dPan) || !std::isfinite(dTilt) || !std::isfinite(dFov)) {
        return plan;
    }
    const double largest = std::max({std::fabs(dPan), std::fabs(dTilt), std::fabs(dFov)});
    if (!(speed > 0.0) || !std::isfinite(speed) || !(largest > 0.0)) {
        return plan;
    }
    // Pan 350 to 10 and tilt 0 to 10 at speed 40: the largest change is 20, so 0.5 s with rates 40
    // and 20.
    plan.duration = largest / speed;
    // The quotient of two valid numbers can still underflow to 0 or overflow to infinity, giving
    // infinite rates or a move without end.
    if (!(plan.duration > 0.0) || !std::isfinite(plan.duration)) {
        plan.duration = 0.0;
        return plan;
    }
    plan.panRate = dPan / plan.duration;
    plan.tiltRate = dTilt / plan.duration;
    plan.fovRate = dFov / plan.duration;
    return plan;
}

std::uint32_t ObjectSpinDelayMs(int frameRate, double panFactor)
{
    double framesPerSecond = static_cast<double>(frameRate) * panFactor;
    // Catches NaN too, and keeps the quotient at 1000 or less so that the cast fits. 30 frames at
    // factor 0.5 give 15, hence 66 ms.
    if (!(framesPerSecond >= 1.0)) {
        framesPerSecond = 1.0;
    }
    return static_cast<std::uint32_t>(std::floor(1000.0 / framesPerSecond));
}

int TruncateToInt(double value)
{
    if (std::isnan(value)) {
        return 0;
    }
    // Converting a double outside the int range is undefined, so both limits are tested before the
    // cast.
    if (value >= static_cast<double>(INT_MAX)) {
        return INT_MAX;
    }
    if (value <= static_cast<double>(INT_MIN)) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

double FadeFactorAt(std::uint32_t elapsedMs)
{
    return elapsedMs < 1000u ? 1.0 - elapsedMs * 0.001 : 0.0;
}

} // namespace vorlinde
