/*
 * Throws long random runs of mouse input, moves, parameter changes, scene swaps and frame steps at
 * a CNavigator and checks that its view stays in bounds. A FuzzCase picks a row of kSceneKinds and
 * a seed; the test configures two scenes from that row, tightens the second, then plays 6000 ops
 * drawn from one generator. The fake hotspots and tour call back into the navigator while it is
 * handling an op, so nested calls are covered too. Steps that raised the listener's viewChanges
 * count go to CheckView, which works out the bounds from the fake scene itself.
 */
#include "scene/Navigator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <random>
#include <set>
#include <string>

#include "support/NavigatorRig.h"

namespace vorlinde {
namespace {

using test::FakeHotspot;
using test::FakeScene;
using N = CNavigator;

// Random sequences of input, tour calls and frame steps, with fixed seeds, on
// scenes whose limits behave like each projection's renderer. After every step
// that ran the limit checks the view must lie inside the scene's limits.

struct SceneKind {
    const char* name;
    void (*configure)(FakeScene&);
};

// A cylinder of 76 vertical degrees: the narrower the view, the more it may tilt.
double CylinderTilt(double fov)
{
    // At fov 100 this gives (76.2 - 60) / 2 = 8.1 degrees, at fov 50 it gives 23.1. It would reach
    // 0 only at fov 127, above the largest maxFov used here.
    return (76.2 - fov * 0.6) / 2.0;
}

const SceneKind kSceneKinds[] = {
    {"FullCylinder",
     [](FakeScene& s) {
         s.projection = kProjectionCylinder;
         s.maxFov = 100.0;
         s.tiltLimitAt = CylinderTilt;
     }},
    {"PartialCylinder",
     [](FakeScene& s) {
         s.projection = kProjectionCylinder;
         s.panRange = 200.0;
         s.maxFov = 90.0;
         s.tiltLimitAt = CylinderTilt;
         s.panMarginAt = [](double fov) { return fov * 0.45; };
     }},
    {"Flat",
     [](FakeScene& s) {
         s.projection = kProjectionFlat;
         s.panRange = 120.0;
         // Equal bounds pin the fov to 60, and the margin of 30 then leaves pans from 30 to 90.
         s.maxFov = s.minFov = 60.0;
         s.tiltLimitAt = [](double) { return 2.0; };
         s.panMarginAt = [](double) { return 30.0; };
     }},
    {"ObjectMovie",
     [](FakeScene& s) {
         s.projection = kProjectionObjectMovie;
         s.maxFov = 60.0;
         s.tiltLimitAt = [](double) { return 0.0; };
         s.frameCount = 12;
     }},
    {"Sphere",
     [](FakeScene& s) {
         s.projection = kProjectionSphere;
         s.maxFov = 100.0;
         s.tiltLimitAt = [](double) { return 90.0; };
     }},
};

struct FuzzCase {
    int kind;
    std::uint32_t seed;
};

// gtest finds this by argument-dependent lookup and prints a failing case with it rather than as
// raw bytes.
void PrintTo(const FuzzCase& c, std::ostream* out)
{
    *out << kSceneKinds[c.kind].name << " seed " << c.seed;
}

class NavigatorRobustness : public ::testing::TestWithParam<FuzzCase> {
protected:
    // Listing a value twice doubles its odds. The list must not be empty, since size() - 1 would
    // wrap around. The whole list is evaluated on each call, so the rng() inside Flags is drawn
    // even when another entry wins.
    template <class T>
    T Pick(std::initializer_list<T> values)
    {
        std::uniform_int_distribution<size_t> index(0, values.size() - 1);
        return values.begin()[index(rng)];
    }
    double Uniform(double low, double high) { return std::uniform_real_distribution<double>(low, high)(rng); }
    int Chance(int outOf) { return std::uniform_int_distribution<int>(0, outOf - 1)(rng) == 0; }

    int Coordinate()
    {
        // One coordinate in ten is picked from the special values; the distance from INT_MIN to
        // INT_MAX does not fit an int, so drag offsets are stressed as well.
        if (Chance(10))
            return Pick({INT_MIN, INT_MAX, 0, -1});
        return std::uniform_int_distribution<int>(-100, 800)(rng);
    }
    int Flags() { return Pick({0, 0, CInputHandler::kInputShift, static_cast<int>(rng())}); }
    // -1 is the value that tells a move to leave that axis alone.
    double Angle(double low, double high) { return Chance(4) ? -1.0 : Uniform(low, high); }
    double Speed() { return Pick({0.0, 1.0, 20.0, 20.0, 400.0, 1e9, -3.0}); }

