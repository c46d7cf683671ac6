// Which source pixel does each screen pixel show? Renders a panorama whose pixels
// name their own coordinates and compares every screen pixel with two independent
// double-precision references: a pinhole ray caster (exact for the straight column
// walk at tilt 0, and on the first row at any tilt) and the edge-and-straight-line
// geometry of the walk itself (at every tilt).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "render/CylinderGeometryReference.h"
#include "render/CylinderRenderer.h"
#include "render/RenderStatus.h"

namespace vorlinde {
namespace {

using reference::CoordinatePanorama;
using reference::DecodeShownPixel;
using reference::EdgeWalkReference;
using reference::HeightBoundFov;
using reference::MakeCoordinatePanorama;
using reference::RayCast;
using reference::ShownPixel;
using reference::SourcePoint;
using reference::ViewGeometry;

// Bytes after each output row that the renderer must leave alone.
constexpr int kRowPadding = 12;
constexpr uint8_t kUnwritten = 0xFF;

// Tolerances on which source pixel is shown. The required agreement is one pixel
// either way. The fixed-point walk itself departs from exact arithmetic by less than
// outHeight / 65536 of a pixel (one truncated step per row, truncated table
// entries and pan offset), so it must also land on the exact pixel unless the
// true position is within a small slack of a pixel boundary.
constexpr double kOnePixel = 1.0;
constexpr double kSamePixel = 1.0 / 64;

// A source index is accepted when it lies in [floor(v - slack), floor(v + slack)].
bool Accepts(double got, double expected, double slack) {
    return got >= std::floor(expected - slack) && got <= std::floor(expected + slack);
}

// Brings a shown column next to the reference's unwrapped column by whole turns
// of the seam (N1 columns), for full panoramas.
double Unwrap(int got, double expected, int lastColumn) {
    const double turns = std::round((expected - got) / lastColumn);
    return got + turns * lastColumn;
}

struct DrawMethod {
    const char* name;
    int method;
};

constexpr DrawMethod kMethods[] = {
    {"direct", CCylinderRenderer::kMethodDirect},
    {"tiled", CCylinderRenderer::kMethodTiled},
};

// One rendered frame at 32 bits, with padding after each row.
struct Frame {
    int width = 0;
    int height = 0;
    int stride = 0;
    std::vector<uint8_t> bytes;

