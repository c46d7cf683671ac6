#include <algorithm>
#include <new>

#include "imaging/MemoryImage.h"

namespace vorlinde {

namespace {

constexpr int kPhasePalette = 0;
constexpr size_t kColourCount = 4096;

// One 12-bit colour (4 bits per channel) with how often it occurs. The count
// is 16 bits wide and wraps, as on the displays this palette is meant for.
struct ColourCount {
    uint16_t count;
    uint16_t code;
};

} // namespace

int CMemoryImage::BuildPalette(IProgress* progress) {
    if (depth != 16) return kImageUnsupported;
    if (!pixels || uint64_t(width) * 2 > stride) return kImageBadArgument;
    palette.reset();

    ColourCount table[kColourCount] = {};
    if (progress) progress->Begin(kPhasePalette);
    // The pixels are read as one packed run of width x height words, which
    // stays inside the height x stride buffer whatever the row padding.
    const size_t pixelCount = size_t(width) * height;
    const size_t stepEvery = std::max<size_t>(1, pixelCount / 100);
    const uint8_t* p = pixels.get();
    for (size_t i = 0; i < pixelCount; ++i, p += 2) {
        const unsigned word = unsigned(p[0]) | unsigned(p[1]) << 8;
        // Top four bits of each 5-bit channel: red, green, blue.
        const unsigned code = ((word >> 11) & 15) << 8 | ((word >> 6) & 15) << 4 | ((word >> 1) & 15);
        table[code].code = uint16_t(code);
        ++table[code].count;
        if (progress && (i + 1) % stepEvery == 0) progress->Step(int(double(i + 1) / double(pixelCount) * 100.0));
    }
    std::sort(std::begin(table), std::end(table),
              [](const ColourCount& a, const ColourCount& b) { return a.count > b.count; });
    if (progress) progress->End();

    std::unique_ptr<CPalette> built(new (std::nothrow) CPalette);
    if (!built) return kImageFailed;
    built->version = CPalette::kVersion;
    for (size_t k = 0; k < built->entries.size(); ++k) {
        const unsigned code = table[k].code;
        CPaletteEntry& e = built->entries[k];
        e.red = uint8_t((code >> 8) << 4);
        e.green = uint8_t(((code >> 4) & 15) << 4);
        e.blue = uint8_t((code & 15) << 4);
        e.flags = CPalette::kNoCollapse;
    }
    palette = std::move(built);
    return kImageOk;
}

} // namespace vorlinde
