// vorlinde-samplegen: paints the pictures of the sample tour: natural-looking
// places of one procedurally made valley, deterministic from a seed, or with
// --test-pattern the coordinate-friendly pictures the tests look at.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "Map.h"
#include "ObjectMovie.h"
#include "TestPattern.h"
#include "Tour.h"

using namespace samplegen;

namespace {

// Returns the exit status itself, so a caller can end the program with it; 2 marks bad arguments,
// apart from the 1 of a tour or picture that failed.
int Usage()
{
    std::fputs("usage: vorlinde-samplegen tour FOLDER [--seed N] [--scale F] [--threads N] [--quality Q]\n"
               "       vorlinde-samplegen cylinder|sphere|flat|object OUT.jpg [--place NAME] [--width W]\n"
               "                          [--height H] [--range DEG] [--frames N] [--seed N] [--quality Q]\n"
               "       vorlinde-samplegen --test-pattern cylinder|sphere|flat|object OUT.jpg [--width W]\n"
               "                          [--height H] [--range DEG] [--frames N] [--hue K] [--quality Q]\n"
               "  places: hall, garden, tower, terrace, stones\n",
               stderr);
    return 2;
}

// Matches the lower-case name exactly and writes place and eyeHeight only on a match, so after
// false both still hold what the caller put there.
bool FindPlace(const std::string& name, Place& place, double& eyeHeight)
{
    using namespace places;
    // The tower's eye is 22 higher than the 1.6 of the other places.
    for (const auto& [key, p, eye] : {std::tuple{"hall", kHall, 1.6}, std::tuple{"garden", kGarden, 1.6},
                                      std::tuple{"tower", kTower, 23.6}, std::tuple{"terrace", kTerrace, 1.6},
                                      std::tuple{"stones", kStones, 1.6}})
        if (name == key) {
            place = p;
            eyeHeight = eye;
            return true;
        }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    // Index of the picture kind: 1, or 2 after --test-pattern. The count check has to come before
    // the kind and the output name are read from argv.
    int first = 1;
    const bool testPattern = argc > 1 && std::string(argv[1]) == "--test-pattern";
    if (testPattern)
        ++first;
    if (argc < first + 2)
        return Usage();
    const std::string kind = argv[first];
    const std::string out = argv[first + 1];
    // A width or height of 0 means not given, and each kind puts in its own size further down.
    int width = 0, height = 0, frames = 36, hue = 0, quality = testPattern ? 85 : 90;
    // hardware_concurrency may return 0 when the number is unknown.
    int threads = int(std::max(1u, std::thread::hardware_concurrency()));
    double range = 360, scale = 1;
    long seed = 1;
    std::string placeName;
    // Options come as name and value, and a later repeat wins. The bound keeps v inside argv, so a
    // last name without a value is not read here but left to the parity check below.
    for (int i = first + 2; i + 1 < argc; i += 2) {
        const std::string opt = argv[i];
        const char* v = argv[i + 1];
        if (opt == "--width") width = std::atoi(v);
        else if (opt == "--height") height = std::atoi(v);
        else if (opt == "--range") range = std::atof(v);
        else if (opt == "--frames") frames = std::atoi(v);
        else if (opt == "--hue" && testPattern) hue = std::atoi(v);
        else if (opt == "--quality") quality = std::atoi(v);
        else if (opt == "--seed" && !testPattern) seed = std::atol(v);
        else if (opt == "--scale" && !testPattern) scale = std::atof(v);
        else if (opt == "--threads") threads = std::atoi(v);
        else if (opt == "--place" && !testPattern) placeName = v;
        else return Usage();
    }
    // With first 1 and argc 6, three arguments follow the output name, so one lacks its partner.
    // Text that is no number reads as 0, which is refused here for range, frames, quality, threads
    // and scale. The scale test is negated so that NaN, which fails both comparisons, is refused
    // too.
    if ((argc - first - 2) % 2 != 0 || range < 10 || range > 360 || frames < 1 || frames > 360 || width < 0 ||
        height < 0 || width > 60000 || height > 20000 || quality < 1 || quality > 100 || threads < 1 ||
        !(scale > 0 && scale <= 2))
        return Usage();

    if (kind == "tour" && !testPattern) {
        TourOptions options;
        options.seed = uint32_t(seed);
        options.scale = scale;
        options.threads = threads;
        options.quality = quality;
        return PaintTour(out, options) ? 0 : 1;
    }
    Canvas canvas;
    if (testPattern) {
        // Ten pixels to the degree by default: a range of 90 gives a width of 900.
        if (kind == "cylinder")
            canvas = TestPanorama(width ? width : int(std::lround(3600 * range / 360)), height ? height : 600, range,
                                  false, hue);
        else if (kind == "sphere")
            canvas = TestPanorama(width ? width : 2400, height ? height : (width ? width : 2400) / 2, 360, true, hue);
        else if (kind == "flat")
            canvas = TestPanorama(width ? width : 1800, height ? height : 480, 120, false, hue);
        else if (kind == "object")
            canvas = TestObjectMovie(width ? width : 320, height ? height : 240, frames);
        else
            return Usage();
    } else {
        if (kind != "cylinder" && kind != "sphere" && kind != "flat" && kind != "object")
            return Usage();
        // The conversion wraps modulo 2^32, so --seed -1 becomes 4294967295, just as it does for a
        // tour.
        const World world(uint32_t(seed), threads);
        if (kind == "cylinder" || kind == "sphere") {
            View view;
            view.sphere = kind == "sphere";
            view.place = places::kHall;
            // Without --place the hall stays, with the eye height a new View starts with.
            if (!placeName.empty() && !FindPlace(placeName, view.place, view.eyeHeight))
                return Usage();
            view.range = view.sphere ? 360 : range;
            // Range must be settled before this, and width before height: a cylinder of 90 degrees
            // gets 2000 by 1600, a sphere 8000 by 4000.
            view.width = width ? width : int(std::lround(8000 * view.range / 360));
            view.height = height ? height : (view.sphere ? view.width / 2 : 1600);
            canvas = PaintPanorama(world, view, threads);
        } else if (kind == "flat") {
            canvas = PaintMap(world, width ? width : 2400, height ? height : 1600, threads);
        } else {
            canvas = PaintVaseMovie(width ? width : 400, height ? height : 300, frames, threads);
        }
    }
    if (!WriteJpeg(canvas, out, quality)) {
        std::fprintf(stderr, "vorlinde-samplegen: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}