    const uint8_t* Pixel(int column, int row) const { return bytes.data() + row * stride + column * 4; }
};

Frame MakeFrame(int width, int height) {
    Frame frame;
    frame.width = width;
    frame.height = height;
    frame.stride = width * 4 + kRowPadding;
    frame.bytes.assign(static_cast<size_t>(frame.stride) * height, kUnwritten);
    return frame;
}

// Every pixel holds a real source coordinate and nothing was written past a row.
::testing::AssertionResult FrameIsComplete(const Frame& frame, const CoordinatePanorama& panorama) {
    for (int row = 0; row < frame.height; ++row) {
        for (int column = 0; column < frame.width; ++column) {
            const uint8_t* pixel = frame.Pixel(column, row);
            const int sourceColumn = pixel[0] | (pixel[1] << 8);
            const int sourceRow = pixel[2] | (pixel[3] << 8);
            if (sourceColumn >= panorama.columns || sourceRow >= panorama.rows)
                return ::testing::AssertionFailure()
                       << "pixel (" << column << ", " << row << ") holds no source coordinate";
        }
        const uint8_t* padding = frame.Pixel(frame.width, row);
        for (int i = 0; i < kRowPadding; ++i) {
            if (padding[i] != kUnwritten)
                return ::testing::AssertionFailure() << "padding of row " << row << " was written";
        }
    }
    return ::testing::AssertionSuccess();
}

// The requested view and what the renderer made of it.
struct ViewRequest {
    double pan;
    double tilt;
    double fov;
};

std::string Describe(const ViewGeometry& view, const ViewRequest& request, const char* method) {
    std::ostringstream text;
    text << (view.lastColumn + 1) << "x" << (view.lastRow + 1) << " over " << view.rangeDegrees
         << " deg, output " << view.outWidth << "x" << view.outHeight << ", " << method << ", requested pan "
         << request.pan << " tilt " << request.tilt << " fov " << request.fov << ", drawn tilt " << view.tilt
         << " fov " << view.fov;
    return text.str();
}

using ReferenceFunction = std::function<SourcePoint(int column, int row)>;
using ShownFunction = std::function<ShownPixel(int column, int row)>;

// Compares the shown source pixel of rows [0, rows) of every column with a
// reference point (a shift of +0.5 turns truncation into rounding); reports the
// first disagreement and how many pixels disagree.
::testing::AssertionResult AgreesWith(const ShownFunction& shown, const ReferenceFunction& expected,
                                      const ViewGeometry& view, int rows, bool wraps, double shift,
                                      double slack) {
    int disagreements = 0;
    std::ostringstream first;
    for (int column = 0; column < view.outWidth; ++column) {
        for (int row = 0; row < rows; ++row) {
            const SourcePoint point = expected(column, row);
            const double wantColumn = point.column + shift;
            const double wantHeight = point.height + shift;
            const ShownPixel got = shown(column, row);
            const double gotColumn = wraps ? Unwrap(got.column, wantColumn, view.lastColumn) : got.column;
            if (Accepts(gotColumn, wantColumn, slack) && Accepts(got.position, wantHeight, slack))
                continue;
            if (disagreements++ == 0) {
                first << "pixel (" << column << ", " << row << "): expected column " << wantColumn
                      << " height " << wantHeight << ", shows column " << got.column << " height "
                      << got.position;
            }
        }
    }
    if (disagreements == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << disagreements << " pixels disagree, first " << first.str();
}

// Lowest and highest unwrapped reference column of a view.
struct ColumnSpan {
    double low = 1e300;
    double high = -1e300;
};

ColumnSpan SpanOf(const EdgeWalkReference& walk, const ViewGeometry& view) {
    ColumnSpan span;
    for (int column = 0; column < view.outWidth; ++column) {
        for (int row : {0, view.outHeight - 1}) {
            const double x = walk.At(column, row).column;
            span.low = std::min(span.low, x);
            span.high = std::max(span.high, x);
        }
    }
    return span;
}

// A panorama over a range, seen through an output of one size.
struct SceneCase {
    const char* name;
    int columns;
    int rows;
    double rangeDegrees;
    int outWidth;
    int outHeight;
    // Full panoramas: pans in degrees, any value. Partial ones: positions in
    // [0, 1] across [margin, range - margin], where the caller keeps the pan.
    std::vector<double> pans;
    std::vector<double> tilts;
    std::vector<double> fovs;
};

const CoordinatePanorama& SharedPanorama(int columns, int rows) {
    static std::vector<std::unique_ptr<CoordinatePanorama>> made;
    for (const auto& panorama : made) {
        if (panorama->columns == columns && panorama->rows == rows)
            return *panorama;
    }
    made.push_back(std::make_unique<CoordinatePanorama>(MakeCoordinatePanorama(columns, rows)));
    return *made.back();
}

// Seam statistics of one scene, to show the grid really exercises the seam.
struct SceneTally {
    int views = 0;
    int seamViews = 0;
    int clampedTilts = 0;
};

// Renders one view with one method and checks every pixel against both references.
void CheckView(CCylinderRenderer& renderer, const CoordinatePanorama& panorama, const SceneCase& scene,
               const ViewRequest& request, const DrawMethod& method, SceneTally& tally) {
    const bool full = scene.rangeDegrees == 360;
    double maxFov = 0;
    ASSERT_EQ(renderer.GetMaxFov(&maxFov), kRenderOk);
    ASSERT_EQ(renderer.SetParameter(CCylinderRenderer::kParamMethod, method.method), kRenderOk);

    Frame frame = MakeFrame(scene.outWidth, scene.outHeight);
    ASSERT_EQ(renderer.Draw(frame.bytes.data(), frame.stride, request.pan, request.tilt, request.fov), kRenderOk);

    ViewGeometry view;
    view.lastColumn = panorama.columns - 1;
    view.lastRow = panorama.rows - 1;
    view.rangeDegrees = scene.rangeDegrees;
    view.outWidth = scene.outWidth;
    view.outHeight = scene.outHeight;
    view.pan = request.pan;
    view.fov = std::max(std::min(request.fov, maxFov), 1.0);
    view.tilt = 0;

    double tiltLimit = 0;
    ASSERT_EQ(renderer.GetTiltLimit(&tiltLimit), kRenderOk);
    EXPECT_NEAR(tiltLimit, view.TiltLimit(), 1e-9) << Describe(view, request, method.name);
    view.tilt = std::clamp(request.tilt, -tiltLimit, tiltLimit);
    const std::string where = Describe(view, request, method.name);
    EXPECT_NEAR(renderer.Fov(), view.fov, 1e-12) << where;
    EXPECT_NEAR(renderer.Tilt(), view.tilt, 1e-12) << where;
    EXPECT_NEAR(renderer.GetVerticalFov(), view.VerticalFov(), 1e-9) << where;
    if (request.tilt != view.tilt)
        ++tally.clampedTilts;

    ASSERT_TRUE(FrameIsComplete(frame, panorama)) << where;

    const EdgeWalkReference walk(view);
    const ColumnSpan span = SpanOf(walk, view);
    if (!full) {
        // The caller's pan keeps a partial panorama's view inside the picture.
        EXPECT_GE(span.low, 0.0) << where;
        EXPECT_LE(span.high, view.lastColumn) << where;
    }
    ++tally.views;
    if (std::floor(span.low / view.lastColumn) != std::floor(span.high / view.lastColumn))
        ++tally.seamViews;

    const ShownFunction shown = [&](int column, int row) {
        return DecodeShownPixel(frame.Pixel(column, row), panorama.rows);
    };
    const ReferenceFunction edgeWalk = [&](int column, int row) { return walk.At(column, row); };
    const ReferenceFunction rayCast = [&](int column, int row) { return RayCast(view, column, row); };

    for (double slack : {kOnePixel, kSamePixel}) {
        SCOPED_TRACE(::testing::Message() << "slack " << slack << " pixel");
        EXPECT_TRUE(AgreesWith(shown, edgeWalk, view, view.outHeight, full, 0, slack)) << "edge walk: " << where;
        // The straight walk is the true projection at tilt 0, and on the first row
        // (the top edge of the view) at any tilt.
        const int exactRows = view.tilt == 0 ? view.outHeight : 1;
        EXPECT_TRUE(AgreesWith(shown, rayCast, view, exactRows, full, 0, slack)) << "ray cast: " << where;
    }

    // The hit test rounds the same walk to the nearest pixel and always wraps.
    if (method.method == CCylinderRenderer::kMethodTiled) {
        const ShownFunction hit = [&](int column, int row) {
            int x = -1;
            int y = -1;
            EXPECT_EQ(renderer.ScreenToSource(&x, &y, column, row), kRenderOk);
            EXPECT_TRUE(x >= 0 && x < view.lastColumn) << "column " << x << " outside [0, N1)";
            return ShownPixel{x, y};
        };
        EXPECT_TRUE(AgreesWith(hit, edgeWalk, view, view.outHeight, true, 0.5, kSamePixel))
            << "ScreenToSource: " << where;
    }
}

// Pans used for a scene: as given for a full panorama, spread over the range the
// caller allows for a partial one (which depends on the fov that is drawn).
std::vector<double> PansFor(const SceneCase& scene, const CoordinatePanorama& panorama, double fov) {
    if (scene.rangeDegrees == 360)
        return scene.pans;
    ViewGeometry view;
    view.lastColumn = panorama.columns - 1;
    view.lastRow = panorama.rows - 1;
    view.rangeDegrees = scene.rangeDegrees;
    view.outWidth = scene.outWidth;
    view.outHeight = scene.outHeight;
    view.fov = fov;
    const double margin = view.PanMargin();
    EXPECT_LE(margin, scene.rangeDegrees / 2) << scene.name << ": fov " << fov << " does not fit the range";
    std::vector<double> pans;
    for (double position : scene.pans)
        pans.push_back(margin + position * (scene.rangeDegrees - 2 * margin));
    return pans;
}

void RunScene(const SceneCase& scene) {
    SCOPED_TRACE(scene.name);
    const CoordinatePanorama& panorama = SharedPanorama(scene.columns, scene.rows);
    CCylinderRenderer renderer;
    ASSERT_EQ(renderer.Attach(panorama.pixels.data(), panorama.rows, panorama.columns, panorama.SourceStride(),
                              scene.outWidth, scene.outHeight, 32, scene.rangeDegrees),
              kRenderOk);
    ASSERT_EQ(renderer.SetParameter(CCylinderRenderer::kParamBilinear, 0), kRenderOk);
    // Method 100 at 32 bits samples bilinearly unless the plain loop is forced.
    ASSERT_EQ(renderer.SetParameter(CCylinderRenderer::kParamForcePlain, 1), kRenderOk);
    ASSERT_EQ(renderer.SetParameter(CCylinderRenderer::kParamRowOrder, 0), kRenderOk);

    double maxFov = 0;
    ASSERT_EQ(renderer.GetMaxFov(&maxFov), kRenderOk);
    const double heightBound =
        HeightBoundFov(panorama.columns - 1, panorama.rows - 1, scene.rangeDegrees, scene.outWidth, scene.outHeight);
    if (scene.rangeDegrees == 360) {
        EXPECT_NEAR(maxFov, heightBound, 1e-9);
    } else {
        EXPECT_LE(maxFov, heightBound + 1e-9);
    }

    SceneTally tally;
    for (double fov : scene.fovs) {
        const double drawnFov = std::max(std::min(fov, maxFov), 1.0);
        for (double pan : PansFor(scene, panorama, drawnFov)) {
            for (double tilt : scene.tilts) {
                for (const DrawMethod& method : kMethods) {
                    CheckView(renderer, panorama, scene, {pan, tilt, fov}, method, tally);
                    if (::testing::Test::HasFatalFailure())
                        return;
                }
            }
        }
    }
    EXPECT_GT(tally.clampedTilts, 0) << "no view reached the tilt limit";
    if (scene.rangeDegrees == 360) {
        EXPECT_GT(tally.seamViews, 0) << "no view crossed the seam";
    }
}

const std::vector<double> kFullPans = {0, 0.05, 180, 359.9, 360, -10, -0.05, 370.5, 725.25};
const std::vector<double> kPartialPans = {0, 0.02, 0.5, 0.98, 1};
const std::vector<double> kTilts = {0, 7.5, -20, 45, -90};
// 0.5 draws as 1 and 179 as the largest field the output allows.
const std::vector<double> kFovs = {0.5, 12, 60, 90, 179};

class CylinderGeometryTest : public ::testing::TestWithParam<SceneCase> {};

TEST_P(CylinderGeometryTest, EveryScreenPixelShowsTheReferenceSourcePixel) { RunScene(GetParam()); }

std::string SceneName(const ::testing::TestParamInfo<SceneCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(
    Panoramas, CylinderGeometryTest,
    ::testing::Values(
        SceneCase{"Full2000x500_Out64x48", 2000, 500, 360, 64, 48, kFullPans, kTilts, kFovs},
        SceneCase{"Full2000x500_Out101x33", 2000, 500, 360, 101, 33, kFullPans, kTilts, kFovs},
        SceneCase{"Partial120_Out64x48", 2000, 500, 120, 64, 48, kPartialPans, kTilts, kFovs},
        SceneCase{"Partial120_Out101x33", 2000, 500, 120, 101, 33, kPartialPans, kTilts, kFovs},
        SceneCase{"Partial200_Out64x48", 2000, 500, 200, 64, 48, kPartialPans, kTilts, kFovs},
        SceneCase{"Partial200_Out101x33", 2000, 500, 200, 101, 33, kPartialPans, kTilts, kFovs}),
    SceneName);

// 40000 columns: the pan offset and positions beyond column 32767 do not fit
// 32-bit 16.16 values. The columns are only 64 pixels tall, so the vertical field
// is the panorama's whole height and a square output allows about one degree;
// a wide strip allows some tilt and a wider field.
const std::vector<double> kSeamPans = {0, 0.004, 359.996, 360, -0.004, 0.3, 359.7, 180};
const std::vector<double> kWideTilts = {0, 0.1, -0.05, 5};
const std::vector<double> kWideFovs = {1, 10, 179};

INSTANTIATE_TEST_SUITE_P(
    WidePanorama, CylinderGeometryTest,
    ::testing::Values(
        SceneCase{"Full40000x64_Out64x48", 40000, 64, 360, 64, 48, kSeamPans, kWideTilts, kWideFovs},
        SceneCase{"Full40000x64_Out101x33", 40000, 64, 360, 101, 33, kSeamPans, kWideTilts, kWideFovs},
        SceneCase{"Full40000x64_Out401x9", 40000, 64, 360, 401, 9, kSeamPans, kWideTilts, kWideFovs}),
    SceneName);

} // namespace
} // namespace vorlinde
