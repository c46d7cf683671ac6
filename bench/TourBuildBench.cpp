// Building a tour manager's scenes from a world file and from a page, against
// reading the same file's bytes, for 1000 to 100000 scenes. Building must
// stay linear: the "scene" counter (time per scene) should stay within 2x
// from 1000 to 100000 scenes, and the 100000-scene page build under 2 s.
// Each scene has one jump hotspot to the next; the files are written once per
// size, with short texts, so that the fixtures stay cheap to make.

#include "scene/SceneNode.h"
#include "tour/PageReader.h"
#include "tour/TourDescription.h"
#include "tour/TourManager.h"
#include "tour/TourText.h"
#include "tour/WorldReader.h"
#include "tour/WorldWriter.h"

#include "FileReadLoop.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace vorlinde;

TourDescription ChainOfScenes(int sceneCount)
{
    TourDescription tour;
    tour.scenes.reserve(size_t(sceneCount));
    for (int i = 0; i < sceneCount; ++i) {
        SceneDescription& scene = tour.scenes.emplace_back();
        const std::string number = std::to_string(i);
        scene.name = "S" + number;
        scene.caption = "Room " + number;
        scene.picture = "r" + number + ".jpg";
        scene.panRange = 360;
        scene.initialFov = 90;
        scene.storyText = "Story " + number;
        HotspotDescription& spot = scene.hotspots.emplace_back();
        spot.kind = HotspotDescription::Kind::Jump;
        spot.name = "Next";
        spot.hint = "On";
        spot.target = "r" + std::to_string((i + 1) % sceneCount) + ".jpg";
        spot.pan = 90;
    }
    return tour;
}

// The world file and the page of one size, in a folder that goes with the process.
struct Fixture {
    std::string world;
    std::string page;
};

class Fixtures {
public:
    ~Fixtures()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    const Fixture& For(int sceneCount)
    {
        auto found = made.find(sceneCount);
        if (found != made.end())
            return found->second;
        std::filesystem::create_directories(folder);
        const TourDescription tour = ChainOfScenes(sceneCount);
        Fixture fixture;
        fixture.world = (folder / (std::to_string(sceneCount) + ".vtw")).string();
        fixture.page = (folder / (std::to_string(sceneCount) + ".htm")).string();
        std::string records;
        TourTextError error;
        if (!SaveWorld(fixture.world, tour) || !PrintTourText(tour, records, error))
            std::abort();
        std::ofstream(fixture.page, std::ios::binary)
            << "<HTML><APPLET CODE=V.class>\n<PARAM NAME=world VALUE=\"\n" << records << "\">\n</APPLET></HTML>\n";
        return made.emplace(sceneCount, fixture).first->second;
    }

private:
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("vorlinde-tourbench-" + std::to_string(::getpid()));
    std::map<int, Fixture> made;
};

Fixtures& Files()
{
    static Fixtures files;
    return files;
}

enum Source { kWorld = 0, kPage = 1 };

const std::string& PathOf(int sceneCount, int source)
{
    const Fixture& fixture = Files().For(sceneCount);
    return source == kWorld ? fixture.world : fixture.page;
}

void PerScene(benchmark::State& state, int sceneCount)
{
    state.counters["scene"] = benchmark::Counter(double(sceneCount), benchmark::Counter::kIsIterationInvariantRate |
                                                                         benchmark::Counter::kInvert);
}

// Reading the file's bytes: the measure the builds are read against.
void FileRead(benchmark::State& state, int sceneCount, int source)
{
    bench::ReadFileEachIteration(state, PathOf(sceneCount, source));
    PerScene(state, sceneCount);
}

// The tour manager built by the reader, as the viewer opens the file; the
// tour is destroyed outside the timing.
void TourBuild(benchmark::State& state, int sceneCount, int source)
{
    const std::string& path = PathOf(sceneCount, source);
    for (auto _ : state) {
        state.PauseTiming();
        auto tour = std::make_unique<CTourManager>();
        state.ResumeTiming();
        const int result = source == kWorld ? LoadWorld(path, *tour) : CPageReader().ReadPage(path, tour.get());
        if (result != 1 || tour->SceneCount() != sceneCount)
            state.SkipWithError("the tour did not build");
        state.PauseTiming();
        tour.reset();
        state.ResumeTiming();
    }
    PerScene(state, sceneCount);
}

// TourBuild/<N>scenes/world and /page, each after the read of its file.
const bool registered = [] {
    for (int source : {kWorld, kPage}) {
        for (int scenes : {1000, 10000, 100000}) {
            const std::string name = "TourBuild/" + std::to_string(scenes) + "scenes/" + (source == kWorld ? "world" : "page");
            benchmark::RegisterBenchmark((name + "/read").c_str(), FileRead, scenes, source)->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(name.c_str(), TourBuild, scenes, source)->Unit(benchmark::kMillisecond);
        }
    }
    return true;
}();

} // namespace
