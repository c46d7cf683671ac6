/*
 * Checks CSphereRenderer from its fixed-point arc tangent and tables up to whole drawn views. The
 * drawing tests use pictures whose pixels encode their own column and row, so an output pixel read
 * back with CoordinateAt names the source pixel that was sampled. DrawSphere runs attach, output
 * size, thread count and draw on a new renderer at each call, so no state passes between the views
 * being compared. The status and hostile-view tests drive a renderer directly, because they need
 * half-configured or reused ones.
 */
#include "render/SphereRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "render/RowMajorFixtures.h"
#include "render/SphereReference.h"

namespace vorlinde {
namespace {

using test::Coordinate;
using test::MakeCoordinateImage;
using test::Raster;

// Draws one view of `image` into a fresh raster preset to the marker.
Raster DrawSphere(const CMemoryImage& image, int outWidth, int outHeight, double pan, double tilt, double fov,
                  int threads = 1, int* status = nullptr)
{
    // The renderer gets a raw pointer and dies with this call, so `image` need only outlive the
    // call. The depth passed on is the picture's own, since Draw answers kRenderNotReady when the
    // two differ.
    CSphereRenderer renderer;
    renderer.Attach(&image, 360, static_cast<int>(image.depth));
    renderer.SetOutputSize(outWidth, outHeight);
    renderer.SetParameter(CSphereRenderer::kParamThreads, threads);
    Raster out(outWidth, outHeight, static_cast<int>(image.depth));
    const int result = renderer.Draw(out.Data(), out.stride, pan, tilt, fov);
    if (status != nullptr) {
        *status = result;
    }
    return out;
}

// ---- Fixed-point arc tangent -------------------------------------------------

struct AtanCase {
    int32_t a;
    int32_t b;
    int32_t expected;
};

// The result is atan2(a, b) in units of 2^-20 radian. The expected values follow a table lookup at
// index trunc(4096 x |a| / (|a| + |b|)), where entry i holds atan(i / (4096 - i)), and then a move
// into the right quadrant. For a = 1, b = 2 the index is 1365 and the angle atan(1365 / 2731) =
// 0.4635, which times 2^20 is cut to 486016.
TEST(SphereFixAtan2, CaseTable)
{
    // Both constants drop their fraction: pi / 2 x 2^20 is 1647099.3 and pi x 2^20 is 3294198.6.
    constexpr int32_t halfPi = 1647099;
    constexpr int32_t pi = 3294198;
    constexpr int32_t quarter = 823549;  // trunc(atan(1) x 2^20), table entry 2048
    // The last rows probe the ends of the range, where |INT32_MIN| = 2^31 no longer fits an
    // int32_t. For a = INT32_MIN, b = INT32_MAX the index is 2^43 / (2^32 - 1), just above 2048,
    // so entry 2048 answers. With the two swapped the quotient falls just below 2048 and entry
    // 2047 answers.
    const AtanCase cases[] = {
        {7, 0, halfPi},                  // b = 0, a > 0
        {0, 0, -halfPi},                 // b = 0, a = 0 counts as below
        {-7, 0, -halfPi},                // b = 0, a < 0
        {0, 5, 0},                       // b > 0, a = 0: minus entry 0
        {5, 5, quarter},                 // b > 0, a > 0
        {-5, 5, -quarter},               // b > 0, a < 0
        {-5, -5, quarter - pi},          // b < 0, a < 0
        {5, -5, pi - quarter},           // b < 0, a > 0
        {0, -5, pi},                     // b < 0, a = 0
        {1, 1000000, 0},                 // ratio below one table step
        {1000000, 1, 1646843},           // last table entry, atan(4095)
        {1, 2, 486016},                  // entry 4096 / 3 = 1365
        {1 << 30, 1 << 30, quarter},     // beyond 2^19 the shifted value needs 64 bits
        {INT32_MIN, INT32_MAX, -quarter},
        {INT32_MAX, INT32_MIN, pi - 823037},  // entry 2047: the divisor is one larger than twice a
        {INT32_MIN, INT32_MIN, quarter - pi},
    };
    for (const AtanCase& c : cases) {
        EXPECT_EQ(CSphereRenderer::FixAtan2(c.a, c.b), c.expected) << "a=" << c.a << " b=" << c.b;
    }
}

TEST(SphereFixAtan2, FollowsAtan2WithinOneTableStep)
{
    // The table's steepest step is 1/2048 radian (at 45 degrees): 512 units.
    const int32_t values[] = {INT32_MIN + 1, -1000000, -65536, -40000, -1000, -37, -2, -1, 0, 1, 3, 100,
                              999, 65535, 65536, 123456, 1000000, INT32_MAX};
    for (int32_t a : values) {
        for (int32_t b : values) {
            // The pair (0, 0) has no common answer: the case table fixes it at -pi / 2 here, while
            // std::atan2 gives 0.
            if (a == 0 && b == 0) {
                continue;
            }
            const double expected = std::atan2(static_cast<double>(a), static_cast<double>(b)) * 1048576.0;
            // One unit more than the 512 of a table step leaves room for the fraction the entries
            // drop.
            EXPECT_NEAR(CSphereRenderer::FixAtan2(a, b), expected, 513.0) << "a=" << a << " b=" << b;
        }
    }
}

// The static tables are read after two renderers exist, so the landmarks must also hold after a
// second construction. Square root entry i is trunc(256 x sqrt(1 + (i / 2048)^2)): entry 2047 is
// 361.95 cut to 361, entry 2048 is 362.04 cut to 362. is_sorted accepts equal neighbours, which
// this table needs, as indexes 0 to 2048 share the values 256 to 362.
TEST(SphereTables, LandmarksAndShape)
{
    CSphereRenderer one;
    CSphereRenderer two;
    const int32_t* atanTable = CSphereRenderer::AtanTable();
    const int32_t* sqrtTable = CSphereRenderer::SqrtTable();
    EXPECT_EQ(atanTable[0], 0);
    EXPECT_EQ(atanTable[2048], 823549);
    EXPECT_EQ(atanTable[4095], 1646843);
    EXPECT_TRUE(std::is_sorted(atanTable, atanTable + CSphereRenderer::kAtanEntries));
    EXPECT_EQ(sqrtTable[0], 256);
    EXPECT_EQ(sqrtTable[1024], 286);  // sqrt(1.25) x 256
    EXPECT_EQ(sqrtTable[2047], 361);
    EXPECT_EQ(sqrtTable[2048], 362);
    EXPECT_TRUE(std::is_sorted(sqrtTable, sqrtTable + CSphereRenderer::kSqrtEntries));
}

// ---- Geometry landmarks ------------------------------------------------------

struct CentreCase {
    uint32_t width;
    uint32_t height;
    int outWidth;
    int outHeight;
    double pan;
};

// At tilt 0 the rays of the centre column have no sideways part and those of the middle row no
// upward part, so both can be checked exactly, without a tolerance. A 720-column picture at pan
// 123.4 gives 246.8, cut to column 246.
TEST(SphereDraw, TiltZeroCentreColumnAndMiddleRow)
{
    const CentreCase cases[] = {
        {720, 360, 64, 48, 0},      {720, 360, 64, 48, 90},    {720, 360, 65, 49, 123.4},
        {1001, 500, 40, 63, 359},   {1001, 501, 33, 32, 17.7}, {8000, 8, 16, 16, 200.5},
        {40000, 4, 8, 8, 300},  // 16.16 pan columns beyond 32 bits
        {65535, 2, 4, 3, 359.99},
    };
    for (const CentreCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " in " << c.outWidth << "x" << c.outHeight
                                        << " pan " << c.pan);
        const auto image = MakeCoordinateImage(c.width, c.height);
        const Raster out = DrawSphere(*image, c.outWidth, c.outHeight, c.pan, 0, 60);
        const uint32_t panColumn = static_cast<uint32_t>(std::trunc(c.width * c.pan / 360));
        for (int row = 0; row < c.outHeight; ++row) {
            EXPECT_EQ(out.CoordinateAt(c.outWidth / 2, row).column, panColumn) << "output row " << row;
        }
        for (int column = 0; column < c.outWidth; ++column) {
            // Latitude 0 is row H / 2 counted up from the bottom, while memory rows count down
            // from the top: 360 rows give 360 - 1 - 180 = 179, and 501 rows give 501 - 1 - 250 =
            // 250.
            EXPECT_EQ(out.CoordinateAt(column, c.outHeight / 2).row, c.height - 1 - c.height / 2)
                << "output column " << column;
        }
    }
}

// Pan 360 scales to column W, one past the last, and has to wrap to column 0. The widths lie on
// both sides of 1024 columns, where the angle arithmetic changes.
TEST(SphereDraw, PanOfAFullTurnDrawsAsPanZero)
{
    const uint32_t widths[] = {360, 720, 1000, 1001, 4097, 8000};
    for (uint32_t width : widths) {
        const auto image = MakeCoordinateImage(width, width / 2);
        for (double tilt : {-60.0, 0.0, 35.0}) {
            for (double fov : {5.0, 100.0}) {
                EXPECT_EQ(DrawSphere(*image, 50, 31, 360, tilt, fov).bytes,
                          DrawSphere(*image, 50, 31, 0, tilt, fov).bytes)
                    << "width " << width << " tilt " << tilt << " fov " << fov;
            }
        }
    }
}

TEST(SphereDraw, LooksStraightUpAndDownAtThePoles)
{
    const auto image = MakeCoordinateImage(360, 180);
    const Raster up = DrawSphere(*image, 32, 24, 0, 90, 40);
    const Raster down = DrawSphere(*image, 32, 24, 0, -90, 40);
    // The centre pixel looks at a pole: the top memory row, or the bottom one.
    EXPECT_LE(up.CoordinateAt(16, 12).row, 1u);
    // Rows run from 0 to 179 here, so each pole is allowed one row of rounding.
    EXPECT_GE(down.CoordinateAt(16, 12).row, 178u);
}

// ---- The columns the mirrored halves leave out ------------------------------

TEST(SphereDraw, EveryOutputPixelIsWrittenAndEdgeColumnsRepeatTheirNeighbour)
{
    // Rays exist for columns 1 to 2 x (width / 2) - 1. Width 65 has them in 1 to 63, so column 0
    // copies column 1 and column 64 copies column 63; width 64 also ends at 63 and has just column
    // 0 left over. Width 1 has neither a ray nor a neighbour, so there the test checks only that
    // the pixel is written.
    const auto image = MakeCoordinateImage(720, 360);
    const int widths[] = {1, 2, 3, 4, 64, 65};
    for (int width : widths) {
        for (int height : {1, 2, 7}) {
            SCOPED_TRACE(testing::Message() << width << "x" << height);
            const Raster out = DrawSphere(*image, width, height, 10, 20, 70);
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    EXPECT_FALSE(out.Untouched(x, y)) << x << "," << y;
                }
                if (width >= 2) {
                    EXPECT_EQ(out.At(0, y), out.At(1, y));
                }
                if (width >= 3 && width % 2 == 1) {
                    EXPECT_EQ(out.At(width - 1, y), out.At(width - 2, y));
                }
            }
        }
    }
}

