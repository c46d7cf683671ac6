// The sphere's angle arithmetic: pictures up to 1024 columns draw exactly as
// they always have; wider ones resolve every source pixel the view can show.

#include "render/SphereRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "render/RowMajorFixtures.h"
#include "render/SphereReference.h"

namespace vorlinde {
namespace {

using test::Coordinate;
using test::MakeCoordinateImage;
using test::Raster;
using test::Reference;

// Call sites fill this in by position, as in {1, false, bilinear}, so the order of the fields
// matters. A thread count of 0 means all cores.
struct DrawOptions {
    int threads = 1;
    bool wide = true;
    bool bilinear = false;
};

// A crop of the sphere (SetCoverage): the pan range its columns cover and the
// tilts of its top and bottom edge; a pan range of 0 is the whole sphere.
struct Crop {
    double panRange = 0;
    double top = 90;
    double bottom = -90;
};

Raster DrawView(const CMemoryImage& image, int outWidth, int outHeight, double pan, double tilt, double fov,
                DrawOptions options = {}, Crop crop = {})
{
    CSphereRenderer renderer;
    renderer.Attach(&image, crop.panRange > 0 ? crop.panRange : 360, static_cast<int>(image.depth));
    if (crop.panRange > 0)
        renderer.SetCoverage(crop.top, crop.bottom);
    renderer.SetOutputSize(outWidth, outHeight);
    renderer.SetParameter(CSphereRenderer::kParamThreads, options.threads);
    renderer.SetParameter(CSphereRenderer::kParamWide, options.wide ? 1 : 0);
    renderer.SetParameter(CSphereRenderer::kParamBilinear, options.bilinear ? 1 : 0);
    Raster out(outWidth, outHeight, static_cast<int>(image.depth));
    renderer.Draw(out.Data(), out.stride, pan, tilt, fov);
    return out;
}

// A picture whose neighbouring pixels all differ, at any depth.
std::unique_ptr<CMemoryImage> MakeHashedImage(uint32_t width, uint32_t height, int depth)
{
    // A 16-bit pixel carries three fields of five bits, so bit 15 stays clear. The hash itself
    // does not depend on the depth; it is just cut to fit.
    const uint32_t mask = depth == 16 ? 0x7FFFu : depth == 24 ? 0xFFFFFFu : 0xFFFFFFFFu;
    return test::MakeImage(width, height, depth, [mask](uint32_t c, uint32_t r) {
        // The unsigned products wrap modulo 2^32, which is well defined. The shifts fold high bits
        // into the low ones, which are all that the narrower depths keep.
        uint32_t h = c * 2654435761u ^ r * 2246822519u;
        h ^= h >> 15;
        h *= 2246822519u;
        return (h ^ (h >> 13)) & mask;
    });
}

// A 32-bit coordinate picture as MakeCoordinateImage makes it, filled in a
// plain loop: the large ones must build quickly in unoptimised builds too.
std::unique_ptr<CMemoryImage> MakeLargeCoordinateImage(uint32_t width, uint32_t height)
{
    auto image = std::make_unique<CMemoryImage>();
    image->width = width;
    image->height = height;
    image->depth = 32;
    // Rows have no padding, so one pointer can run through the whole picture below without a step
    // at row ends. The column takes the low 16 bits and the row the high 16: column 5 of row 2 is
    // 0x00020005. Neither side may therefore exceed 65536.
    image->stride = width * 4;
    // The cast comes first so that the product is formed in size_t rather than in 32 bits.
    image->pixels = std::make_unique<uint8_t[]>(static_cast<size_t>(width) * height * 4);
    uint32_t* p = reinterpret_cast<uint32_t*>(image->pixels.get());
    for (uint32_t r = 0; r < height; ++r) {
        for (uint32_t c = 0; c < width; ++c) {
            *p++ = c | r << 16;
        }
    }
    return image;
}

// FNV-1a over the bytes of every frame drawn.
struct FrameHash {
    // The golden hashes depend on this start value and on the multiplier in Add; a change to
    // either invalidates them all.
    uint64_t value = 1469598103934665603ull;
    // The state runs on from one frame to the next, so the order of the frames counts as much as
    // their bytes.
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
    // Two output sizes with 4 pans, 5 tilts and 3 fields make 120 frames. Reordering, adding or
    // removing a view changes the hash even when the renderer draws the same pixels.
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
                    // A new raster for each view keeps the bytes of an earlier frame out of the
                    // hash should a pixel be left unwritten.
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
    // The number of columns alone selects the older arithmetic, so the table goes up to exactly
    // 1024 columns and includes pictures with 1536 and 2000 rows. Each size appears at three
    // depths because each depth stores its pixels differently.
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
        // A mismatch prints the hash that was found in the notation of the table.
        EXPECT_EQ(got, c.hash) << c.width << "x" << c.height << " at " << c.depth << " bits: 0x" << std::hex << got;
    }
}

// ---- Wider pictures: every source pixel the view can show -----------------

TEST(SphereResolution, FullHdViewOfLargePicturesResolvesAsFloatingPoint)
{
    // Counts distinct source columns along the middle output row and distinct rows down the middle
    // output column. Angles in steps of 1/256 radian would pass through about 402 values in a
    // quarter turn, far fewer than the 1000 columns a 4000-column picture has there, so coarse
    // arithmetic fails this test.
    constexpr int kOutWidth = 1920;
    constexpr int kOutHeight = 1080;
    constexpr double kFov = 90;
    const uint32_t sizes[][2] = {{4000, 2000}, {8000, 4000}};
    for (const auto& size : sizes) {
        const uint32_t width = size[0];
        const uint32_t height = size[1];
        SCOPED_TRACE(testing::Message() << width << "x" << height);
        const auto image = MakeLargeCoordinateImage(width, height);
        for (double pan : {123.4}) {
            // The 0 spreads this large frame over all cores.
            const Raster out = DrawView(*image, kOutWidth, kOutHeight, pan, 0, kFov, {0, true});
            std::set<uint32_t> columns, rows, expectedColumns, expectedRows;
            // Column 0 repeats column 1; every other column has a ray of its own.
            for (int i = 1; i < kOutWidth; ++i) {
                // The sets drop repeats, so what is compared is how many source pixels show up,
                // not where each one lands.
                columns.insert(out.CoordinateAt(i, kOutHeight / 2).column);
                expectedColumns.insert(static_cast<uint32_t>(
                    Reference(width, height, kOutWidth, kOutHeight, pan, 0, kFov, i, kOutHeight / 2).column));
            }
            for (int k = 0; k < kOutHeight; ++k) {
                rows.insert(out.CoordinateAt(kOutWidth / 2, k).row);
                expectedRows.insert(static_cast<uint32_t>(
                    Reference(width, height, kOutWidth, kOutHeight, pan, 0, kFov, kOutWidth / 2, k).memoryRow));
            }
            // A tenth may be missing, since rounding can move a sample onto a neighbour that is
            // already counted. With 1000 columns expected, 900 are enough.
            EXPECT_GE(columns.size(), expectedColumns.size() * 9 / 10) << "pan " << pan;
            EXPECT_GE(rows.size(), expectedRows.size() * 9 / 10) << "pan " << pan;
            // A quarter turn across and a third of the height down: never few.
            EXPECT_GT(expectedColumns.size(), 900u);
            // The view reaches atan(540 / 960) = 29.4 degrees up and down, and 58.7 of 180 degrees
            // over 2000 rows is about 652 rows.
            EXPECT_GT(expectedRows.size(), 600u);
        }
    }
}

TEST(SphereResolution, WidePicturesAgreeWithFloatingPointWithinOnePixel)
{
    struct Size {
        int w;
        int h;
    };
    const Size outputs[] = {{96, 54}, {97, 61}};
    // 1025 is the first width beyond the older arithmetic. At 6000 columns a step of 1/256 radian
    // would span about 3.7 source pixels, more than the one pixel of error allowed here.
    const uint32_t sources[][2] = {{1025, 513}, {2048, 1024}, {6000, 3000}};
    for (const auto& source : sources) {
        const uint32_t width = source[0];
        const uint32_t height = source[1];
        const auto image = MakeLargeCoordinateImage(width, height);
        // The counters start again for each source, so each width has to reach the minimum by
        // itself.
        int compared = 0;
        int nearPole = 0;
        for (double pan : {0.0, 91.7, 359.9}) {
            for (double tilt : {-70.0, -20.0, 0.0, 33.0, 85.0}) {
                for (double fov : {5.0, 50.0, 100.0}) {
                    for (const Size& size : outputs) {
                        // Comparing doubles exactly works here because both sides come from the
                        // same literal.
                        if (size.w != outputs[0].w && pan != 91.7) {
                            continue;  // the odd width once per tilt and field is enough
                        }
                        const Raster out = DrawView(*image, size.w, size.h, pan, tilt, fov);
                        // A ray whose horizontal part is below 0.05, about 3 degrees from a pole,
                        // has just its row checked.
                        ASSERT_TRUE(test::WithinOnePixel(out, width, height, pan, tilt, fov, 0.05, compared, nearPole))
                            << width << " wide, view " << pan << " " << tilt << " " << fov;
                    }
                }
            }
        }
        EXPECT_GT(compared, 100000) << width;
    }
}

// ---- The fast paths draw what the plain loop draws ------------------------

TEST(SphereFastPaths, WideKernelsAndThreadsMatchThePlainLoopBitForBit)
{
    struct Case {
        uint32_t width, height;
        int outWidth, outHeight;
        double pan, tilt, fov;
    };
    // The output widths lie on and beside multiples of 32, which varies the pixels left over after
    // the last full vector. The views look over both poles and use pans below 0, beyond a full
    // turn and as large as 1e9, so that the column wrap is exercised too.
    const Case cases[] = {
        {4000, 2000, 640, 360, 100, 25, 90},   {4000, 2000, 641, 359, 359.9, -89, 100},
        {2001, 999, 97, 64, 0, 90, 60},        {2001, 999, 96, 33, -30, 10, 5},
        {2001, 999, 200, 100, 720, -45, 100},  {2001, 999, 33, 200, 181, 60, 75},
        {1025, 600, 1000, 20, 45, 0, 100},     {2001, 999, 31, 31, 1e9, 5, 90},
    };
    std::map<std::pair<uint32_t, uint32_t>, std::unique_ptr<CMemoryImage>> images;
    const int many = static_cast<int>(std::max(2u, std::thread::hardware_concurrency()));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " in " << c.outWidth << "x" << c.outHeight
                                        << " view " << c.pan << " " << c.tilt << " " << c.fov);
        // Sizes recur in the table, so each picture is built once. The lookup inserts an empty
        // pointer for a new size, and the reference fills that same entry.
        auto& image = images[{c.width, c.height}];
        if (!image) {
            image = MakeHashedImage(c.width, c.height, 32);
        }
        for (bool bilinear : {false, true}) {
            // The plain loop on one thread is the yardstick. Wide kernels are then tried on one
            // thread and after that on several, so a failure in the second comparison alone points
            // to the splitting of rows.
            const Raster plain =
                DrawView(*image, c.outWidth, c.outHeight, c.pan, c.tilt, c.fov, {1, false, bilinear});
            EXPECT_EQ(DrawView(*image, c.outWidth, c.outHeight, c.pan, c.tilt, c.fov, {1, true, bilinear}).bytes,
                      plain.bytes)
                << "bilinear " << bilinear;
            EXPECT_EQ(DrawView(*image, c.outWidth, c.outHeight, c.pan, c.tilt, c.fov, {many, true, bilinear}).bytes,
                      plain.bytes)
                << "bilinear " << bilinear;
        }
    }
}

