// Which source pixel does each screen pixel show? Renders a panorama whose pixels
// name their own coordinates and compares every screen pixel with two independent
// double-precision references: a pinhole ray caster (exact for the straight column
// walk at tilt 0, and on the first row at any tilt) and the edge-and-straight-line
// geometry of the walk itself (at every tilt).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <ostream>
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
using reference::RayCaster;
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

// Per-pixel values of one view, row-major.
using ReferenceGrid = std::vector<SourcePoint>;
using ShownGrid = std::vector<ShownPixel>;

// Reads back which source pixel every screen pixel shows; fails when a pixel
// holds no source coordinate (never written) or a row's padding was written.
::testing::AssertionResult ReadShownPixels(const Frame& frame, const CoordinatePanorama& panorama,
                                           ShownGrid& shown) {
    shown.resize(static_cast<size_t>(frame.width) * frame.height);
    ShownPixel* out = shown.data();
    for (int row = 0; row < frame.height; ++row) {
        for (int column = 0; column < frame.width; ++column) {
            const ShownPixel pixel = DecodeShownPixel(frame.Pixel(column, row), panorama.rows);
            if (pixel.column >= panorama.columns || pixel.position < 0)
                return ::testing::AssertionFailure()
                       << "pixel (" << column << ", " << row << ") holds no source coordinate";
            *out++ = pixel;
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

std::string Describe(const ViewGeometry& view, const ViewRequest& request) {
    std::ostringstream text;
    text << (view.lastColumn + 1) << "x" << (view.lastRow + 1) << " over " << view.rangeDegrees
         << " deg, output " << view.outWidth << "x" << view.outHeight << ", requested pan " << request.pan
         << " tilt " << request.tilt << " fov " << request.fov << ", drawn tilt " << view.tilt << " fov "
         << view.fov;
    return text.str();
}

// Disagreements of one comparison at both tolerances.
struct Agreement {
    int beyondOnePixel = 0;
    int notSamePixel = 0;
    std::string firstBeyondOnePixel;
    std::string firstNotSamePixel;
};

// Compares the shown source pixel of rows [0, rows) (every rowStep-th) with a
// reference point (a shift of +0.5 turns truncation into rounding).
Agreement Compare(const ShownGrid& shown, const ReferenceGrid& expected, const ViewGeometry& view, int rows,
                  bool wraps, double shift, int rowStep = 1) {
    Agreement agreement;
    for (int row = 0; row < rows; row += rowStep) {
        for (int column = 0; column < view.outWidth; ++column) {
            const size_t index = static_cast<size_t>(row) * view.outWidth + column;
            const double wantColumn = expected[index].column + shift;
            const double wantHeight = expected[index].height + shift;
            const ShownPixel got = shown[index];
            const double gotColumn = wraps ? Unwrap(got.column, wantColumn, view.lastColumn) : got.column;
            const auto within = [&](double slack) {
                return Accepts(gotColumn, wantColumn, slack) && Accepts(got.position, wantHeight, slack);
            };
            if (within(kSamePixel))
                continue;
            const bool near = within(kOnePixel);
            std::ostringstream text;
            const double shownColumn =
                wraps ? wantColumn - std::floor(wantColumn / view.lastColumn) * view.lastColumn : wantColumn;
            text << "pixel (" << column << ", " << row << "): expected column " << shownColumn << " height "
                 << wantHeight << ", shows column " << got.column << " height " << got.position;
            if (agreement.notSamePixel++ == 0)
                agreement.firstNotSamePixel = text.str();
            if (!near && agreement.beyondOnePixel++ == 0)
                agreement.firstBeyondOnePixel = text.str();
        }
    }
    return agreement;
}

void ExpectAgreement(const Agreement& agreement, const std::string& what) {
    EXPECT_EQ(agreement.beyondOnePixel, 0)
        << what << ": pixels more than one pixel off, first " << agreement.firstBeyondOnePixel;
    EXPECT_EQ(agreement.notSamePixel, 0)
        << what << ": pixels off the exact source pixel, first " << agreement.firstNotSamePixel;
}

template <typename Point>
ReferenceGrid ReferencePixels(const ViewGeometry& view, int rows, Point point) {
    ReferenceGrid grid;
    grid.resize(static_cast<size_t>(view.outWidth) * rows);
    SourcePoint* out = grid.data();
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < view.outWidth; ++column)
            *out++ = point(column, row);
    }
    return grid;
}

// Lowest and highest unwrapped reference column of a view.
struct ColumnSpan {
    double low = 1e300;
    double high = -1e300;
};

ColumnSpan SpanOf(const ReferenceGrid& grid) {
    ColumnSpan span;
    for (const SourcePoint& point : grid) {
        span.low = std::min(span.low, point.column);
        span.high = std::max(span.high, point.column);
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

void PrintTo(const SceneCase& scene, std::ostream* out) { *out << scene.name; }

const CoordinatePanorama& SharedPanorama(int columns, int rows) {
    static std::vector<std::unique_ptr<CoordinatePanorama>> made;
    for (const auto& panorama : made) {
        if (panorama->columns == columns && panorama->rows == rows)
            return *panorama;
    }
    made.push_back(std::make_unique<CoordinatePanorama>(MakeCoordinatePanorama(columns, rows)));
    return *made.back();
}

// What a scene's grid of views reached, to show it exercises the seam and the clamp.
struct SceneTally {
    int seamViews = 0;
    int clampedTilts = 0;
};

// Renders one view with both methods and checks every pixel against both references.
void CheckView(CCylinderRenderer& renderer, const CoordinatePanorama& panorama, const SceneCase& scene,
               const ViewRequest& request, SceneTally& tally) {
    const bool full = scene.rangeDegrees == 360;
    double maxFov = 0;
    ASSERT_EQ(renderer.GetMaxFov(&maxFov), kRenderOk);

    ViewGeometry view;
    view.lastColumn = panorama.columns - 1;
    view.lastRow = panorama.rows - 1;
    view.rangeDegrees = scene.rangeDegrees;
    view.outWidth = scene.outWidth;
    view.outHeight = scene.outHeight;
    view.pan = request.pan;
    view.fov = std::max(std::min(request.fov, maxFov), 1.0);

    std::vector<Frame> frames;
    double tiltLimit = 0;
    for (const DrawMethod& method : kMethods) {
        SCOPED_TRACE(method.name);
        ASSERT_EQ(renderer.SetParameter(CCylinderRenderer::kParamMethod, method.method), kRenderOk);
        frames.push_back(MakeFrame(scene.outWidth, scene.outHeight));
        Frame& frame = frames.back();
        ASSERT_EQ(renderer.Draw(frame.bytes.data(), frame.stride, request.pan, request.tilt, request.fov),
                  kRenderOk);
        ASSERT_EQ(renderer.GetTiltLimit(&tiltLimit), kRenderOk);
        view.tilt = std::clamp(request.tilt, -tiltLimit, tiltLimit);
        const std::string where = Describe(view, request);
        EXPECT_NEAR(tiltLimit, view.TiltLimit(), 1e-9) << where;
        EXPECT_NEAR(renderer.Fov(), view.fov, 1e-12) << where;
        EXPECT_NEAR(renderer.Tilt(), view.tilt, 1e-12) << where;
        EXPECT_NEAR(renderer.GetVerticalFov(), view.VerticalFov(), 1e-9) << where;
    }
    const std::string where = Describe(view, request);
    if (request.tilt != view.tilt)
        ++tally.clampedTilts;

    const EdgeWalkReference walk(view);
    const ReferenceGrid edgeWalk =
        ReferencePixels(view, view.outHeight, [&](int column, int row) { return walk.At(column, row); });
    // The straight walk is the true projection at tilt 0, and on the first row
    // (the top edge of the view) at any tilt.
    const int exactRows = view.tilt == 0 ? view.outHeight : 1;
    const RayCaster camera(view);
    const ReferenceGrid rayCast =
        ReferencePixels(view, exactRows, [&](int column, int row) { return camera.At(column, row); });

    const ColumnSpan span = SpanOf(edgeWalk);
    if (!full) {
        // The caller's pan keeps a partial panorama's view inside the picture.
        EXPECT_GE(span.low, 0.0) << where;
        EXPECT_LE(span.high, view.lastColumn) << where;
    }
    if (std::floor(span.low / view.lastColumn) != std::floor(span.high / view.lastColumn))
        ++tally.seamViews;

    ShownGrid shown;
    for (size_t i = 0; i < frames.size(); ++i) {
        const std::string what = std::string(kMethods[i].name) + ", " + where;
        ASSERT_TRUE(ReadShownPixels(frames[i], panorama, shown)) << what;
        ExpectAgreement(Compare(shown, edgeWalk, view, view.outHeight, full, 0), "edge walk, " + what);
        ExpectAgreement(Compare(shown, rayCast, view, exactRows, full, 0), "ray cast, " + what);
    }

    // The hit test rounds the same walk to the nearest pixel and always wraps;
    // every third row is plenty for it.
    constexpr int kHitRowStep = 3;
    ShownGrid hits(edgeWalk.size());
    for (int row = 0; row < view.outHeight; row += kHitRowStep) {
        for (int column = 0; column < view.outWidth; ++column) {
            int x = -1;
            int y = -1;
            if (renderer.ScreenToSource(&x, &y, column, row) != kRenderOk || x < 0 || x >= view.lastColumn) {
                ADD_FAILURE() << "ScreenToSource at (" << column << ", " << row << ") gives column " << x
                              << ", not in [0, N1): " << where;
                return;
            }
            hits[static_cast<size_t>(row) * view.outWidth + column] = {x, y};
        }
    }
    const Agreement hitAgreement = Compare(hits, edgeWalk, view, view.outHeight, true, 0.5, kHitRowStep);
    EXPECT_EQ(hitAgreement.notSamePixel, 0)
        << "ScreenToSource, " << where << ": pixels off the rounded walk, first " << hitAgreement.firstNotSamePixel;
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
                CheckView(renderer, panorama, scene, {pan, tilt, fov}, tally);
                if (::testing::Test::HasFatalFailure())
                    return;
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
const std::vector<double> kTilts = {0, 7.5, -20, -90};
// 0.5 draws as 1 and 179 as the largest field the output allows.
const std::vector<double> kFovs = {0.5, 12, 90, 179};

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
// 32-bit 16.16 values. The columns are only 64 pixels tall, so a square output
// shows the panorama's whole height at the smallest field (1 degree, no tilt
// left); a wide strip allows some tilt and a field of up to about 25 degrees.
const std::vector<double> kSeamPans = {0, 0.004, 359.996, 360, -0.004, 0.3, 359.7, 180};
const std::vector<double> kSquareTilts = {0, 5};
const std::vector<double> kSquareFovs = {179};
const std::vector<double> kStripTilts = {0, 0.1, -0.05, 5};
const std::vector<double> kStripFovs = {1, 10, 179};

INSTANTIATE_TEST_SUITE_P(
    WidePanorama, CylinderGeometryTest,
    ::testing::Values(
        SceneCase{"Full40000x64_Out64x48", 40000, 64, 360, 64, 48, kSeamPans, kSquareTilts, kSquareFovs},
        SceneCase{"Full40000x64_Out101x33", 40000, 64, 360, 101, 33, kSeamPans, kSquareTilts, kSquareFovs},
        SceneCase{"Full40000x64_Out401x9", 40000, 64, 360, 401, 9, kSeamPans, kStripTilts, kStripFovs}),
    SceneName);

} // namespace
} // namespace vorlinde