// ---- Threads -----------------------------------------------------------------

TEST(SphereDraw, SplittingRowsOverThreadsChangesNoPixel)
{
    const auto image = MakeCoordinateImage(2000, 1000);
    // hardware_concurrency may return 0 when the count is unknown; the maximum keeps this a real
    // split.
    const int many = static_cast<int>(std::max(2u, std::thread::hardware_concurrency()));
    for (double tilt : {-75.0, 0.0, 42.5}) {
        const Raster single = DrawSphere(*image, 641, 479, 123.25, tilt, 90, 1);
        // A count of 0 asks for all cores. The 479 rows divide evenly by neither 2 nor 3, so the
        // shares differ in size, and a row lost or shifted where they meet would change the bytes.
        for (int threads : {0, 2, 3, many}) {
            EXPECT_EQ(DrawSphere(*image, 641, 479, 123.25, tilt, 90, threads).bytes, single.bytes)
                << "threads " << threads << " tilt " << tilt;
        }
    }
}

TEST(SphereParameters, ThreadCountIsOursEverythingElseIsAccepted)
{
    CSphereRenderer renderer;
    int value = -1;
    EXPECT_EQ(renderer.GetParameter(CSphereRenderer::kParamThreads, &value), kRenderOk);
    EXPECT_EQ(value, 0);  // all cores by default
    EXPECT_EQ(renderer.SetParameter(CSphereRenderer::kParamThreads, 3), kRenderOk);
    // A refused count leaves the stored one alone, so 3 is still read back below.
    EXPECT_EQ(renderer.SetParameter(CSphereRenderer::kParamThreads, -2), kRenderBadArgument);
    EXPECT_EQ(renderer.GetParameter(CSphereRenderer::kParamThreads, &value), kRenderOk);
    EXPECT_EQ(value, 3);
    EXPECT_EQ(renderer.GetParameter(CSphereRenderer::kParamThreads, nullptr), kRenderBadArgument);

    for (int id : {0, 2000, 3000, -5}) {
        EXPECT_EQ(renderer.SetParameter(id, 12345), kRenderOk) << id;
        // Other ids answer kRenderOk to both calls, yet the 12345 just set is not handed back. The
        // value is preset afresh for each id so that a write by GetParameter would show.
        value = -7;
        EXPECT_EQ(renderer.GetParameter(id, &value), kRenderOk) << id;
        EXPECT_EQ(value, -7) << "no output for " << id;
    }
}