// The wide rows take shortcuts where a whole row or stretch stays inside the
// picture (no wrap, clamp or crop mask), load a bilinear sample's neighbours
// in pairs and prefetch the next row; each must draw what the plain loop
// draws: at the seam, at and near the poles, along a crop's edges, at odd
// sizes and at every depth (the narrower ones keep the plain loop).
TEST(SphereFastPaths, WideRowsMatchThePlainLoopOverAGridOfViews)
{
    struct Source {
        uint32_t width, height;
        Crop crop;
    };
    const Source sources[] = {
        {2001, 999, {}},
        {1030, 515, {}},
        {3000, 700, {150, 50, -20}},   // a crop with edges on every side
        {2100, 900, {360, 90, -60}},   // a whole turn open at the top
    };
    // 53 columns leave two pairs after the copy's groups of four.
    const int outputs[][2] = {{97, 61}, {64, 36}, {53, 40}};
    const int many = static_cast<int>(std::max(2u, std::thread::hardware_concurrency()));
    for (const Source& source : sources) {
        for (int depth : {16, 24, 32}) {
            const auto image = MakeHashedImage(source.width, source.height, depth);
            for (bool bilinear : {false, true}) {
                for (double pan : {0.0, 0.2, 149.9, 359.95}) {
                    // Tilts 50 and -20 put a narrow view across the crop's edges row by row.
                    for (double tilt : {-90.0, -89.5, -40.0, -20.0, 0.0, 47.0, 50.0, 88.0}) {
                        for (double fov : {5.0, 60.0, 110.0}) {
                            for (const auto& size : outputs) {
                                if (depth != 32 && size[0] != outputs[0][0])
                                    continue;  // the narrower depths keep the plain loop
                                const Raster plain = DrawView(*image, size[0], size[1], pan, tilt, fov,
                                                              {1, false, bilinear}, source.crop);
                                const DrawOptions fast{depth == 32 && size[0] == 97 ? many : 1, true, bilinear};
                                ASSERT_EQ(DrawView(*image, size[0], size[1], pan, tilt, fov, fast, source.crop).bytes,
                                          plain.bytes)
                                    << source.width << "x" << source.height << " crop " << source.crop.panRange
                                    << " at " << depth << " bits" << (bilinear ? " bilinear" : "") << ", "
                                    << size[0] << "x" << size[1] << " view " << pan << " " << tilt << " " << fov;
                            }
                        }
                    }
                }
            }
        }
    }
}

