// The sphere's angle arithmetic: pictures up to 1024 columns draw exactly as
// they always have; wider ones resolve every source pixel the view can show.

#include "render/SphereRenderer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "render/RowMajorFixtures.h"

namespace vorlinde {
namespace {

using test::Raster;

// A picture whose neighbouring pixels all differ, at any depth.
std::unique_ptr<CMemoryImage> MakeHashedImage(uint32_t width, uint32_t height, int depth)
{
    const uint32_t mask = depth == 16 ? 0x7FFFu : depth == 24 ? 0xFFFFFFu : 0xFFFFFFFFu;
    return test::MakeImage(width, height, depth, [mask](uint32_t c, uint32_t r) {
        uint32_t h = c * 2654435761u ^ r * 2246822519u;
        h ^= h >> 15;
        h *= 2246822519u;
        return (h ^ (h >> 13)) & mask;
    });
}

// FNV-1a over the bytes of every frame drawn.
struct FrameHash {
    uint64_t value = 1469598103934665603ull;
    void Add(const std::vector<uint8_t>& bytes)
    {
        for (uint8_t b : bytes) {
            value = (value ^ b) * 1099511628211ull;
        }
    }
};

// Draws the grid of views and depths the golden hashes were taken over.
uint64_t HashOfViewGrid(const CMemoryImage& image)
{
    FrameHash hash;
    const int outputs[][2] = {{64, 48}, {33, 17}};
    for (const auto& output : outputs) {
        CSphereRenderer renderer;
        renderer.Attach(&image, 360, static_cast<int>(image.depth));
        renderer.SetOutputSize(output[0], output[1]);
        renderer.SetParameter(CSphereRenderer::kParamThreads, 1);
        for (double pan : {0.0, 45.5, 181.0, 359.9}) {
            for (double tilt : {-90.0, -47.0, 0.0, 12.5, 80.0}) {
                for (double fov : {5.0, 60.0, 100.0}) {
                    Raster out(output[0], output[1], static_cast<int>(image.depth));
                    renderer.Draw(out.Data(), out.stride, pan, tilt, fov);
                    hash.Add(out.bytes);
                }
            }
        }
    }
    return hash.value;
}

struct GoldenCase {
    uint32_t width;
    uint32_t height;
    int depth;
    uint64_t hash;  // taken from the renderer before wider pictures got finer angles
};

TEST(SphereGolden, PicturesUpTo1024ColumnsDrawAsBefore)
{
    const GoldenCase cases[] = {
        {360, 180, 16, 0x7fd189a364b8f503ull},
        {360, 180, 24, 0x93f80f68a6c9c444ull},
        {360, 180, 32, 0x3488c9f427ab34c5ull},
        {361, 181, 16, 0x3635ea9245e8b08ull},
        {361, 181, 24, 0x9360c4bb63b8c19ull},
        {361, 181, 32, 0x243b735e873c6740ull},
        {1000, 500, 16, 0x99325a8bcbde1aafull},
        {1000, 500, 24, 0xd0498982e285e9f9ull},
        {1000, 500, 32, 0x83c63e395e805ca2ull},
        {1024, 512, 16, 0x8c1a2ad07e9fc510ull},
        {1024, 512, 24, 0xe058c33499f1a5e8ull},
        {1024, 512, 32, 0xf1ff9b613925b44cull},
        {1024, 1536, 16, 0xc61b4e8bfa5f9cc0ull},
        {1024, 1536, 24, 0x9f41d8c404f316fcull},
        {1024, 1536, 32, 0x392ee2c3bce6782dull},
        {97, 2000, 16, 0x2f93620ddc638e87ull},
        {97, 2000, 24, 0x458da04b41b0e7d9ull},
        {97, 2000, 32, 0xd77579e14b1275b9ull},
    };
    for (const GoldenCase& c : cases) {
        const auto image = MakeHashedImage(c.width, c.height, c.depth);
        const uint64_t got = HashOfViewGrid(*image);
        EXPECT_EQ(got, c.hash) << c.width << "x" << c.height << " at " << c.depth << " bits: 0x" << std::hex << got;
    }
}

} // namespace
} // namespace vorlinde