// ---- Against an independent floating-point reference ------------------------

TEST(SphereDraw, AgreesWithFloatingPointReferenceWithinOnePixel)
{
    struct Size {
        int w;
        int h;
    };
    const Size sizes[] = {{48, 36}, {49, 37}, {31, 50}};
    // Longitude and latitude come in steps of 1/256 radian, so one pixel holds
    // while a radian spans at most about 115 source pixels.
    const uint32_t sourceSizes[][2] = {{360, 180}, {361, 181}, {720, 360}};
    // WithinOnePixel adds to both counters through references, so they sum over all the views
    // drawn below.
    int compared = 0;
    int nearPole = 0;
    for (const auto& source : sourceSizes) {
        const uint32_t width = source[0];
        const uint32_t height = source[1];
        const auto image = MakeCoordinateImage(width, height);
        for (double pan : {0.0, 37.3, 180.0, 359.9}) {
            for (double tilt : {-80.0, -45.0, 0.0, 20.0, 80.0}) {
                for (double fov : {5.0, 30.0, 60.0, 100.0}) {
                    for (const Size& size : sizes) {
                        const Raster out = DrawSphere(*image, size.w, size.h, pan, tilt, fov);
                        // Within about a degree of a pole the longitude is noise.
                        ASSERT_TRUE(test::WithinOnePixel(out, width, height, pan, tilt, fov, 0.02, compared, nearPole))
                            << "view pan " << pan << " tilt " << tilt << " fov " << fov;
                    }
                }
            }
        }
    }
    // Keeps the test from passing with little compared. The three output sizes have 47 x 36, 47 x
    // 37 and 29 x 50 rays, 4881 in all, and are drawn for 240 combinations of source and view,
    // about 1.17 million pixels. Of these, few may be skipped as too near a pole.
    EXPECT_GT(compared, 100000);
    EXPECT_LT(nearPole, compared / 500);
}

