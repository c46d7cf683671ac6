#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Panorama.h"

namespace samplegen {

struct TourOptions {
    uint32_t seed = 1;
    double scale = 1;  // of every picture's size, for quick looks
    int threads = 1;
    int quality = 90;
};

// The panoramas of the sample tour, named as samples/tour.txt names them.
std::vector<View> TourViews(double scale);

// Paints every picture of the sample tour into folder: the panoramas, the
// map and the object movie. False (and a line on stderr) when one cannot
// be written.
bool PaintTour(const std::string& folder, const TourOptions& options);

} // namespace samplegen