    // What a hotspot's click or the tour's switch may do to the controller.
    void TourAction()
    {
        switch (std::uniform_int_distribution<int>(0, 4)(rng)) {
        case 0: rig.nav.MoveTo(Angle(-720, 720), Angle(-90, 90), Angle(-10, 400), Speed()); break;
        case 1: rig.nav.MoveThenTransit(Angle(-720, 720), Angle(-90, 90), Angle(-10, 400), Speed(), &rig.tour); break;
        case 2: rig.nav.SetAutoSpin(Pick({0.0, 5.0, -7.0})); break;
        // Writes the view directly, possibly far outside the limits, so that the next limit check
        // has to bring it back.
        case 3:
            rig.nav.pan = Uniform(-1000, 1000);
            rig.nav.tilt = Uniform(-200, 200);
            rig.nav.SetFov(Uniform(-50, 500));
            break;
        default: break;
        }
    }

    FakeScene* Scene(INavigableScene* node)
    {
        if (node == &rig.scene)
            return &rig.scene;
        if (node == &other)
            return &other;
        return nullptr;
    }

    // The ASSERT macros return only from this function, so after a failure here the caller's loop
    // goes on.
    void CheckView(const char* context)
    {
        FakeScene* scene = Scene(rig.nav.GetNode());
        ASSERT_NE(scene, nullptr) << context;
        const double pan = rig.nav.pan, tilt = rig.nav.tilt, fov = rig.nav.fov;
        ASSERT_TRUE(std::isfinite(pan) && std::isfinite(tilt) && std::isfinite(fov)) << context;
        ASSERT_GE(fov, scene->minFov) << context;
        ASSERT_LE(fov, scene->maxFov) << context;
        const double tiltLimit = std::max(0.0, scene->tiltLimitAt(fov));
        ASSERT_LE(std::fabs(tilt), tiltLimit) << context << " fov " << fov;
        // A pan range within 0.0001 of 360 counts as a full circle, where both 0 and 360 are
        // allowed. A narrower range loses the margin at each end: 200 with a margin of 40.5 at fov
        // 90 leaves 40.5 to 159.5.
        if (std::fabs(scene->panRange - 360.0) > 0.0001) {
            const double margin = scene->panMarginAt(fov);
            ASSERT_GE(pan, margin) << context;
            ASSERT_LE(pan, scene->panRange - margin) << context;
        } else {
            ASSERT_GE(pan, 0.0) << context;
            ASSERT_LE(pan, 360.0) << context;
        }
    }