// ---- Depths ------------------------------------------------------------------

TEST(SphereDraw, SixteenAndTwentyFourBitPicturesSampleLikeThirtyTwo)
{
    // Coordinates fit all three encodings in a 240 x 120 picture.
    const auto reference = MakeCoordinateImage(240, 120, 32);
    const Raster expected = DrawSphere(*reference, 41, 30, 77, -30, 75);
    for (int depth : {16, 24}) {
        const auto image = MakeCoordinateImage(240, 120, depth);
        const Raster out = DrawSphere(*image, 41, 30, 77, -30, 75);
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < 41; ++x) {
                // The raw pixels differ between depths, so the decoded coordinates are compared
                // instead.
                ASSERT_EQ(out.CoordinateAt(x, y), expected.CoordinateAt(x, y)) << depth << " bits at " << x << "," << y;
            }
        }
    }
}

// ---- Statuses and hostile views ----------------------------------------------

TEST(SphereDraw, StatusesWithoutAUsablePictureOrOutput)
{
    // Each unusable picture spoils one property of a good one, so a status points to one check.
    // Attach accepts them all, as asserted below; it is Draw that examines the picture.
    const auto good = MakeCoordinateImage(64, 32);
    auto empty = MakeCoordinateImage(64, 32);
    empty->height = 0;
    auto narrow = MakeCoordinateImage(64, 32);
    narrow->width = 0;
    auto freed = MakeCoordinateImage(64, 32);
    freed->pixels.reset();
    auto padded = MakeCoordinateImage(64, 32);
    padded->stride = 64 * 4 - 1;  // shorter than a row: refused

    struct Case {
        const char* what;
        const CMemoryImage* image;
        int attachDepth;
        int outWidth;
        int outHeight;
        bool buffer;
        int expected;
    };
    // A missing picture, or a depth below 16, answers kRenderOk although nothing is drawn, so that
    // status alone does not prove that pixels were written. A null image in this table means that
    // Attach is not called.
    const Case cases[] = {
        {"ready", good.get(), 32, 16, 8, true, kRenderOk},
        {"depth 8 draws nothing", good.get(), 8, 16, 8, true, kRenderOk},
        {"depth 15 draws nothing", good.get(), 15, 16, 8, true, kRenderOk},
        {"never attached: no depth, nothing drawn", nullptr, 32, 16, 8, true, kRenderOk},
        {"height 0", empty.get(), 32, 16, 8, true, kRenderNotReady},
        {"width 0", narrow.get(), 32, 16, 8, true, kRenderNotReady},
        {"pixels freed", freed.get(), 32, 16, 8, true, kRenderNotReady},
        {"picture depth differs", good.get(), 16, 16, 8, true, kRenderNotReady},
        {"rows shorter than the width", padded.get(), 32, 16, 8, true, kRenderNotReady},
        {"no output width", good.get(), 32, 0, 8, true, kRenderNotReady},
        {"no output height", good.get(), 32, 16, 0, true, kRenderNotReady},
        {"no buffer", good.get(), 32, 16, 8, false, kRenderBadArgument},
    };
    for (const Case& c : cases) {
        CSphereRenderer renderer;
        if (c.image != nullptr) {
            ASSERT_EQ(renderer.Attach(c.image, 360, c.attachDepth), kRenderOk);
        }
        renderer.SetOutputSize(c.outWidth, c.outHeight);
        Raster out(16, 8, 32);
        const Raster before = out;
        EXPECT_EQ(renderer.Draw(c.buffer ? out.Data() : nullptr, out.stride, 10, 5, 60), c.expected) << c.what;
        if (c.expected != kRenderOk || c.attachDepth != 32) {
            EXPECT_EQ(out.bytes, before.bytes) << c.what << ": nothing may be drawn";
        }
        // The view is read back for refused draws too: Pan and Fov report what was last asked for,
        // not what was last drawn.
        EXPECT_EQ(renderer.Pan(), 10) << c.what << ": the view is stored first";
        EXPECT_EQ(renderer.Fov(), 60) << c.what;
    }
}