// A side of a stretch wholly off a crop's picture is painted black without
// being sampled; one that ends on the crop's last column or row must still
// be sampled. Views a column (or a row) apart walk the stretches' ends
// across each edge of the crop.
TEST(SphereFastPaths, StretchesAcrossACropsEdgesMatchThePlainLoop)
{
    // 3000 columns over 150 degrees and 700 rows over 70: 20 of either a degree.
    const auto image = MakeHashedImage(3000, 700, 32);
    const Crop crop{150, 50, -20};
    struct Sweep {
        const char* edge;
        double pan, tilt, panStep, tiltStep;
    };
    const Sweep sweeps[] = {
        {"right", 148.5, 0, 0.05, 0},  // the right sides cross the last column
        {"left", 1.5, 0, 0.05, 0},     // the left sides cross column 0 into the unpictured turn
        {"top", 75, 47.5, 0, 0.05},
        {"bottom", 75, -17.5, 0, -0.05},
    };
    for (const Sweep& s : sweeps) {
        for (int step = 0; step < 60; ++step) {
            const double pan = s.pan + step * s.panStep, tilt = s.tilt + step * s.tiltStep;
            for (bool bilinear : {false, true}) {
                const Raster plain = DrawView(*image, 160, 12, pan, tilt, 30, {1, false, bilinear}, crop);
                ASSERT_EQ(DrawView(*image, 160, 12, pan, tilt, 30, {1, true, bilinear}, crop).bytes, plain.bytes)
                    << s.edge << " edge, view " << pan << " " << tilt << (bilinear ? " bilinear" : "");
            }
        }
    }
}

