#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tour/Preferences.h"
#include "tour/TourDescription.h"
#include "tour/WebPictureExport.h"

namespace vorlinde {

// The pan range a scene is shown with: the record's, or for 0 the one the
// viewer derives from the picture's shape (a cylinder at least five times
// as wide as high is a full circle; otherwise its height spans 60 degrees).
// Flat pictures without a range are treated like partial cylinders, spheres
// as full circles; an object movie keeps 0 (its frames stop at both ends).
double EffectivePanRange(int projection, double panRange, int width, int height);

// text as the body of a JSON string, safe inside an HTML script element:
// "<", ">" and "&" are escaped, so a "</script>" in a caption stays text.
// Bytes that are not UTF-8 are read as Latin-1, as tours written on Windows
// carry them.
void AppendJsonString(std::string_view text, std::string& out);

// The tour as the page's script reads it: preferences, the start scene and
// every scene with its picture tiles and hotspots (jump targets as scene
// indices). pictures holds one entry per scene, in order.
std::string TourJson(const TourDescription& tour, int start, const std::vector<WebPicture>& pictures,
                     const CPreferences& preferences, const std::string& title);

} // namespace vorlinde