TEST(SphereDraw, HostileViewsStayInsideThePicture)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    const double pans[] = {-1e12, -720, -0.0001, 719.9, 1e12, inf, nan};
    const double tilts[] = {-1000, -90, 90, 1e9, -inf, nan};
    // By the reference model's tan(fov x pi / 360), fields of 180 and 540 give enormous ray steps,
    // 0 and 360 give steps near zero, and -30 gives negative ones. Each must still end in a column
    // and row of the source.
    const double fovs[] = {0, -30, 179.9999, 180, 360, 540, 1e9, nan};
    // One column or one row makes the W - 1 or H - 1 of the angle scale zero; outputs of one pixel
    // likewise have a half size of zero.
    const uint32_t sources[][2] = {{1, 1}, {2, 1}, {1, 3}, {7, 5}};
    const int outputs[][2] = {{1, 1}, {2, 1}, {1, 2}, {3, 5}, {9, 4}};
    for (const auto& source : sources) {
        const auto image = MakeCoordinateImage(source[0], source[1]);
        for (const auto& output : outputs) {
            // One renderer takes the whole run of views for a size pair, so an infinity or NaN
            // from one view must not spoil the next.
            CSphereRenderer renderer;
            renderer.Attach(image.get(), 360, 32);
            renderer.SetOutputSize(output[0], output[1]);
            for (double pan : pans) {
                for (double tilt : tilts) {
                    for (double fov : fovs) {
                        Raster out(output[0], output[1], 32);
                        ASSERT_EQ(renderer.Draw(out.Data(), out.stride, pan, tilt, fov), kRenderOk);
                        for (int y = 0; y < output[1]; ++y) {
                            for (int x = 0; x < output[0]; ++x) {
                                const Coordinate c = out.CoordinateAt(x, y);
                                ASSERT_LT(c.column, source[0]) << pan << " " << tilt << " " << fov;
                                ASSERT_LT(c.row, source[1]) << pan << " " << tilt << " " << fov;
                            }
                        }
                    }
                }
            }
        }
    }
}