// ---- Bilinear sampling --------------------------------------------------------

TEST(SphereBilinear, BlendsBetweenTheNeighboursOfTheNearestSampleAndKeepsUniformAreas)
{
    const uint32_t width = 1300;
    const uint32_t height = 650;
    const auto coordinates = MakeCoordinateImage(width, height);
    for (int depth : {16, 24, 32}) {
        SCOPED_TRACE(testing::Message() << depth << " bits");
        // Smooth ramps per channel, so that a blend lies between its corners.
        const uint32_t fieldMax = depth == 16 ? 31 : 255;
        // Folds each ramp into a zigzag, so it turns round at the field's maximum instead of
        // jumping from there to 0. With a maximum of 31, the value 40 becomes 62 - 40 = 22; with
        // 255, 300 becomes 510 - 300 = 210.
        auto channel = [&](uint32_t c, uint32_t r, int i) {
            const uint32_t v = i == 0 ? c / 3 : i == 1 ? r / 2 : (c + r) / 4;
            return v % (2 * fieldMax) > fieldMax ? 2 * fieldMax - v % (2 * fieldMax) : v % (2 * fieldMax);
        };
        // Three fields of five bits at depth 16, otherwise three bytes, with a fourth byte of 255
        // at depth 32.
        auto pack = [&](uint32_t c, uint32_t r) {
            return depth == 16 ? channel(c, r, 0) | channel(c, r, 1) << 5 | channel(c, r, 2) << 10
                               : channel(c, r, 0) | channel(c, r, 1) << 8 | channel(c, r, 2) << 16 |
                                     (depth == 32 ? 255u << 24 : 0u);
        };
        const auto ramps = test::MakeImage(width, height, depth, pack);
        // One colour throughout: at 24 and 32 bits the fields are 200, 250 and 510 - 275 = 235.
        const auto flat = test::MakeImage(width, height, depth, [&](uint32_t, uint32_t) { return pack(600, 500); });
        for (double tilt : {-50.0, 0.0, 30.0}) {
            // Drawn without blending, this gives the nearest sample for each output pixel, which
            // is the first corner of the blend checked below.
            const Raster where = DrawView(*coordinates, 45, 30, 10, tilt, 70);
            const Raster out = DrawView(*ramps, 45, 30, 10, tilt, 70, {1, true, true});
            const Raster uniform = DrawView(*flat, 45, 30, 10, tilt, 70, {1, true, true});
            for (int y = 0; y < 30; ++y) {
                for (int x = 0; x < 45; ++x) {
                    // Four equal corners must give back exactly that value. Weights that fall
                    // short of the whole, or a fraction lost in each product, would darken it. The
                    // whole pixel is compared, including the fourth byte at depth 32.
                    ASSERT_EQ(uniform.At(x, y), pack(600, 500)) << x << "," << y;
                    const Coordinate a = where.CoordinateAt(x, y);  // memory row
                    const uint32_t c = a.column;
                    const uint32_t r = a.row;
                    // The picture closes on itself sideways, so column 1299 blends with column 0.
                    // Upwards it ends: a higher latitude is a smaller memory row, and row 0 has
                    // itself as its upper neighbour.
                    const uint32_t next = c + 1 == width ? 0 : c + 1;
                    const uint32_t above = r == 0 ? 0 : r - 1;
                    const uint32_t got = out.At(x, y);
                    for (int i = 0; i < 3; ++i) {
                        const int bits = depth == 16 ? 5 : 8;
                        const uint32_t v = (got >> (i * bits)) & fieldMax;
                        // The blend weights are not known here, so each field is only required to
                        // lie between the smallest and largest of its four possible corners.
                        const uint32_t corners[] = {channel(c, r, i), channel(next, r, i), channel(c, above, i),
                                                    channel(next, above, i)};
                        ASSERT_GE(v, *std::min_element(corners, corners + 4)) << "channel " << i << " at " << x << "," << y;
                        ASSERT_LE(v, *std::max_element(corners, corners + 4)) << "channel " << i << " at " << x << "," << y;
                    }
                }
            }
        }
    }
}

