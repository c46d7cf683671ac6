// The sphere renderer's conversions: the picture cell a view pixel shows and
// the cell of a pan and tilt, against what Draw puts on the screen.
#include "render/SphereRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "render/RowMajorFixtures.h"

namespace vorlinde {
namespace {

using test::Coordinate;
using test::MakeCoordinateImage;
using test::Raster;

struct MappingCase {
    std::string what;
    uint32_t width, height;
    double pan, tilt, fov;
    int outWidth, outHeight;
    bool cropped = false;  // a crop of pan 0 .. 240 and tilt 50 .. -30
};

// Cells apart along a row, round the turn.
int64_t ColumnDistance(int64_t a, int64_t b, int64_t columns)
{
    const int64_t d = std::llabs(a - b) % columns;
    return std::min(d, columns - d);
}

TEST(SphereMapping, ScreenToSourceNamesTheDrawnCell)
{
    const MappingCase cases[] = {
        {"classic, level", 720, 360, 30, 0, 90, 160, 120},
        {"classic, across the seam", 720, 360, 359.5, 10, 70, 161, 121},
        {"classic, looking up", 1000, 500, 200, 55, 60, 120, 90},
        {"fine, level", 2048, 1024, 90, 0, 90, 160, 120},
        {"fine, across the seam", 4096, 2048, 0.2, -40, 50, 160, 120},
        {"fine, near the pole", 2048, 1024, 10, 75, 40, 100, 80},
        {"fine, crop", 1366, 456, 120, 10, 60, 160, 120, true},
    };
    for (const MappingCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto image = MakeCoordinateImage(c.width, c.height);
        CSphereRenderer renderer;
        renderer.Attach(image.get(), c.cropped ? 240 : 360, 32);
        if (c.cropped)
            renderer.SetCoverage(50, -30);
        renderer.SetOutputSize(c.outWidth, c.outHeight);
        renderer.SetParameter(CSphereRenderer::kParamThreads, 1);
        Raster out(c.outWidth, c.outHeight, 32);
        ASSERT_EQ(renderer.Draw(out.Data(), out.stride, c.pan, c.tilt, c.fov), kRenderOk);
        const int64_t turn = renderer.CurrentCoverage().sphereWidth;
        int exact = 0, far = 0, pixels = 0;
        for (int row = 0; row < c.outHeight; ++row) {
            for (int column = 0; column < c.outWidth; ++column) {
                int x = -1, y = -1;
                ASSERT_EQ(renderer.ScreenToSource(&x, &y, column, row), kRenderOk);
                const bool black = out.At(column, row) == 0 && c.cropped;
                // A crop's pixels off the picture name no cell.
                if (black || x < 0) {
                    EXPECT_TRUE(black && x < 0) << column << "," << row;
                    continue;
                }
                const Coordinate drawn = out.CoordinateAt(column, row);
                ++pixels;
                if (int64_t(drawn.column) == x && int64_t(drawn.row) == y)
                    ++exact;
                // The loops' fixed-point angles land a sample a cell away at most.
                if (ColumnDistance(drawn.column, x, turn) > 1 || std::abs(int(drawn.row) - y) > 1)
                    ++far;
            }
        }
        EXPECT_GT(pixels, c.outWidth * c.outHeight / 2);
        EXPECT_EQ(far, 0);
        // Pictures of up to 1024 columns take the loops' own integer steps;
        // wider ones the exact angles, a hair from the knots' straight walk.
        if (c.width <= 1024)
            EXPECT_EQ(exact, pixels);
        else
            EXPECT_GE(exact, pixels * 4 / 5) << exact << " of " << pixels;
    }
}

TEST(SphereMapping, TheCellOfAnglesIsDrawnAtTheCentreOfTheViewLookingAtThem)
{
    auto image = MakeCoordinateImage(2400, 1200);
    CSphereRenderer renderer;
    renderer.Attach(image.get(), 360, 32);
    renderer.SetOutputSize(64, 48);
    renderer.SetParameter(CSphereRenderer::kParamThreads, 1);
    for (double pan : {0.0, 0.1, 86.8, 200.25, 359.9, -10.0, 370.0}) {
        for (double tilt : {-60.0, -0.3, 0.0, 2.0, 45.0}) {
            SCOPED_TRACE(std::to_string(pan) + " " + std::to_string(tilt));
            double p = pan, t = tilt;
            int x = -1, y = -1;
            ASSERT_EQ(renderer.AnglesToSource(&x, &y, &p, &t), kRenderOk);
            EXPECT_GE(x, 0);
            EXPECT_LT(x, 2400);
            Raster out(64, 48, 32);
            ASSERT_EQ(renderer.Draw(out.Data(), out.stride, pan, tilt, 60), kRenderOk);
            const Coordinate centre = out.CoordinateAt(32, 24);
            EXPECT_LE(ColumnDistance(centre.column, x, 2400), 1);
            EXPECT_LE(std::abs(int(centre.row) - y), 1);

            // The angles of a cell come back to it.
            double backPan = 0, backTilt = 0;
            ASSERT_EQ(renderer.SourceToAngles(&backPan, &backTilt, x, y), kRenderOk);
            int x2 = -1, y2 = -1;
            renderer.AnglesToSource(&x2, &y2, &backPan, &backTilt);
            EXPECT_EQ(x2, x);
            EXPECT_EQ(y2, y);
        }
    }
    // The poles land on the first and last rows.
    for (double tilt : {90.0, -90.0, 1e9}) {
        double p = 0, t = tilt;
        int x = -1, y = -1;
        renderer.AnglesToSource(&x, &y, &p, &t);
        EXPECT_EQ(y, tilt > 0 ? 0 : 1199) << tilt;
    }
}

TEST(SphereMapping, WithoutAPictureOrAFrameNothingIsNamed)
{
    auto image = MakeCoordinateImage(720, 360);
    CSphereRenderer renderer;
    renderer.SetOutputSize(80, 60);
    int x = -3, y = -3;
    double pan = 10, tilt = 10;
    EXPECT_EQ(renderer.AnglesToSource(&x, &y, &pan, &tilt), kRenderOk);
    EXPECT_EQ(renderer.ScreenToSource(&x, &y, 40, 30), kRenderOk);
    EXPECT_EQ(renderer.SourceToAngles(&pan, &tilt, 5, 5), kRenderOk);
    EXPECT_EQ(x, -3);
    EXPECT_EQ(pan, 10);

    renderer.Attach(image.get(), 360, 32);
    // Attached but not drawn: no view to name a cell of.
    EXPECT_EQ(renderer.ScreenToSource(&x, &y, 40, 30), kRenderOk);
    EXPECT_EQ(x, -3);
    Raster out(80, 60, 32);
    renderer.Draw(out.Data(), out.stride, 0, 0, 90);
    EXPECT_EQ(renderer.ScreenToSource(&x, &y, 80, 30), kRenderBadArgument);
    EXPECT_EQ(renderer.ScreenToSource(&x, &y, 0, -1), kRenderBadArgument);
    EXPECT_EQ(renderer.ScreenToSource(nullptr, &y, 0, 0), kRenderBadArgument);
    EXPECT_EQ(renderer.AnglesToSource(&x, nullptr, &pan, &tilt), kRenderBadArgument);
    EXPECT_EQ(renderer.SourceToAngles(&pan, nullptr, 0, 0), kRenderBadArgument);
    // Angles that are not numbers name nothing.
    double nan = std::nan("");
    EXPECT_EQ(renderer.AnglesToSource(&x, &y, &nan, &tilt), kRenderOk);
    EXPECT_EQ(x, -3);
    EXPECT_EQ(renderer.ScreenToSource(&x, &y, 0, 59), kRenderOk);
    EXPECT_NE(x, -3);
}

} // namespace
} // namespace vorlinde
