#pragma once

// The parts the resource library is put together from. Each producer answers
// the resource's bytes in the format of ResourceFormats.h, or nothing when it
// has no resource with that id; VorlindeRes.cpp keeps what they made.

#include <QImage>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace vorlinde::res::library {

using Bytes = std::vector<unsigned char>;

// The string table. A null data pointer when there is no such string.
std::string_view FindString(unsigned id);
// Every id the string table holds, ascending.
std::vector<unsigned> StringIds();

// Menu, accelerator and tool-bar texts; null data when missing.
std::string_view MenuText(unsigned id);
std::string_view AcceleratorText(unsigned id);
std::string_view ToolBarText(unsigned id);

// Bitmaps made in code on first request.
std::optional<Bytes> MakeBitmap(unsigned id);
QImage HotspotSpriteStrip();
QImage EmptyViewPicture();
QImage ToolBarPictures();

// A 24-bit packed bitmap of the image: bottom row first, rows padded to 4 bytes.
Bytes PackDib24(const QImage& image);

} // namespace vorlinde::res::library
