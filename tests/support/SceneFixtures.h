#pragma once

// Scene nodes on pictures made in memory, and the hotspot sprite strip as a
// bitmap resource, for the scene and hotspot tests.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "imaging/MemoryImage.h"
#include "imaging/RasterFixtures.h"
#include "render/CylinderRenderer.h"
#include "scene/Hotspot.h"
#include "scene/SceneNode.h"
#include "support/BmpWriter.h"
#include "support/FakeResourceModule.h"
#include "support/FakeSceneOwner.h"

namespace vorlinde::test {

inline constexpr char kMemoryPicture[] = "_VorMemoryImage_test";

// The sprite strip: the mask (frame 0's green channel) and the colour of
// frames 1 and 2, as 0x00RRGGBB.
struct StripSpec {
    std::function<uint8_t(int row, int column)> mask = [](int, int) { return uint8_t(255); };
    std::function<uint32_t(int frame, int row, int column)> color = [](int frame, int row, int column) {
        return uint32_t(frame * 0x400000 + row * 0x0900 + column * 5 + 1);
    };
};

// Bitmap 201 as the resource library stores it: 24 x 72 pixels, 24 bits, bottom row first.
inline std::vector<uint8_t> StripResource(const StripSpec& spec, uint16_t bitCount = 24)
{
    test::BmpSpec bmp;
    bmp.width = CHotspot::kSpriteSize;
    bmp.height = 3 * CHotspot::kSpriteSize;
    bmp.bitCount = bitCount;
    bmp.bits = test::PackRows(uint32_t(bmp.width), uint32_t(bmp.height), bitCount, [&](uint32_t x, uint32_t stored) {
        const int row = bmp.height - 1 - int(stored);
        const int frame = row / CHotspot::kSpriteSize, r = row % CHotspot::kSpriteSize;
        return frame == 0 ? uint32_t(spec.mask(r, int(x))) << 8 : spec.color(frame, r, int(x));
    });
    return test::PackedDib(bmp);
}

// Loads the strip afresh for sprites of `depth` bits.
inline void LoadSprites(int depth, const StripSpec& spec = StripSpec())
{
    CHotspot::ResetHotspotSprites();
    test::FakeResourceModule module;
    module.AddBitmap(CHotspot::kSpriteStripResource, StripResource(spec));
    CHotspot::LoadHotspotSprites(&module, depth, CHotspot::kSpriteStripResource);
}

// Frame pixel of the loaded strip at the sprite depth, zero-extended.
inline uint32_t StripPixel(int frame, int row, int column)
{
    const CMemoryImage& strip = CHotspot::SpriteStrip();
    const uint32_t bytes = strip.depth / 8;
    const uint8_t* p = strip.Pixels() + size_t(frame * CHotspot::kSpriteSize + row) * strip.stride + column * bytes;
    uint32_t v = 0;
    for (uint32_t i = 0; i < bytes; ++i)
        v |= uint32_t(p[i]) << (8 * i);
    return v;
}

// Pixel (row, column) of a picture, zero-extended.
inline uint32_t PixelValue(const CMemoryImage& image, uint32_t row, uint32_t column)
{
    const uint32_t bytes = image.depth / 8;
    const uint8_t* p = image.Pixels() + size_t(row) * image.stride + size_t(column) * bytes;
    uint32_t v = 0;
    for (uint32_t i = 0; i < bytes; ++i)
        v |= uint32_t(p[i]) << (8 * i);
    return v;
}

// Pixel (row, column) of a copy of `image`'s bytes (see Bytes), zero-extended.
inline uint32_t PixelValue(const std::vector<uint8_t>& bytes, const CMemoryImage& image, uint32_t row,
                           uint32_t column)
{
    const uint32_t depthBytes = image.depth / 8;
    const uint8_t* p = bytes.data() + size_t(row) * image.stride + size_t(column) * depthBytes;
    uint32_t v = 0;
    for (uint32_t i = 0; i < depthBytes; ++i)
        v |= uint32_t(p[i]) << (8 * i);
    return v;
}

// Every byte of a picture's rows.
inline std::vector<uint8_t> Bytes(const CMemoryImage& image)
{
    if (!image.HasPixels())
        return {};
    return std::vector<uint8_t>(image.Pixels(), image.Pixels() + size_t(image.stride) * image.height);
}

// A cylinder scene in a tour, on a panorama `length` columns long and
// `height` pixels high held in memory (a distinct byte everywhere).
struct CylinderScene {
    CylinderScene(uint32_t length, uint32_t height, int depth, double panRange, bool showHotspots = true)
    {
        owner.showHotspots = showHotspots;
        node.SetOwner(&owner);
        node.SetPanRange(panRange);
        node.Image().SetPath(kMemoryPicture);
        MakePatternImage(node.Image(), length, height, uint32_t(depth));
        node.SetProjection(kProjectionCylinder);
        node.Awaken(uint32_t(owner.viewWidth), uint32_t(owner.viewHeight));
    }

    CCylinderRenderer& Renderer() { return *static_cast<CCylinderRenderer*>(node.ActiveRenderer()); }
    // Rows of the column-major picture: the panorama's length.
    uint32_t Rows() const { return node.Image().height; }
    // Columns: the panorama's height.
    uint32_t Columns() const { return node.Image().width; }

    // Pan and tilt whose source point is (row, column); row must not be negative.
    void AnglesFor(int row, int column, double* pan, double* tilt)
    {
        double range = 0;
        Renderer().GetPanRange(&range);
        const int lastColumn = int(Rows()) - 1;
        const int centre = (int(Columns()) - 1) >> 1;
        *pan = row * range / lastColumn;
        // Half a pixel up, so that the renderer's truncation lands on `column`.
        *tilt = RadiansToDegrees(std::atan((column - centre + 0.5) / Renderer().Radius()));
    }

    CLinkHotspot* AddLinkAt(int row, int column, const std::string& target = "http://example.org/",
                            int linkType = 0)
    {
        double pan = 0, tilt = 0;
        AnglesFor(row, column, &pan, &tilt);
        return node.AddLinkHotspot("link", "hint", pan, tilt, target, linkType, -1);
    }

    FakeSceneOwner owner;
    CSceneNode node;
};

// A sphere scene in a tour, on an equirectangular picture `width` x `height`
// held in memory (a distinct byte everywhere).
struct SphereScene {
    SphereScene(uint32_t width, uint32_t height, int depth, bool showHotspots = true)
    {
        owner.showHotspots = showHotspots;
        node.SetOwner(&owner);
        node.Image().SetPath(kMemoryPicture);
        MakePatternImage(node.Image(), width, height, uint32_t(depth));
        node.SetProjection(kProjectionSphere);
        node.Awaken(uint32_t(owner.viewWidth), uint32_t(owner.viewHeight));
    }

    FakeSceneOwner owner;
    CSceneNode node;
};

} // namespace vorlinde::test
