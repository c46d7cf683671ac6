#pragma once

#include <string>

#include "Canvas.h"

namespace samplegen {

// Text in a 5 x 7 pixel font (digits, capitals, '#', '-', space), centred on
// (cx, top), each font pixel drawn as scale x scale.
void DrawText(Canvas& c, const std::string& s, int cx, int top, int scale, int r, int g, int b);

// Width in pixels of s drawn at scale.
int TextWidth(const std::string& s, int scale);

} // namespace samplegen