TEST(SphereResolution, SixteenAndTwentyFourBitPicturesSampleLikeThirtyTwo)
{
    // The same hashed value at every depth, cut to what the depth holds; the
    // 32-bit coordinates say which source pixel each output pixel must show.
    const uint32_t width = 1501;
    const uint32_t height = 750;
    // Columns up to 1500 and rows up to 749 need 11 + 10 = 21 bits, more than a 16-bit pixel
    // holds. The position is therefore read from a 32-bit picture drawn with the same view, and
    // the hashed value is looked up there.
    const auto coordinates = MakeCoordinateImage(width, height);
    for (int depth : {16, 24}) {
        const auto image = MakeHashedImage(width, height, depth);
        for (double tilt : {-40.0, 0.0, 70.0}) {
            const Raster where = DrawView(*coordinates, 61, 40, 200, tilt, 80);
            const Raster out = DrawView(*image, 61, 40, 200, tilt, 80);
            for (int y = 0; y < 40; ++y) {
                for (int x = 0; x < 61; ++x) {
                    const Coordinate c = where.CoordinateAt(x, y);
                    // Offsets are in bytes: rows advance by the stride, columns by 2 or 3 bytes
                    // for 16 or 24 bits.
                    const uint8_t* expected = image->Pixels() + c.row * image->stride + c.column * (depth / 8);
                    ASSERT_EQ(out.At(x, y), test::LoadPixel(expected, depth))
                        << depth << " bits, tilt " << tilt << " at " << x << "," << y;
                }
            }
        }
    }
}

} // namespace
} // namespace vorlinde
