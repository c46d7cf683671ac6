// What a hotspot costs while its scene is not shown: one scene with a million
// link hotspots, built through the world builder as the readers build it, and
// the growth of the resident memory per hotspot ("bytes" counter). The hint
// and target texts are of typical length, past the strings' inline storage.

#include "tour/TourManager.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

using namespace vorlinde;

// Resident bytes of the process.
double ResidentBytes()
{
    long pages = 0, resident = 0;
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm)
        return 0;
    const int read = std::fscanf(statm, "%ld %ld", &pages, &resident);
    std::fclose(statm);
    return read == 2 ? double(resident) * double(::sysconf(_SC_PAGESIZE)) : 0;
}

void HotspotMemory(benchmark::State& state)
{
    const int count = int(state.range(0));
    double perHotspot = 0;
    for (auto _ : state) {
        auto tour = std::make_unique<CTourManager>();
        tour->AddScene(0, "Hall", "The hall", "hall.jpg", 360, 0, 0, 90, "", -1);
        const double before = ResidentBytes();
        for (int i = 0; i < count; ++i)
            tour->AddLinkHotspot("hall.jpg", "Link", "Open the page of the hall", "http://www.example.com/hall.htm",
                                 double(i % 360), 0, 0, 0, -1);
        perHotspot = (ResidentBytes() - before) / count;
        benchmark::DoNotOptimize(tour.get());
    }
    state.counters["bytes"] = perHotspot;
}
BENCHMARK(HotspotMemory)->Name("HotspotMemory/1000000hotspots")->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
