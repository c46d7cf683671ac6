/*
 * Pins down the numeric edge cases of the functions that limit and time the view, from pan
 * wrapping and clamping to friction, planned moves and fading. Most tests walk a table of inputs
 * with expected results and stream the input into the failure text, so a failing row can be told
 * from its neighbours. NaN rows sit beside ordinary ones because NaN compares false with
 * everything and would slip through a plain range check. Results are compared exactly unless a
 * division or subtraction may round them.
 */
#include "scene/ViewLimits.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace vorlinde {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(ViewLimits, FullCircleWrapKeepsPanWithinZeroTo360)
{
    struct Case {
        double pan, wrapped;
    };
    // Both 0 and 360 are valid results and are not interchangeable: 720 comes down to 360 and
    // stops there, while -720 comes up to 0. That is what single steps of 360 give when they are
    // taken only above 360 or below 0. The fractions are exact in binary, so EXPECT_EQ is fair.
    const Case cases[] = {
        {-10.0, 350.0}, {370.0, 10.0}, {360.0, 360.0}, {0.0, 0.0},    {-360.0, 0.0},
        {-720.0, 0.0},  {720.0, 360.0}, {359.5, 359.5}, {-0.25, 359.75}, {1080.5, 0.5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WrapFullCircle(c.pan), c.wrapped) << "pan " << c.pan;
}

TEST(ViewLimits, FullCircleWrapOfExtremePansEndsAndStaysInRange)
{
    // Around 1e300 neighbouring doubles lie far more than 360 apart, so subtracting 360 changes
    // nothing and a stepping loop would never end. The exact angle means little there, so only the
    // range is checked.
    for (const double pan : {1e9, -1e9, 1e300, -1e300, 360.0 * 4096.0, -360.0 * 4096.0 - 1.0}) {
        const double wrapped = WrapFullCircle(pan);
        EXPECT_GE(wrapped, 0.0) << pan;
        EXPECT_LE(wrapped, 360.0) << pan;
    }
    EXPECT_EQ(WrapFullCircle(360.0 * 4096.0), 360.0);   // whole turns land on 360 as stepping would
    // Neither NaN nor an infinity has a remainder, so 0 is the agreed result.
    EXPECT_EQ(WrapFullCircle(kNaN), 0.0);
    EXPECT_EQ(WrapFullCircle(kInf), 0.0);
    EXPECT_EQ(WrapFullCircle(-kInf), 0.0);
}

TEST(ViewLimits, ShortestPanTurnGoesTheShortWay)
{
    struct Case {
        double from, to, turn;
    };
    // A difference beyond half a turn goes the other way round: 0 to 181 becomes 181 - 360 = -179,
    // and 350 to 10 becomes -340 + 360 = 20. Exactly half a turn keeps the sign of the plain
    // difference, so both 180 and -180 can come back.
    const Case cases[] = {
        {350.0, 10.0, 20.0}, {10.0, 350.0, -20.0}, {0.0, 180.0, 180.0},
        {0.0, 181.0, -179.0}, {180.0, 0.0, -180.0}, {100.0, 40.0, -60.0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShortestPanTurn(c.from, c.to), c.turn) << c.from << " -> " << c.to;
}

TEST(ViewLimits, FovIsHeldAtItsBoundsAndTheMinimumWinsWhenTheyCross)
{
    struct Case {
        double fov, minFov, maxFov, clamped;
        bool hit;
    };
    // A value resting exactly on a bound is not a hit; the flag is set when the input had to be
    // replaced. With crossed bounds 60..40 the minimum decides, so 50 becomes 60. NaN goes to the
    // minimum and does count as a hit.
    const Case cases[] = {
        {3.0, 5.0, 100.0, 5.0, true},     {120.0, 5.0, 100.0, 100.0, true},
        {50.0, 5.0, 100.0, 50.0, false},  {5.0, 5.0, 100.0, 5.0, false},
        {100.0, 5.0, 100.0, 100.0, false}, {50.0, 60.0, 40.0, 60.0, true},
        {kNaN, 5.0, 100.0, 5.0, true},
    };
    for (const Case& c : cases) {
        const ClampResult r = ClampFov(c.fov, c.minFov, c.maxFov);
        EXPECT_EQ(r.value, c.clamped) << c.fov;
        EXPECT_EQ(r.hit, c.hit) << c.fov;
    }
}

TEST(ViewLimits, TiltIsSymmetricAndANegativeLimitHoldsTheHorizon)
{
    struct Case {
        double tilt, limit, clamped;
        bool hit;
    };
    // A limit of -5 or NaN acts as 0, which leaves the horizon as the only tilt. A NaN tilt also
    // becomes 0 but reports no hit, unlike NaN in ClampFov.
    const Case cases[] = {
        {35.0, 30.0, 30.0, true}, {-35.0, 30.0, -30.0, true}, {30.0, 30.0, 30.0, false},
        {10.0, 30.0, 10.0, false}, {10.0, -5.0, 0.0, true},    {-1.0, kNaN, 0.0, true},
        {kNaN, 30.0, 0.0, false},
    };
    for (const Case& c : cases) {
        const ClampResult r = ClampTilt(c.tilt, c.limit);
        EXPECT_EQ(r.value, c.clamped) << c.tilt << " within " << c.limit;
        EXPECT_EQ(r.hit, c.hit) << c.tilt << " within " << c.limit;
    }
}

TEST(ViewLimits, TiltRangeNeedNotBeSymmetricAndCrossedBoundsHoldTheMiddle)
{
    struct Case {
        double tilt, low, high, clamped;
        bool hit;
    };
    // Crossed bounds 20..10 leave the single value (20 + 10) / 2 = 15, and a tilt already there is
    // no hit. A NaN tilt goes to the allowed value nearest the horizon: 5 in 5..40, 0 in -30..30.
    // A NaN bound acts as 0, so -1 lies inside -30..NaN.
    const Case cases[] = {
        {50.0, 5.0, 40.0, 40.0, true},  {-10.0, 5.0, 40.0, 5.0, true}, {20.0, 5.0, 40.0, 20.0, false},
        {40.0, 5.0, 40.0, 40.0, false}, {30.0, 20.0, 10.0, 15.0, true}, {15.0, 20.0, 10.0, 15.0, false},
        {kNaN, 5.0, 40.0, 5.0, false},  {kNaN, -30.0, 30.0, 0.0, false}, {-1.0, kNaN, kNaN, 0.0, true},
        {-1.0, -30.0, kNaN, -1.0, false},
    };
    for (const Case& c : cases) {
        const ClampResult r = ClampTiltRange(c.tilt, c.low, c.high);
        EXPECT_EQ(r.value, c.clamped) << c.tilt << " within " << c.low << ".." << c.high;
        EXPECT_EQ(r.hit, c.hit) << c.tilt << " within " << c.low << ".." << c.high;
    }
}

TEST(ViewLimits, PartialPanoramaIsAnythingFurtherThanATenThousandthFrom360)
{
    EXPECT_FALSE(IsPartialPanorama(360.0));
    // The samples stay a little to either side of the tolerance, because 360.0001 itself has no
    // exact binary form.
    EXPECT_FALSE(IsPartialPanorama(360.00009));
    EXPECT_FALSE(IsPartialPanorama(359.99991));
    EXPECT_TRUE(IsPartialPanorama(360.0002));
    EXPECT_TRUE(IsPartialPanorama(180.0));
    EXPECT_TRUE(IsPartialPanorama(0.0));
}

TEST(ViewLimits, PartialPanIsKeptClearOfBothEnds)
{
    struct Case {
        double pan, margin, range, clamped;
        bool low, high;
    };
    // The allowed span runs from margin to range - margin, so 20 and 180 give 20..160, and 30 and
    // 120 give 30..90. Standing on an end is no hit, and NaN is sent to the low end.
    const Case cases[] = {
        {-5.0, 20.0, 180.0, 20.0, true, false},  {170.0, 20.0, 180.0, 160.0, false, true},
        {100.0, 20.0, 180.0, 100.0, false, false}, {20.0, 20.0, 180.0, 20.0, false, false},
        {kNaN, 20.0, 180.0, 20.0, true, false},  {100.0, 30.0, 120.0, 90.0, false, true},
    };
    for (const Case& c : cases) {
        const PanClampResult r = ClampPartialPan(c.pan, c.margin, c.range);
        EXPECT_EQ(r.pan, c.clamped) << c.pan;
        EXPECT_EQ(r.hitLow, c.low) << c.pan;
        EXPECT_EQ(r.hitHigh, c.high) << c.pan;
    }
}

TEST(ViewLimits, FrictionMovesTowardZeroWithoutChangingSign)
{
    struct Case {
        double velocity, decrease, after;
    };
    // A decrease larger than the speed stops at 0: 4 less 6 gives 0, not -2, so friction cannot
    // reverse a motion.
    const Case cases[] = {
        {100.0, 6.0, 94.0}, {4.0, 6.0, 0.0}, {-4.0, 6.0, 0.0}, {-100.0, 6.0, -94.0},
        {0.0, 6.0, 0.0},    {6.0, 6.0, 0.0}, {5.0, 0.0, 5.0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ApplyFriction(c.velocity, c.decrease), c.after) << c.velocity;
}

TEST(ViewLimits, ViewRateScalesWithTheFovAndFallsBackToOne)
{
    EXPECT_EQ(ViewRateScale(50.0, 100.0), 0.5);
    // A zero or negative divisor gives the neutral scale 1; dividing by it would yield infinity or
    // reverse the direction.
    EXPECT_EQ(ViewRateScale(50.0, 0.0), 1.0);
    EXPECT_EQ(ViewRateScale(50.0, -3.0), 1.0);
}

TEST(ViewLimits, MovePlanArrivesWithAllThreeQuantitiesTogether)
{
    struct Case {
        const char* what;
        double pan, tilt, fov, toPan, toTilt, toFov, speed;
        double duration, panRate, tiltRate, fovRate;
    };
    // The largest change sets the duration and the others share it. In the third row the fov falls
    // by 40, which at speed 20 takes 2 s, so pan covers its 10 at 5 a second. A target of -1 keeps
    // that quantity, and an unusable speed or target gives duration 0 with zero rates.
    const Case cases[] = {
        {"350 to 10 turns +20", 350, 0, 90, 10, -1, -1, 20, 1.0, 20, 0, 0},
        {"(20, 20, -1) at 20", 0, 0, 90, 20, 20, -1, 20, 1.0, 20, 20, 0},
        {"fov change is the largest", 0, 0, 90, 10, -1, 50, 20, 2.0, 5, 0, -20},
        {"-1 keeps all three", 30, 5, 90, -1, -1, -1, 20, 0.0, 0, 0, 0},
        {"no change", 30, 5, 90, 30, 5, 90, 20, 0.0, 0, 0, 0},
        {"speed 0 ends at once", 0, 0, 90, 20, 20, -1, 0, 0.0, 0, 0, 0},
        {"negative speed ends at once", 0, 0, 90, 20, 20, -1, -5, 0.0, 0, 0, 0},
        {"NaN speed ends at once", 0, 0, 90, 20, 20, -1, kNaN, 0.0, 0, 0, 0},
        {"NaN target ends at once", 0, 0, 90, kNaN, 20, -1, 20, 0.0, 0, 0, 0},
        {"infinite target ends at once", 0, 0, 90, 10, kInf, -1, 20, 0.0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const MovePlan plan = PlanMove(c.pan, c.tilt, c.fov, c.toPan, c.toTilt, c.toFov, c.speed);
        EXPECT_DOUBLE_EQ(plan.duration, c.duration) << c.what;
        EXPECT_DOUBLE_EQ(plan.panRate, c.panRate) << c.what;
        EXPECT_DOUBLE_EQ(plan.tiltRate, c.tiltRate) << c.what;
        EXPECT_DOUBLE_EQ(plan.fovRate, c.fovRate) << c.what;
    }
}

TEST(ViewLimits, ObjectSpinDelayHasAFloorOfOneFramePerSecond)
{
    struct Case {
        int frameRate;
        double panFactor;
        unsigned delay;
    };
    // The delay is 1000 / (frameRate * panFactor), cut to whole milliseconds: 10 * 0.3 gives 333.
    // Products below 1, and NaN, are held at 1000. There is no lower bound, so a product of 10000
    // yields 0.
    const Case cases[] = {
        {10, 0.4, 250}, {10, 0.3, 333}, {10, 0.1, 1000}, {10, 0.0, 1000}, {10, -0.5, 1000},
        {0, 0.4, 1000}, {10, 100.0, 1}, {10, 1000.0, 0}, {10, kNaN, 1000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ObjectSpinDelayMs(c.frameRate, c.panFactor), c.delay) << c.frameRate << " x " << c.panFactor;
}

TEST(ViewLimits, TruncationTowardZeroSaturates)
{
    EXPECT_EQ(TruncateToInt(2.9), 2);
    // -2.9 tells truncation from rounding down, which would give -3.
    EXPECT_EQ(TruncateToInt(-2.9), -2);
    EXPECT_EQ(TruncateToInt(5.0), 5);
    EXPECT_EQ(TruncateToInt(kNaN), 0);
    // Casting a double outside the range of int is undefined in C++, so the limits have to be
    // applied before the cast.
    EXPECT_EQ(TruncateToInt(1e20), INT_MAX);
    EXPECT_EQ(TruncateToInt(-1e20), INT_MIN);
}

TEST(ViewLimits, FadeFactorFallsFromOneToExactlyZeroOverOneSecond)
{
    EXPECT_EQ(FadeFactorAt(0), 1.0);
    EXPECT_DOUBLE_EQ(FadeFactorAt(250), 0.75);
    // 1 - 0.999 is not exactly 0.001 in binary, hence the tolerance; the end at 1000 must be
    // exactly 0.
    EXPECT_NEAR(FadeFactorAt(999), 0.001, 1e-12);
    EXPECT_EQ(FadeFactorAt(1000), 0.0);
    EXPECT_EQ(FadeFactorAt(0xFFFFFFFFu), 0.0);
}

} // namespace
} // namespace vorlinde