    test::NavigatorRig rig;
    FakeScene other;
    FakeHotspot hotspots[3];
    // The single source of randomness: one more draw anywhere shifts the rest of the run for that
    // seed.
    std::mt19937 rng;
};

TEST_P(NavigatorRobustness, RandomInputKeepsTheViewInsideTheSceneLimits)
{
    const FuzzCase c = GetParam();
    const SceneKind& kind = kSceneKinds[c.kind];
    rng.seed(c.seed);
    kind.configure(rig.scene);
    kind.configure(other);
    // The second scene is narrower in every limit, so limits kept from the
    // first would let the view out.
    other.maxFov *= 0.8;
    // For the flat scene maxFov is now 48, so minFov has to follow it down from 60 or the range
    // would be empty.
    other.minFov = std::min(other.minFov, other.maxFov);
    // The init-capture copies the old function before the assignment replaces it; a wrapper that
    // read the member when called would call itself without end.
    other.tiltLimitAt = [tilt = other.tiltLimitAt](double fov) { return tilt(fov) * 0.5; };
    other.panMarginAt = [margin = other.panMarginAt](double fov) { return margin(fov) * 1.1; };
    rig.nav.UpdateLimits();
    for (FakeScene* scene : {&rig.scene, &other})
        scene->hotspots = {{100, 100, 160, 160, &hotspots[0]}, {140, 140, 200, 200, &hotspots[1]},
                           {500, 0, 800, 600, &hotspots[2]}};
    // The release arrives while OnLButtonUp is still running, so TourAction re-enters the
    // navigator from inside its own handler.
    for (FakeHotspot& hotspot : hotspots)
        hotspot.onEvent = [this](int code) {
            if (code == kHotspotRelease)
                TourAction();
        };
    // Like the tour: make the other scene current with a new view.
    rig.tour.onSwitch = [this] {
        rig.nav.SetNode(rig.nav.GetNode() == &other ? &rig.scene : &other);
        rig.nav.pan = Uniform(-400, 400);
        rig.nav.tilt = Uniform(-100, 100);
        rig.nav.SetFov(Uniform(1, 300));
    };

    const std::set<int> states{N::kIdle,          N::kSettling,    N::kPanning,        N::kZooming,
                               N::kCoasting,      N::kMoving,      N::kMoveDone,       N::kSpinning,
                               N::kMovingBeforeJump, N::kOverHotspot, N::kDraggingFrames, N::kFadeBegins,
                               N::kFading,        N::kSwitching,   N::kTransitionDone};
    int checkedSteps = 0;
    for (int op = 0; op < 6000; ++op) {
        const int x = Coordinate(), y = Coordinate();
        // Outcomes 10 to 15 fall to default, so about 2250 of the 6000 ops are frame steps.
        switch (std::uniform_int_distribution<int>(0, 15)(rng)) {
        case 0: rig.nav.OnLButtonDown(Flags(), x, y); break;
        case 1: rig.nav.OnLButtonUp(Flags(), x, y); break;
        case 2: rig.nav.OnRButtonDown(Flags(), x, y); break;
        case 3: rig.nav.OnRButtonUp(Flags(), x, y); break;
        case 4:
        case 5: rig.nav.OnMouseMove(Flags(), x, y); break;
        case 6: rig.clock.Advance(std::uniform_int_distribution<std::uint32_t>(0, 2000)(rng)); break;
        case 7:
            // Up to two seconds at once can skip the whole one-second fade between two steps.
            if (Chance(8))
                TourAction();
            break;
        case 8:
            if (Chance(4)) {
                rig.nav.SetDoubleParameter(Pick({N::kParamPanFactor, N::kParamTiltFactor, N::kParamZoomFactor, 1}),
                                           Pick({0.0, 0.1, 0.4, 1.0, 5.0, -1.0}));
                rig.nav.SetIntParameter(Pick({N::kParamSmoothingMode, N::kParamStopOnRelease, 7}), Pick({0, 1, 2, 9}));
            }
            break;
        case 9:
            if (Chance(20)) {
                // Rarely no scene at all, else one of the two.
                rig.nav.SetNode(Chance(4) ? nullptr : Pick<INavigableScene*>({&rig.scene, &other}));
                if (Chance(2))
                    rig.nav.SetFov(Uniform(0, 200));
            }
            break;
        default: {
            const double dt = Chance(10) ? Pick({0.0, -0.5, std::numeric_limits<double>::quiet_NaN(),
                                                 std::numeric_limits<double>::infinity(), 1e6, 3.0})
                                         : Pick({0.001, 0.016, 0.03, 0.125, 0.5});
            const int viewChanges = rig.listener.viewChanges;
            const int result = rig.nav.Step(dt);
            ASSERT_TRUE(result == 0 || result == 1);
            if (!rig.nav.GetNode()) {
                ASSERT_EQ(result, 0);
            }
            // An unchanged count means the step ran no limit checks, as when an object movie steps
            // its frames, and the view may then still be out of bounds.
            if (rig.listener.viewChanges != viewChanges) {
                ++checkedSteps;
                CheckView(("op " + std::to_string(op)).c_str());
            }
            break;
        }
        }
        ASSERT_TRUE(states.count(rig.nav.GetState())) << "op " << op << " state " << rig.nav.GetState();
    }
    // Keeps the test from passing without having checked anything much.
    EXPECT_GT(checkedSteps, 100);
}

std::vector<FuzzCase> FuzzCases()
{
    std::vector<FuzzCase> cases;
    for (int kind = 0; kind < static_cast<int>(std::size(kSceneKinds)); ++kind)
        for (const std::uint32_t seed : {1u, 7u, 42u, 2024u})
            cases.push_back({kind, seed});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Seeds, NavigatorRobustness, ::testing::ValuesIn(FuzzCases()),
                         [](const ::testing::TestParamInfo<FuzzCase>& info) {
                             return std::string(kSceneKinds[info.param.kind].name) + "Seed" +
                                    std::to_string(info.param.seed);
                         });

} // namespace
} // namespace vorlinde
