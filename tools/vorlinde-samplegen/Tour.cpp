#include "Tour.h"

#include <cstdio>
#include <future>

#include "Map.h"
#include "ObjectMovie.h"

namespace samplegen {

using namespace places;

std::vector<View> TourViews(double scale)
{
    auto size = [scale](int n) { return std::max(16, int(std::lround(n * scale))); };
    std::vector<View> views;
    views.push_back({"hall.jpg", false, kHall, 1.6, 0, 360, size(8000), size(1600)});
    views.push_back({"garden.jpg", false, kGarden, 1.6, 0, 360, size(8000), size(1600)});
    // On the tower's top, behind the merlons.
    views.push_back({"tower.jpg", false, kTower, 23.6, 0, 360, size(8000), size(1600)});
    // Half a circle from the south-east over the lake round to the path up to the hall.
    views.push_back({"terrace.jpg", false, kTerrace, 1.6, 150, 180, size(4000), size(1600)});
    views.push_back({"stones_vts_360.jpg", true, kStones, 1.6, 0, 360, size(8000), size(4000)});
    return views;
}

bool PaintTour(const std::string& folder, const TourOptions& options)
{
    const World world(options.seed, options.threads);
    auto size = [&](int n) { return std::max(16, int(std::lround(n * options.scale))); };
    // Each picture is painted on every thread; its JPEG is written while the next one is painted.
    std::vector<std::future<bool>> writes;
    auto write = [&](Canvas canvas, const std::string& name) {
        const std::string path = folder + "/" + name;
        const int quality = options.quality;
        writes.push_back(std::async(std::launch::async, [canvas = std::move(canvas), path, quality] {
            if (WriteJpeg(canvas, path, quality))
                return true;
            std::fprintf(stderr, "vorlinde-samplegen: cannot write %s\n", path.c_str());
            return false;
        }));
    };
    for (const View& view : TourViews(options.scale))
        write(PaintPanorama(world, view, options.threads), view.file);
    write(PaintMap(world, size(2400), size(1600), options.threads), "map.jpg");
    write(PaintVaseMovie(size(400), size(300), 36, options.threads), "vase.jpg");
    bool ok = true;
    for (auto& w : writes)
        ok = w.get() && ok;
    return ok;
}

} // namespace samplegen