TEST(SphereOutputSize, NegativeOrHugeSizesAreRefused)
{
    CSphereRenderer renderer;
    EXPECT_EQ(renderer.SetOutputSize(640, 480), kRenderOk);
    // A size is accepted or refused as a pair: 640 by 1000001 has a usable width, yet 640 x 480
    // stays in force. Zero is accepted here and makes Draw answer kRenderNotReady.
    EXPECT_EQ(renderer.SetOutputSize(-1, 480), kRenderBadArgument);
    EXPECT_EQ(renderer.SetOutputSize(640, 1000001), kRenderBadArgument);
    EXPECT_EQ(renderer.OutputWidth(), 640);
    EXPECT_EQ(renderer.OutputHeight(), 480);
    EXPECT_EQ(renderer.SetOutputSize(0, 0), kRenderOk);
}

// ---- The interface's fixed answers ------------------------------------------

TEST(SphereInterface, FixedAnswers)
{
    CSphereRenderer renderer;
    CViewRenderer& view = renderer;
    double value = -1;
    EXPECT_EQ(view.GetId(), 0);
    EXPECT_EQ(view.GetVerticalFov(), 180);
    EXPECT_EQ(view.GetMaxVerticalFov(), 180);

    test::ExpectFixedAnswers(view, {90, 90, 100, 5, 100, 0, 360});
    // The pan range is changed after ExpectFixedAnswers, so that call sees the renderer as
    // constructed.
    EXPECT_EQ(view.SetPanRange(180), kRenderOk);
    EXPECT_EQ(view.GetPanRange(&value), kRenderOk);
    EXPECT_EQ(value, 180);

    test::ExpectConversionsWriteNothing(view);
}

TEST(SphereInterface, AttachRefusesNoPicture)
{
    CSphereRenderer renderer;
    // Null is refused at once, unlike pictures of zero size or with freed pixels, which are
    // reported when drawn.
    EXPECT_EQ(renderer.Attach(nullptr, 360, 32), kRenderBadArgument);
}

} // namespace
} // namespace vorlinde
