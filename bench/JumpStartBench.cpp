// From the click on a jump hotspot to the first frame of the fade into a
// 16000 x 8000 target: with the target's picture kept ready, and cold, when
// the click has to read and prepare it first. The cached case reports its
// time in 60 Hz frames and as a share of the cold one.
#include <chrono>
#include <string>

#include <benchmark/benchmark.h>

#include "SyntheticJpeg.h"
#include "platform/Settings.h"
#include "scene/JumpHotspot.h"
#include "scene/NavigableScene.h"
#include "scene/SceneNode.h"
#include "tour/PictureCache.h"
#include "tour/TourManager.h"

namespace {

using vorlinde::CTourManager;

constexpr uint32_t kTargetWidth = 16000;
constexpr uint32_t kTargetHeight = 8000;
constexpr int kViewWidth = 1920;
constexpr int kViewHeight = 1080;
constexpr double kKeep = -1;
constexpr double kFrame = 1.0 / 60;
constexpr int kMaxFrames = 10;

const std::string& TargetPath()
{
    static vorlinde::bench::SyntheticJpeg jpeg(kTargetWidth, kTargetHeight);
    return jpeg.Path();
}

const std::string& HomePath()
{
    static vorlinde::bench::SyntheticJpeg jpeg(2000, 400);
    return jpeg.Path();
}

// Seconds of the last cold run, for the cached run's ratio.
double coldSeconds = 0;

void JumpStart(benchmark::State& state, bool cached)
{
    const std::string& target = TargetPath();
    const std::string& home = HomePath();
    if (target.empty() || home.empty()) {
        state.SkipWithError("cannot write the test pictures");
        return;
    }
    auto& settings = vorlinde::platform::GetSettings();
    vorlinde::platform::WriteSetting(settings, vorlinde::platform::kPrefetchBudgetMB,
                                     cached ? vorlinde::platform::kPrefetchBudgetMB.defaultValue : 0);
    CTourManager tour;
    vorlinde::CPreferences still;
    still.AutoSpinFlag = 0;
    tour.ApplyPreferences(still);
    tour.SetViewSize(nullptr, kViewWidth, kViewHeight);
    if (!tour.OpenScene(home, 0, true, vorlinde::kProjectionCylinder) ||
        tour.AddJumpHotspot(home, "to target", "", target, 0, 0, 0, kKeep, kKeep, kKeep, 0, 0, 60) != 1) {
        state.SkipWithError("cannot open the tour");
        return;
    }
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // At rest: the target is decoded ahead (the first time) or still kept
        // from the jump before, which was turned back.
        tour.Step(kFrame);
        tour.PictureCache().WaitUntilIdle();
        if (cached != tour.PictureCache().Holds(target)) {
            state.SkipWithError("the target is not where it should be");
            break;
        }
        state.ResumeTiming();

        const auto began = std::chrono::steady_clock::now();
        tour.JumpTo(target, kKeep, kKeep, kKeep, 0, 0, 60, 0, vorlinde::CJumpHotspot::kDefaultSpeed);
        // The controller's frames until the first cross-faded one is drawn.
        for (int frame = 0; frame < kMaxFrames && !tour.IsBlending(); ++frame) {
            tour.Step(kFrame);
            tour.RenderFrame();
        }
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();

        state.PauseTiming();
        if (!tour.IsBlending() || !tour.PendingTarget() || !tour.PendingTarget()->IsLoaded()) {
            state.SkipWithError("the fade did not start");
            break;
        }
        // Turned back: the target gives its picture up (kept when cached).
        tour.JumpTo(home, kKeep, kKeep, kKeep, kKeep, kKeep, kKeep, 0, vorlinde::CJumpHotspot::kDefaultSpeed);
        state.ResumeTiming();
    }
    if (state.iterations() == 0)
        return;
    const double seconds = total / double(state.iterations());
    state.counters["frames60"] = seconds / kFrame;
    if (!cached)
        coldSeconds = seconds;
    else if (coldSeconds > 0)
        state.counters["vs_cold"] = seconds / coldSeconds;
    state.counters["cache_MB"] = double(tour.PictureCache().PeakBytes()) / (1 << 20);
    tour.Reset();
    vorlinde::platform::WriteSetting(settings, vorlinde::platform::kPrefetchBudgetMB,
                                     vorlinde::platform::kPrefetchBudgetMB.defaultValue);
}

} // namespace

// Cold first, so the cached run can report its share of it.
BENCHMARK_CAPTURE(JumpStart, cold, false)
    ->Name("JumpStart/16000x8000/cold")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK_CAPTURE(JumpStart, cached, true)
    ->Name("JumpStart/16000x8000/cached")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->UseRealTime();
