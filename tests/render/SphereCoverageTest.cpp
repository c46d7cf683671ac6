#include "render/SphereRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "render/RowMajorFixtures.h"

namespace vorlinde {
namespace {

using test::Coordinate;
using test::MakeCoordinateImage;
using test::MakeImage;
using test::Raster;

// The window of `full` from column 0 and memory row `top`, `width` x `height`,
// pixels copied as they are.
std::unique_ptr<CMemoryImage> Crop(const CMemoryImage& full, uint32_t width, uint32_t top, uint32_t height)
{
    const int depth = int(full.depth);
    return MakeImage(width, height, depth, [&](uint32_t c, uint32_t r) {
        return test::LoadPixel(full.Pixels() + (top + r) * full.stride + c * (depth / 8), depth);
    });
}

struct View {
    double pan, tilt, fov;
};

Raster Draw(CSphereRenderer& renderer, int width, int height, int depth, const View& v)
{
    renderer.SetOutputSize(width, height);
    renderer.SetParameter(CSphereRenderer::kParamThreads, 1);
    Raster out(width, height, depth);
    EXPECT_EQ(renderer.Draw(out.Data(), out.stride, v.pan, v.tilt, v.fov), kRenderOk);
    return out;
}

// A crop of the left half of the turn (pan 0..180) and the quarter of the
// height from tilt 45 down to 0, drawn next to the whole picture it was cut
// from: where the whole picture's view shows a pixel of the crop, the crop's
// view shows the same pixel; everywhere else it is black.
struct EmbedCase {
    uint32_t width, height;
    int depth;
};

TEST(SphereCoverage, ACropDrawsWhatTheWholePictureDrawsOnItAndBlackElsewhere)
{
    const EmbedCase cases[] = {
        {256, 128, 16},   // classic arithmetic
        {512, 256, 24},
        {2048, 1024, 24}, // fine arithmetic
        {2048, 1024, 32},
    };
    const View views[] = {
        {90, 22.5, 60},   // inside
        {10, 40, 90},     // left and top edges
        {175, 0, 100},    // right and bottom edges, the seam beyond
        {300, 60, 80},    // off the picture entirely
        {90, 89, 60},     // over the pole
        {-20, -30, 70},   // below, across pan 0
    };
    for (const EmbedCase& c : cases) {
        const auto full = MakeCoordinateImage(c.width, c.height, c.depth);
        const uint32_t top = c.height / 4, rows = c.height / 4, columns = c.width / 2;
        const auto crop = Crop(*full, columns, top, rows);
        CSphereRenderer whole, cropped;
        whole.Attach(full.get(), 360, c.depth);
        cropped.Attach(crop.get(), 180, c.depth);
        cropped.SetCoverage(45, 0);
        for (const View& v : views) {
            const Raster expected = Draw(whole, 160, 100, c.depth, v);
            const Raster got = Draw(cropped, 160, 100, c.depth, v);
            int on = 0, off = 0, wrong = 0;
            for (int y = 0; y < got.height; ++y) {
                for (int x = 0; x < got.width; ++x) {
                    const Coordinate at = expected.CoordinateAt(x, y);
                    const bool inside = at.column < columns && at.row >= top && at.row < top + rows;
                    (inside ? on : off) += 1;
                    wrong += got.At(x, y) != (inside ? expected.At(x, y) : 0u);
                }
            }
            EXPECT_EQ(wrong, 0) << c.width << "x" << c.height << "@" << c.depth << " view " << v.pan << "," << v.tilt
                                << "," << v.fov << " (" << on << " on the picture, " << off << " off)";
        }
    }
}

TEST(SphereCoverage, WideKernelsAndThreadsDrawCropsAsThePlainLoop)
{
    const auto crop = MakeCoordinateImage(3000, 700, 32);
    const View views[] = {{10, 40, 90}, {140, 0, 100}, {200, 20, 60}, {90, 85, 70}};
    for (const bool bilinear : {false, true}) {
        for (const View& v : views) {
            CSphereRenderer plain, fast;
            for (CSphereRenderer* r : {&plain, &fast}) {
                r->Attach(crop.get(), 150, 32);
                r->SetCoverage(50, -20);
                r->SetParameter(CSphereRenderer::kParamBilinear, bilinear ? 1 : 0);
            }
            plain.SetParameter(CSphereRenderer::kParamWide, 0);
            const Raster expected = Draw(plain, 333, 201, 32, v);
            fast.SetOutputSize(333, 201);
            fast.SetParameter(CSphereRenderer::kParamThreads, 4);
            Raster got(333, 201, 32);
            ASSERT_EQ(fast.Draw(got.Data(), got.stride, v.pan, v.tilt, v.fov), kRenderOk);
            EXPECT_EQ(got.bytes, expected.bytes) << v.pan << "," << v.tilt << (bilinear ? " bilinear" : "");
        }
    }
}

TEST(SphereCoverage, SmoothedCropsNeverBlendInPixelsFromBeyondTheirEdges)
{
    // A uniform crop keeps its value under the blend, so any other value than
    // it or black would come from beyond the picture.
    constexpr uint32_t kGrey = 0xFF808080u;
    const auto crop = MakeImage(1024, 256, 32, [](uint32_t, uint32_t) { return kGrey; });
    CSphereRenderer renderer;
    renderer.Attach(crop.get(), 180, 32);
    renderer.SetCoverage(45, 0);
    renderer.SetParameter(CSphereRenderer::kParamBilinear, 1);
    for (const View& v : {View{10, 40, 90}, View{175, 5, 100}, View{90, 22, 100}}) {
        const Raster out = Draw(renderer, 120, 80, 32, v);
        int grey = 0, black = 0;
        for (int y = 0; y < out.height; ++y) {
            for (int x = 0; x < out.width; ++x) {
                grey += out.At(x, y) == kGrey;
                black += out.At(x, y) == 0;
            }
        }
        EXPECT_EQ(grey + black, out.width * out.height) << v.pan << "," << v.tilt;
        EXPECT_GT(grey, 0);
    }
}

// Counts the view's black pixels in a band of rows or columns.
int BlackIn(const Raster& r, int x0, int x1, int y0, int y1)
{
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += r.At(x, y) == 0;
    return n;
}

struct LimitCase {
    double panRange, top, bottom;
    int width, height;
    double fov;
};

TEST(SphereCoverage, TheLimitsStopTheViewAtThePicturesEdges)
{
    // The crop's pixels are never black, so black in the view means off the picture.
    const LimitCase cases[] = {
        {180, 45, 0, 200, 100, 40},
        {180, 45, 0, 160, 120, 30},
        {120, 10, -50, 200, 100, 60},
        {360, 30, -30, 200, 150, 50},  // a band round the whole turn: no pan ends
    };
    for (const LimitCase& c : cases) {
        const uint32_t w = uint32_t(2048 * c.panRange / 360), h = uint32_t(1024 * (c.top - c.bottom) / 180);
        const auto crop = MakeImage(w, h, 32, [](uint32_t x, uint32_t y) { return 0xFF000000u | (x + 1) | y << 12; });
        CSphereRenderer r;
        r.Attach(crop.get(), c.panRange, 32);
        r.SetCoverage(c.top, c.bottom);
        r.SetOutputSize(c.width, c.height);
        double low = 0, high = 0, margin = -1, maxFov = 0, limit = 0;
        ASSERT_EQ(r.TiltRangeForFov(c.fov, &low, &high), kRenderOk);
        ASSERT_EQ(r.GetPanMargin(&margin), kRenderOk);
        ASSERT_EQ(r.GetMaxFov(&maxFov), kRenderOk);
        ASSERT_EQ(r.SetFov(&limit, c.fov), kRenderOk);
        const std::string what = std::to_string(c.panRange) + " " + std::to_string(c.top) + ".." + std::to_string(c.bottom);
        EXPECT_NEAR(limit, (high - low) / 2, 1e-9) << what;
        EXPECT_LT(low, high) << what;
        EXPECT_LT(maxFov, 100) << what;
        EXPECT_GE(maxFov, c.fov) << what;
        const double middle = c.panRange / 2;
        const int wd = c.width, ht = c.height;
        // At each limit the whole view is on the picture; two degrees on, its edge leaves it.
        EXPECT_EQ(BlackIn(Draw(r, wd, ht, 32, {middle, high, c.fov}), 0, wd, 0, ht), 0) << what;
        EXPECT_GT(BlackIn(Draw(r, wd, ht, 32, {middle, high + 2, c.fov}), 0, wd, 0, 2), 0) << what;
        EXPECT_EQ(BlackIn(Draw(r, wd, ht, 32, {middle, low, c.fov}), 0, wd, 0, ht), 0) << what;
        EXPECT_GT(BlackIn(Draw(r, wd, ht, 32, {middle, low - 2, c.fov}), 0, wd, ht - 2, ht), 0) << what;
        if (c.panRange < 360) {
            EXPECT_GT(margin, c.fov / 2) << what;
            for (const double tilt : {low, high}) {
                EXPECT_EQ(BlackIn(Draw(r, wd, ht, 32, {margin, tilt, c.fov}), 0, wd, 0, ht), 0) << what;
                EXPECT_EQ(BlackIn(Draw(r, wd, ht, 32, {c.panRange - margin, tilt, c.fov}), 0, wd, 0, ht), 0) << what;
            }
            // The margin is that of the steeper limit, where the view spans the most pan.
            const double steep = std::fabs(low) > std::fabs(high) ? low : high;
            EXPECT_GT(BlackIn(Draw(r, wd, ht, 32, {margin - 2, steep, c.fov}), 0, 2, 0, ht), 0) << what;
            EXPECT_GT(BlackIn(Draw(r, wd, ht, 32, {c.panRange - margin + 2, steep, c.fov}), wd - 2, wd, 0, ht), 0) << what;
        } else {
            EXPECT_EQ(margin, 0) << what;
        }
        // At the largest field the view still fits between the edges.
        double lowAtMax = 0, highAtMax = 0;
        r.TiltRangeForFov(maxFov, &lowAtMax, &highAtMax);
        EXPECT_LE(lowAtMax, highAtMax + 1e-6) << what;
        EXPECT_EQ(BlackIn(Draw(r, wd, ht, 32, {middle, (lowAtMax + highAtMax) / 2, maxFov}), 0, wd, 0, ht), 0) << what;
    }
}

TEST(SphereCoverage, WholeSpheresAndOpenPolesKeepTheSpheresOwnLimits)
{
    const auto image = MakeCoordinateImage(512, 256);
    struct Case {
        double panRange, top, bottom;
        bool covered;
        double low, high, maxFov;
    };
    const Case cases[] = {
        {360, 90, -90, false, -90, 90, 100},
        {360, 90, -90, true, -90, 90, 100},
        {180, 90, -90, false, -90, 90, 100},  // a pan range alone does not crop
    };
    for (const Case& c : cases) {
        CSphereRenderer r;
        r.Attach(image.get(), c.panRange, 32);
        if (c.covered)
            r.SetCoverage(c.top, c.bottom);
        r.SetOutputSize(200, 100);
        double low = 0, high = 0, maxFov = 0, margin = -1, limit = 0;
        r.TiltRangeForFov(60, &low, &high);
        r.GetMaxFov(&maxFov);
        r.GetPanMargin(&margin);
        r.SetFov(&limit, 60);
        EXPECT_EQ(low, c.low);
        EXPECT_EQ(high, c.high);
        EXPECT_EQ(maxFov, c.maxFov);
        EXPECT_EQ(margin, 0);
        EXPECT_EQ(limit, 90);
    }
    // A picture missing only its bottom still tilts up to the pole.
    CSphereRenderer open;
    open.Attach(image.get(), 360, 32);
    open.SetCoverage(90, -40);
    open.SetOutputSize(200, 100);
    double low = 0, high = 0;
    open.TiltRangeForFov(60, &low, &high);
    EXPECT_EQ(high, 90);
    EXPECT_GT(low, -40);
}

} // namespace
} // namespace vorlinde
