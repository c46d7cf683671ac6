// Loading a large world against reading its bytes. The reader builds no
// pictures, so its cost should stay within a small multiple of the read
// (the aim is 20 times WorldLoad/1000scenes over FileRead/1000scenes). Both
// keep their storage from one iteration to the next.

#include "tour/TourDescription.h"
#include "tour/WorldReader.h"
#include "tour/WorldRecordBuilder.h"
#include "tour/WorldWriter.h"

#include "FileReadLoop.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <initializer_list>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace vorlinde;

// A tour of scenes with five hotspots each (three jumps, two links), with
// names, captions and story texts of typical length.
TourDescription GeneratedTour(int sceneCount)
{
    TourDescription tour;
    for (int i = 0; i < sceneCount; ++i) {
        SceneDescription& scene = tour.scenes.emplace_back();
        std::string number = std::to_string(i);
        scene.projection = i % 10 == 9 ? 2 : 0;
        scene.name = "Scene " + number;
        scene.caption = "Room " + number + " of the house";
        scene.picture = "pictures\\room" + number + "_vtc_360.jpg";
        scene.panRange = 360;
        scene.initialFov = 90;
        scene.frameCount = 36;
        scene.storyText = "The story of room " + number + ": " + std::string(180, 'x');
        for (int h = 0; h < 5; ++h) {
            HotspotDescription& spot = scene.hotspots.emplace_back();
            spot.kind = h < 3 ? HotspotDescription::Kind::Jump : HotspotDescription::Kind::Link;
            spot.name = "Spot " + std::to_string(h);
            spot.hint = "Go on to room " + std::to_string((i + h + 1) % sceneCount);
            spot.target = spot.kind == HotspotDescription::Kind::Jump
                              ? "pictures\\room" + std::to_string((i + h + 1) % sceneCount) + "_vtc_360.jpg"
                              : "http://www.example.com/rooms/" + number;
            spot.pan = 72.0 * h;
            spot.linkType = h - 3;
        }
    }
    return tour;
}

// The generated world, written once to a temporary file that goes with the
// process.
class TemporaryWorld {
public:
    TemporaryWorld()
        : path((std::filesystem::temp_directory_path() / ("vorlinde-bench-" + std::to_string(::getpid()) + ".vtw"))
                   .string())
    {
        if (!SaveWorld(path, GeneratedTour(1000)))
            std::abort();
    }
    ~TemporaryWorld() { std::remove(path.c_str()); }

    const std::string path;
};

const std::string& WorldPath()
{
    static const TemporaryWorld world;
    return world.path;
}

void FileRead(benchmark::State& state)
{
    bench::ReadFileEachIteration(state, WorldPath());
}
BENCHMARK(FileRead)->Name("FileRead/1000scenes");

// Stores every record with all its fields: the numbers in one entry per
// record, the texts one after another in a shared buffer. Only the copies are
// made that any builder has to make; the rest of the time is the reader's.
class CallLog final : public CWorldRecordBuilder {
public:
    struct Call {
        int operation;
        std::size_t firstText;  // index into textEnds
        double numbers[10];
        int integers[4];
    };

    int BuildScene(const SceneRecord& scene) override
    {
        Call& call = Begin(0, {&scene.name, &scene.caption, &scene.picture, &scene.storyText});
        const int integers[] = {scene.projection, scene.frameCount, scene.startFrame, scene.resourceIndex};
        const double numbers[] = {scene.panRange, scene.initialPan, scene.initialTilt, scene.initialFov,
                                  scene.objectParameter};
        std::copy(std::begin(integers), std::end(integers), call.integers);
        std::copy(std::begin(numbers), std::end(numbers), call.numbers);
        return 1;
    }
    int BuildHotspot(const HotspotRecord& hotspot) override
    {
        Call& call = Begin(1, {&hotspot.sceneKey, &hotspot.name, &hotspot.hint, &hotspot.target});
        const int integers[] = {int(hotspot.kind), hotspot.tag, hotspot.linkType, hotspot.resourceIndex};
        const double numbers[] = {hotspot.pan, hotspot.tilt, hotspot.approachPan, hotspot.approachTilt,
                                  hotspot.approachFov, hotspot.destinationPan, hotspot.destinationTilt,
                                  hotspot.destinationFov};
        std::copy(std::begin(integers), std::end(integers), call.integers);
        std::copy(std::begin(numbers), std::end(numbers), call.numbers);
        return 1;
    }
    int StartAt(const std::string& key) override
    {
        Begin(2, {&key});
        return 1;
    }

    // Forgets the calls but keeps the memory, as FileRead keeps its buffer.
    void Clear()
    {
        calls.clear();
        texts.clear();
        textEnds.clear();
    }

    std::vector<Call> calls;
    std::string texts;
    std::vector<std::size_t> textEnds;

private:
    Call& Begin(int operation, std::initializer_list<const std::string*> arguments)
    {
        Call& call = calls.emplace_back();
        call.operation = operation;
        call.firstText = textEnds.size();
        for (const std::string* text : arguments) {
            texts += *text;
            textEnds.push_back(texts.size());
        }
        return call;
    }
};

void WorldLoad(benchmark::State& state)
{
    const std::string& path = WorldPath();
    std::size_t size = std::filesystem::file_size(path);
    CallLog log;
    for (auto _ : state) {
        log.Clear();
        if (LoadWorld(path, log) != kWorldLoaded || log.calls.size() != 6000)
            state.SkipWithError("the world did not load");
        benchmark::DoNotOptimize(log.texts.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}
BENCHMARK(WorldLoad)->Name("WorldLoad/1000scenes");

// The same into a tour description, one heap string per text and a list of
// hotspots per scene: closer to what a tour's own scene objects cost.
void WorldLoadDescription(benchmark::State& state)
{
    const std::string& path = WorldPath();
    for (auto _ : state) {
        CDescriptionBuilder builder;
        if (LoadWorld(path, builder) != kWorldLoaded || builder.tour.scenes.size() != 1000)
            state.SkipWithError("the world did not load");
        benchmark::DoNotOptimize(builder.tour);
    }
}
BENCHMARK(WorldLoadDescription)->Name("WorldLoad/1000scenes/description");

// The reader alone: every record answered, nothing kept.
class Discarding final : public CWorldRecordBuilder {
public:
    int BuildScene(const SceneRecord&) override { return 1; }
    int BuildHotspot(const HotspotRecord&) override { return 1; }
    int StartAt(const std::string&) override { return 1; }
};

void WorldLoadDiscarding(benchmark::State& state)
{
    const std::string& path = WorldPath();
    Discarding builder;
    for (auto _ : state)
        benchmark::DoNotOptimize(LoadWorld(path, builder));
}
BENCHMARK(WorldLoadDiscarding)->Name("WorldLoad/1000scenes/discarding");

} // namespace
