#pragma once

#include <array>
#include <cstdint>

namespace vorlinde {

// A logical palette as 8-bit displays realise it: 256 entries with flags.
struct CPaletteEntry {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t flags = 0;
};

class CPalette {
public:
    static constexpr uint16_t kVersion = 0x300;
    static constexpr uint8_t kNoCollapse = 4;

    uint16_t version = kVersion;
    std::array<CPaletteEntry, 256> entries{};
};

} // namespace vorlinde
