/*
 * Drives CCylinderRenderer through Scene, which pairs a generated panorama with a renderer
 * attached to it and hands each drawn frame back as a byte vector. Several tests draw one view in
 * two ways, by an out-of-range and an in-range argument, by one thread and several, or by reused
 * and fresh tables, and expect equal bytes. Others decode index panoramas, whose pixel values tell
 * their own column and row, or check statuses and geometry against formulas. A scene attaches in
 * its constructor, so whatever a test sets on its renderer comes after that and before the draw.
 */
#include "render/CylinderRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "render/CylinderTestSupport.h"

namespace vorlinde::test {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A renderer attached to a panorama, with a frame buffer of its output size.
struct Scene {
    // Declared before the renderer, so it is destroyed after it and the pixels passed to Attach by
    // pointer outlast their user.
    Panorama panorama;
    std::unique_ptr<CCylinderRenderer> renderer = std::make_unique<CCylinderRenderer>();
    int width = 0, height = 0, stride = 0;

    Scene(Panorama p, int w, int h, double panRange) : panorama(std::move(p)), width(w), height(h)
    {
        // Rows are padded to a multiple of four bytes: 333 pixels of 3 bytes take 999 bytes and
        // get a stride of 1000.
        stride = (w * panorama.bytes + 3) & ~3;
        attached = renderer->Attach(panorama.pixels.data(), panorama.pixelsPerColumn, panorama.columns,
                                    panorama.pixelsPerColumn * panorama.bytes, w, h, panorama.bytes * 8, panRange);
    }

    // A caller that expects a refusal must pass status; without it any result other than kRenderOk
    // fails the test. The frame comes back in both cases.
    std::vector<uint8_t> Draw(double pan, double tilt, double fov, int* status = nullptr)
    {
        // The constant fill gives bytes that a draw does not write the same value in every frame,
        // so whole vectors can be compared.
        std::vector<uint8_t> frame(static_cast<size_t>(stride) * height, 0xCD);
        const int s = renderer->Draw(frame.data(), stride, pan, tilt, fov);
        if (status)
            *status = s;
        else
            EXPECT_EQ(s, kRenderOk);
        return frame;
    }

    CCylinderRenderer& operator*() { return *renderer; }
    CCylinderRenderer* operator->() { return renderer.get(); }

    // The default is set before the constructor body runs, so the result of Attach replaces it.
    // The constructor does not check that result; a test that depends on it has to look here.
    int attached = -1;
};

Scene NoiseScene(int columns = 800, int pixelsPerColumn = 240, int bytes = 4, int w = 200, int h = 150,
                 double panRange = 360)
{
    return Scene(NoisePanorama(columns, pixelsPerColumn, bytes), w, h, panRange);
}

// --- Statuses ----------------------------------------------------------------

TEST(CylinderRenderer, AnswersNotReadyBeforeAttach)
{
    CCylinderRenderer r;
    double d = 0;
    int a = 0, b = 0;
    uint8_t pixel[4];
    EXPECT_EQ(r.GetId(), 210);
    EXPECT_EQ(r.SetOutputSize(100, 100), kRenderNotReady);
    EXPECT_EQ(r.Draw(pixel, 4, 0, 0, 90), kRenderNotReady);
    EXPECT_EQ(r.SetPanRange(90), kRenderNotReady);
    EXPECT_EQ(r.GetPanRange(&d), kRenderNotReady);
    EXPECT_EQ(r.GetTiltLimit(&d), kRenderNotReady);
    EXPECT_EQ(r.SetFov(&d, 90), kRenderNotReady);
    EXPECT_EQ(r.GetMaxFov(&d), kRenderNotReady);
    EXPECT_EQ(r.ComputeMaxFov(&d, 100, 100), kRenderNotReady);
    EXPECT_EQ(r.GetPanMargin(&d), kRenderNotReady);
    EXPECT_EQ(r.ScreenToSource(&a, &b, 0, 0), kRenderNotReady);
    EXPECT_EQ(r.SourceToScreen(&a, &b, 0, 0), kRenderNotReady);
    EXPECT_EQ(r.SourceToAngles(&d, &d, 0, 0), kRenderNotReady);
    EXPECT_EQ(r.AnglesToSource(&a, &b, &d, &d), kRenderNotReady);
    ASSERT_EQ(r.GetMinFov(&d), kRenderOk);
    EXPECT_EQ(d, 5);
}

TEST(CylinderRenderer, AttachRefusesBadImagesAndKeepsThePreviousSource)
{
    Scene s = NoiseScene(300, 100, 4, 120, 90);
    ASSERT_EQ(s.attached, kRenderOk);
    const std::vector<uint8_t> before = s.Draw(40, 0, 80);
    const Panorama other = NoisePanorama(50, 20, 4);
    const uint8_t* px = other.pixels.data();
    struct Case {
        const char* what;
        const uint8_t* pixels;
        int perColumn, columns, stride, w, h, depth;
        double range;
    };
    // Each row departs in one value from one consistent call: 20 pixels per column, 50 columns, 32
    // bits, and a stride of 80, which is exactly 20 * 4. The last row's 79 is therefore one byte
    // short.
    const Case cases[] = {
        {"no pixels", nullptr, 20, 50, 80, 120, 90, 32, 360},
        {"column too tall", px, 1000001, 50, 80, 120, 90, 32, 360},
        {"too many columns", px, 20, 1000001, 80, 120, 90, 32, 360},
        {"stride too large", px, 20, 50, 1000001, 120, 90, 32, 360},
        {"output too wide", px, 20, 50, 80, 1000001, 90, 32, 360},
        {"output too tall", px, 20, 50, 80, 120, 1000001, 32, 360},
        {"empty columns", px, 0, 50, 80, 120, 90, 32, 360},
        {"no columns", px, 20, 0, 80, 120, 90, 32, 360},
        {"no output width", px, 20, 50, 80, 0, 90, 32, 360},
        {"no output height", px, 20, 50, 80, 120, 0, 32, 360},
        {"negative sizes", px, -20, 50, 80, 120, 90, 32, 360},
        // Beyond the letter of the rules, for images the loops cannot walk:
        {"unknown depth", px, 20, 50, 80, 120, 90, 12, 360},
        {"rows shorter than a column", px, 20, 50, 79, 120, 90, 32, 360},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(s->Attach(c.pixels, c.perColumn, c.columns, c.stride, c.w, c.h, c.depth, c.range),
                  kRenderBadArgument)
            << c.what;
        // The refused image differs from the scene's own, so a refusal that had already taken over
        // a size or pointer would change this frame.
        EXPECT_EQ(s.Draw(40, 0, 80), before) << c.what;
    }
}

TEST(CylinderRenderer, AttachRefusesUnusablePanRanges)
{
    for (double range : {-1.0, 0.0, kNaN, std::numeric_limits<double>::infinity()}) {
        Scene s = NoiseScene(300, 100, 4, 120, 90, range);
        EXPECT_EQ(s.attached, kRenderBadArgument) << range;
        int status = -1;
        // Nothing was attached earlier in this scene, so a refused Attach leaves no source to fall
        // back on and Draw answers not ready. Passing status keeps Scene::Draw from failing the
        // test.
        s.Draw(0, 0, 80, &status);
        EXPECT_EQ(status, kRenderNotReady) << range;
    }
}

TEST(CylinderRenderer, DrawRefusesWhatItCannotDraw)
{
    Scene s = NoiseScene();
    std::vector<uint8_t> frame(static_cast<size_t>(s.stride) * s.height);
    EXPECT_EQ(s->Draw(nullptr, s.stride, 0, 0, 90), kRenderBadArgument);
    EXPECT_EQ(s->Draw(frame.data(), s.width * 4 - 1, 0, 0, 90), kRenderBadArgument);
    for (double bad : {kNaN, std::numeric_limits<double>::infinity()}) {
        EXPECT_EQ(s->Draw(frame.data(), s.stride, bad, 0, 90), kRenderBadArgument);
        EXPECT_EQ(s->Draw(frame.data(), s.stride, 0, bad, 90), kRenderBadArgument);
        EXPECT_EQ(s->Draw(frame.data(), s.stride, 0, 0, bad), kRenderBadArgument);
    }
    // Zero and negative angles are refused, whereas a small positive fov such as 0.5 is accepted
    // and clamped to 1, as FovIsClampedWhenDrawing expects.
    EXPECT_EQ(s->Draw(frame.data(), s.stride, 0, 0, 0), kRenderBadArgument);
    EXPECT_EQ(s->Draw(frame.data(), s.stride, 0, 0, -4), kRenderBadArgument);
    // A pan far out is reduced, not stepped through one turn at a time.
    EXPECT_EQ(s->Draw(frame.data(), s.stride, 1e300, 0, 90), kRenderOk);
    EXPECT_GE(s->Pan(), 0);
    EXPECT_LE(s->Pan(), 360);

    // One column has no seam distance to walk with.
    Scene one(NoisePanorama(1, 50, 4), 40, 30, 360);
    int status = -1;
    one.Draw(0, 0, 90, &status);
    EXPECT_EQ(status, kRenderNotReady);
}

TEST(CylinderRenderer, OutputSizeStatuses)
{
    Scene s = NoiseScene();
    EXPECT_EQ(s->SetOutputSize(0, 100), kRenderBadArgument);
    EXPECT_EQ(s->SetOutputSize(100, -1), kRenderBadArgument);
    // Too large a width is answered differently from zero or a negative one, and differently from
    // Attach, which calls an oversized output a bad argument.
    EXPECT_EQ(s->SetOutputSize(2000000, 100), kRenderNotReady);
    int status = -1;
    s.Draw(0, 0, 90, &status);
    EXPECT_EQ(status, kRenderNotReady);  // the tables are gone until a size is accepted
    ASSERT_EQ(s->SetOutputSize(s.width, s.height), kRenderOk);
    s.Draw(0, 0, 90);
}

// --- Parameters ---------------------------------------------------------------

TEST(CylinderRenderer, ParameterDefaults)
{
    Scene s = NoiseScene();
    struct Case {
        int id, value;
    };
    const Case cases[] = {{2000, 0}, {2100, 1000}, {2200, 0}, {2300, 0}, {2400, 101}, {2700, 1}, {2800, 0}};
    for (const Case& c : cases) {
        int v = -1;
        ASSERT_EQ(s->GetParameter(c.id, &v), kRenderOk) << c.id;
        EXPECT_EQ(v, c.value) << c.id;
    }
    EXPECT_EQ(s->GetParameter(2000, nullptr), kRenderBadArgument);
}

TEST(CylinderRenderer, ParametersAcceptOnlyTheirValues)
{
    // A status of 0 is an accepted write and 1 a refused one; readable tells whether GetParameter
    // knows the id. The two are independent: 2500 takes the value 1 yet cannot be read back.
    struct Case {
        int id, value, status;
        bool readable;
    };
    const Case cases[] = {
        {2000, 1, 0, true},     {2000, 0, 0, true},     {2000, 2, 1, true},     {2000, -1, 1, true},
        {2100, 1100, 0, true},  {2100, 1400, 0, true},  {2100, 1000, 1, true},  {2100, 1500, 1, true},
        {2200, 1, 0, true},     {2200, 3, 1, true},     {2300, 1, 0, true},     {2300, 2, 1, true},
        {2400, 100, 0, true},   {2400, 101, 0, true},   {2400, 102, 1, true},   {2400, 0, 1, true},
        {2500, 1, 0, false},    {2500, 2, 1, false},    {2700, 0, 0, true},     {2700, -77, 0, true},
        {2700, 123456, 0, true}, {2800, 3, 0, true},    {2800, 0, 0, true},     {2800, -1, 1, true},
        {1999, 0, 1, false},    {2600, 0, 1, false},    {0, 0, 1, false},
    };
    for (const Case& c : cases) {
        Scene s = NoiseScene(100, 40, 4, 50, 40);
        int before = 0;
        const bool hadValue = s->GetParameter(c.id, &before) == kRenderOk;
        EXPECT_EQ(s->SetParameter(c.id, c.value), c.status) << c.id << " = " << c.value;
        int after = 0;
        EXPECT_EQ(s->GetParameter(c.id, &after), c.readable ? kRenderOk : kRenderBadArgument) << c.id;
        if (c.readable) {
            // A refused write must leave the old value in place: after 2000 = 2 the parameter
            // still reads 0.
            EXPECT_EQ(after, c.status == kRenderOk ? c.value : before) << c.id << " = " << c.value;
        }
        EXPECT_EQ(hadValue, c.readable) << c.id;
    }
}

// --- Views ------------------------------------------------------------------

TEST(CylinderRenderer, FullCircleWraps)
{
    Scene s = NoiseScene(800, 240, 4, 200, 150);
    EXPECT_EQ(s->LimitedPan(), 0);
    double margin = -1;
    ASSERT_EQ(s->GetPanMargin(&margin), kRenderOk);
    EXPECT_EQ(margin, 0);
    struct Case {
        double pan, same;
    };
    const Case cases[] = {{360, 0}, {-10, 350}, {725, 5}, {-370, 350}, {720, 360}};
    for (int method : {100, 101}) {
        ASSERT_EQ(s->SetParameter(CCylinderRenderer::kParamMethod, method), kRenderOk);
        for (const Case& c : cases) {
            const std::vector<uint8_t> a = s.Draw(c.pan, 3, 90);
            const double stored = s->Pan();
            const std::vector<uint8_t> b = s.Draw(c.same, 3, 90);
            EXPECT_EQ(a, b) << "pan " << c.pan << " method " << method;
            // Whole turns may be stored as either end of the circle, so for 360 and 720 only the
            // frames are compared.
            if (c.pan != 360 && c.pan != 720) {
                EXPECT_DOUBLE_EQ(stored, c.same) << c.pan;
            }
        }
    }
}

TEST(CylinderRenderer, FovIsClampedWhenDrawing)
{
    Scene s = NoiseScene();
    double maxFov = 0;
    ASSERT_EQ(s->GetMaxFov(&maxFov), kRenderOk);
    ASSERT_GT(maxFov, 1);
    struct Case {
        double fov, drawnAs;
    };
    // The lower clamp is 1 degree, below the 5 that GetMinFov reports. Both maxFov + 30 and 1000
    // land on the same upper bound, and 60 passes through unchanged.
    const Case cases[] = {{0.5, 1}, {maxFov + 30, maxFov}, {1000, maxFov}, {60, 60}};
    for (const Case& c : cases) {
        const std::vector<uint8_t> a = s.Draw(20, 0, c.fov);
        EXPECT_EQ(s->Fov(), c.drawnAs) << c.fov;
        EXPECT_EQ(a, s.Draw(20, 0, c.drawnAs)) << c.fov;
    }
}

TEST(CylinderRenderer, TiltIsClampedToTheLimit)
{
    Scene s = NoiseScene();
    double limit = 0;
    // The limit depends on the fov, so the draws below all use the same 70 degrees it was computed
    // for.
    ASSERT_EQ(s->SetFov(&limit, 70), kRenderOk);
    double reported = 0;
    ASSERT_EQ(s->GetTiltLimit(&reported), kRenderOk);
    EXPECT_EQ(limit, reported);
    ASSERT_GT(limit, 1);
    struct Case {
        double tilt, drawnAs;
    };
    const Case cases[] = {{90, limit}, {-90, -limit}, {limit + 0.01, limit}, {limit / 2, limit / 2}};
    for (const Case& c : cases) {
        const std::vector<uint8_t> a = s.Draw(20, c.tilt, 70);
        EXPECT_EQ(s->Tilt(), c.drawnAs) << c.tilt;
        EXPECT_EQ(a, s.Draw(20, c.drawnAs, 70)) << c.tilt;
    }
}

TEST(CylinderRenderer, EdgeTablesMirrorAboutTheCentre)
{
    // 401 has a middle column and 400 has none. Widths 1 and 2 are the smallest of each kind; with
    // 1 the pair loop does not run at all and only the centre entry is checked.
    for (int width : {401, 400, 1, 2}) {
        Scene s = NoiseScene(800, 240, 4, width, 100);
        s.Draw(100, 12, 80);
        const CCylinderRenderer::EdgeEntry* tables[] = {s->StartTable(), s->EndTable()};
        for (const CCylinderRenderer::EdgeEntry* t : tables) {
            for (int k = 0; k < width / 2; ++k) {
                // The tables hold x relative to the pan, so they are symmetric about zero even
                // though this view is drawn at pan 100. Width 400 pairs entry 199 with entry 200,
                // one negative and one positive.
                EXPECT_EQ(t[k].x, -t[width - 1 - k].x) << width << " entry " << k;
                EXPECT_EQ(t[k].y, t[width - 1 - k].y) << width << " entry " << k;
            }
            if (width % 2 == 1)
                EXPECT_EQ(t[width / 2].x, 0) << width;
            else
                EXPECT_GT(t[width / 2].x, 0) << width;
        }
        // The top edge is above the bottom edge in the default row order.
        EXPECT_GT(s->StartTable()[width / 2].y, s->EndTable()[width / 2].y);
    }
}

TEST(CylinderRenderer, BottomUpRowOrderSwapsTheEdges)
{
    Scene topDown(IndexPanorama(900, 300), 160, 120, 360);
    Scene bottomUp(IndexPanorama(900, 300), 160, 120, 360);
    ASSERT_EQ(bottomUp->SetParameter(CCylinderRenderer::kParamRowOrder, 1), kRenderOk);
    const std::vector<uint8_t> a = topDown.Draw(50, 8, 80), b = bottomUp.Draw(50, 8, 80);
    for (int r = 0; r < 120; ++r) {
        for (int c = 0; c < 160; ++c) {
            uint32_t va, vb;
            // A pixel value is column * 300 + row, so 3645 decodes to column 12 and row 45.
            std::memcpy(&va, &a[static_cast<size_t>(r) * topDown.stride + c * 4], 4);
            std::memcpy(&vb, &b[static_cast<size_t>(119 - r) * bottomUp.stride + c * 4], 4);
            // The two walks start from opposite ends of the column, so their steps need not hit
            // the same positions and close neighbours are accepted. The view stays clear of the
            // seam, so the column difference needs no wrapping.
            ASSERT_LE(std::abs(static_cast<int>(va / 300) - static_cast<int>(vb / 300)), 1) << r << "," << c;
            ASSERT_LE(std::abs(static_cast<int>(va % 300) - static_cast<int>(vb % 300)), 2) << r << "," << c;
        }
    }
}

TEST(CylinderRenderer, PanRangeMustExceedFiveDegrees)
{
    Scene s = NoiseScene();
    double range = 0;
    // The bound itself is excluded: 5 is refused here and 5.01 accepted below. After these
    // refusals the range must still read 360.
    for (double bad : {5.0, 4.0, -20.0, kNaN, std::numeric_limits<double>::infinity()})
        EXPECT_EQ(s->SetPanRange(bad), kRenderBadArgument) << bad;
    ASSERT_EQ(s->GetPanRange(&range), kRenderOk);
    EXPECT_NEAR(range, 360, 1e-9);

    ASSERT_EQ(s->SetPanRange(5.01), kRenderOk);
    EXPECT_EQ(s->LimitedPan(), 1);
    ASSERT_EQ(s->GetPanRange(&range), kRenderOk);
    EXPECT_NEAR(range, 5.01, 1e-9);
    // The radius is the 799 gaps between 800 columns divided by the range in radians, here about
    // 9138 pixels, so narrowing the range flattens the cylinder.
    EXPECT_NEAR(s->Radius(), 799 / DegreesToRadians(5.01), 1e-6);
    double maxFov = 0;
    ASSERT_EQ(s->GetMaxFov(&maxFov), kRenderOk);
    EXPECT_LT(maxFov, 5.01);
    s.Draw(2, 0, 3);

    // Widening to a full turn clears the pan limit again, so the flag follows the current range
    // and not an earlier one.
    ASSERT_EQ(s->SetPanRange(360), kRenderOk);
    EXPECT_EQ(s->LimitedPan(), 0);
}

TEST(CylinderRenderer, GeometryOfAKnownPanorama)
{
    Scene s(NoisePanorama(2000, 500, 2), 640, 480, 360);
    ASSERT_EQ(s.attached, kRenderOk);
    // The 1999 column gaps over a full turn give 1999 / (2 * pi) = 318.15, and a half height of
    // 249.5 at that radius spans 2 * atan(249.5 / 318.15), about 76.2 degrees.
    EXPECT_NEAR(s->Radius(), 318.15, 0.005);
    EXPECT_NEAR(s->GetMaxVerticalFov(), 76.2, 0.05);
    double maxFov = 0;
    ASSERT_EQ(s->GetMaxFov(&maxFov), kRenderOk);
    // At the largest fov the view shows the panorama's whole height, no more.
    double limit = -1;
    ASSERT_EQ(s->SetFov(&limit, maxFov), kRenderOk);
    EXPECT_NEAR(s->GetVerticalFov(), s->GetMaxVerticalFov(), 1e-6);
    EXPECT_NEAR(limit, 0, 1e-6);
}

TEST(CylinderRenderer, PartialPanoramaFovLeavesRoomForItsMargins)
{
    for (double range : {30.0, 100.0, 200.0}) {
        Scene s = NoiseScene(1000, 300, 4, 320, 200, range);
        ASSERT_EQ(s.attached, kRenderOk);
        EXPECT_EQ(s->LimitedPan(), 1);
        double maxFov = 0;
        ASSERT_EQ(s->GetMaxFov(&maxFov), kRenderOk);
        EXPECT_LE(maxFov, range);
        double limit = 0, margin = -1;
        ASSERT_EQ(s->SetFov(&limit, maxFov), kRenderOk);
        ASSERT_EQ(s->GetPanMargin(&margin), kRenderOk);
        EXPECT_GT(margin, 0);
        // A margin of half the range would leave only the centre as a possible pan; anything
        // larger would make the two limits cross. The small allowance covers rounding.
        EXPECT_LE(margin, range / 2 + 1e-9) << range;
        // The computation puts fov and the vertical field back.
        const double vertical = s->GetVerticalFov();
        double ignored = 0;
        ASSERT_EQ(s->ComputeMaxFov(&ignored, 640, 100), kRenderOk);
        EXPECT_EQ(s->GetVerticalFov(), vertical);
        EXPECT_EQ(s->Fov(), maxFov);
    }
}

TEST(CylinderRenderer, SetFovReportsTheTiltLimitAndStoresTheFov)
{
    Scene s = NoiseScene();
    double limit = 0;
    EXPECT_EQ(s->SetFov(&limit, 0), kRenderBadArgument);
    EXPECT_EQ(s->SetFov(nullptr, 50), kRenderBadArgument);
    EXPECT_EQ(s->SetFov(&limit, kNaN), kRenderBadArgument);
    ASSERT_EQ(s->SetFov(&limit, 50), kRenderOk);
    EXPECT_EQ(s->Fov(), 50);
    // Tilt may use up half of the spare vertical field on either side: with a maximum of 76
    // degrees and a view of 40 the limit is 18.
    EXPECT_NEAR(limit, (s->GetMaxVerticalFov() - s->GetVerticalFov()) / 2, 1e-12);
    double wider = 0;
    ASSERT_EQ(s->SetFov(&wider, 80), kRenderOk);
    EXPECT_LT(wider, limit);
}

// --- Conversions ---------------------------------------------------------------

TEST(CylinderRenderer, ScreenToSourceNamesTheDrawnPixel)
{
    Scene s(IndexPanorama(900, 300), 160, 120, 360);
    ASSERT_EQ(s->SetParameter(CCylinderRenderer::kParamMethod, CCylinderRenderer::kMethodTiled), kRenderOk);
    // Half a degree on either side of pan 0 puts the seam inside the view, while 180 keeps it
    // outside.
    for (double pan : {0.5, 180.0, 359.5}) {
        const std::vector<uint8_t> frame = s.Draw(pan, 6, 90);
        for (int row = 0; row < 120; row += 7) {
            for (int col = 0; col < 160; col += 9) {
                int x = -1, y = -1;
                ASSERT_EQ(s->ScreenToSource(&x, &y, col, row), kRenderOk);
                EXPECT_GE(x, 0);
                // Column 899 coincides with column 0 at the seam, so 899 columns make up the turn
                // and the last index is not returned.
                EXPECT_LT(x, 899);
                uint32_t v;
                std::memcpy(&v, &frame[static_cast<size_t>(row) * s.stride + col * 4], 4);
                int dx = std::abs(static_cast<int>(v / 300) - x);
                // The distance is taken around the seam: columns 898 and 0 differ by 898, which
                // becomes min(898, 1) = 1.
                dx = std::min(dx, 899 - dx);
                EXPECT_LE(dx, 1) << pan << " " << col << "," << row;
                EXPECT_LE(std::abs(static_cast<int>(v % 300) - y), 1) << pan << " " << col << "," << row;
            }
        }
    }
    int x, y;
    EXPECT_EQ(s->ScreenToSource(&x, &y, -1, 0), kRenderBadArgument);
    EXPECT_EQ(s->ScreenToSource(&x, &y, 160, 0), kRenderBadArgument);
    EXPECT_EQ(s->ScreenToSource(&x, &y, 0, 120), kRenderBadArgument);
    EXPECT_EQ(s->ScreenToSource(nullptr, &y, 0, 0), kRenderBadArgument);
}

TEST(CylinderRenderer, SourceAndAngleConversions)
{
    Scene s(NoisePanorama(2000, 500, 2), 640, 480, 360);
    const double r = s->Radius();
    struct Case {
        int x, y;
    };
    for (const Case& c : {Case{0, 249}, Case{1000, 100}, Case{1999, 400}, Case{500, 0}}) {
        double pan = 0, tilt = 0;
        // Success is the number 1 for the two angle conversions, not kRenderOk as for the screen
        // conversions.
        EXPECT_EQ(s->SourceToAngles(&pan, &tilt, c.x, c.y), 1);
        EXPECT_NEAR(pan, RadiansToDegrees(c.x / r), 1e-9);
        // Row 249 is the horizon of a 500 pixel column, (500 - 1) / 2 in integers, and larger row
        // numbers tilt upwards: row 400 gives atan2(151, 318.15), about 25.4 degrees.
        const int d = c.y - 249;
        EXPECT_NEAR(tilt, RadiansToDegrees(std::atan2(d, r)), 1e-9);
        int x = -1, y = -1;
        EXPECT_EQ(s->AnglesToSource(&x, &y, &pan, &tilt), 1);
        EXPECT_LE(std::abs(x - c.x), 1) << c.x;
        EXPECT_LE(std::abs(y - c.y), 1) << c.y;
    }
    // Straight up lands on the last-but-one pixel of the column.
    double pan = 10, tilt = 89.9;
    int x = 0, y = 0;
    EXPECT_EQ(s->AnglesToSource(&x, &y, &pan, &tilt), 1);
    EXPECT_EQ(y, 498);
    EXPECT_EQ(s->AnglesToSource(nullptr, &y, &pan, &tilt), kRenderBadArgument);

    int column = -1, row = -1;
    EXPECT_EQ(s->SourceToScreen(&column, &row, 100, 100), kRenderOk);
    EXPECT_EQ(column, 0);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(s->SourceToScreen(nullptr, &row, 100, 100), kRenderBadArgument);
}

// --- Threads -------------------------------------------------------------------

TEST(CylinderRenderer, ThreadsDrawTheSameFrame)
{
    struct Combination {
        int method, bytes, bilinear, p2200, p2700;
    };
    // Both methods run at each pixel size from 1 to 4 bytes. Method 101 is tried with bilinear on
    // and off at 2, 3 and 4 bytes; method 100 keeps it off and switches p2200 at 4 bytes instead.
    const Combination combos[] = {
        {100, 1, 0, 0, 1}, {100, 2, 0, 0, 1}, {100, 3, 0, 0, 1}, {100, 4, 0, 1, 1}, {100, 4, 0, 0, 1},
        {101, 1, 1, 0, 1}, {101, 2, 0, 0, 1}, {101, 2, 1, 0, 1}, {101, 3, 0, 0, 1}, {101, 3, 1, 0, 1},
        {101, 4, 0, 0, 1}, {101, 4, 1, 0, 1},
    };
    for (const Combination& c : combos) {
        for (int rowOrder : {0, 1}) {
            Scene s = NoiseScene(1200, 300, c.bytes, 333, 250);
            ASSERT_EQ(s.attached, kRenderOk);
            s->SetParameter(CCylinderRenderer::kParamMethod, c.method);
            s->SetParameter(CCylinderRenderer::kParamBilinear, c.bilinear);
            s->SetParameter(CCylinderRenderer::kParamForcePlain, c.p2200);
            s->SetParameter(CCylinderRenderer::kParam2700, c.p2700);
            s->SetParameter(CCylinderRenderer::kParamRowOrder, rowOrder);
            s->SetParameter(CCylinderRenderer::kParamThreads, 1);
            // Pan 355 lies five degrees from the seam, so this wide view crosses it. The
            // single-threaded frame is the yardstick for the other thread counts.
            const std::vector<uint8_t> one = s.Draw(355, 7, 95);
            for (int threads : {0, 2, 5}) {
                s->SetParameter(CCylinderRenderer::kParamThreads, threads);
                EXPECT_EQ(s.Draw(355, 7, 95), one) << "method " << c.method << " bytes " << c.bytes << " bilinear "
                                                   << c.bilinear << " threads " << threads;
            }
        }
    }
}

// The edge tables are kept while only the pan changes: every frame of a
// sequence that pans, tilts, zooms, flips the row order and resizes must equal
// the frame a fresh renderer draws for that view.
TEST(CylinderRenderer, ReusedEdgeTablesDrawAsFreshOnes)
{
    struct View {
        double pan, tilt, fov;
        int rowOrder, width;
    };
    // Each view changes one value from the view before it, apart from the third, which repeats the
    // second. A stale table therefore shows at the step whose input it failed to follow.
    const View views[] = {
        {10, 3, 80, 0, 200},  {40, 3, 80, 0, 200},  {40, 3, 80, 0, 200}, {40, -4, 80, 0, 200},
        {40, -4, 70, 0, 200}, {300, -4, 70, 0, 200}, {300, -4, 70, 1, 200}, {300, -4, 70, 1, 201},
        {90, -4, 70, 1, 201}, {90, -4, 70, 0, 201},
    };
    Scene reused = NoiseScene(800, 240, 4, 200, 150);
    ASSERT_EQ(reused.attached, kRenderOk);
    for (const View& v : views) {
        if (v.width != reused.width) {
            ASSERT_EQ(reused->SetOutputSize(v.width, reused.height), kRenderOk);
            // Scene::Draw sizes its buffer from these fields, so they have to follow the
            // renderer's new size. Four-byte pixels need no padding, hence the plain product for
            // the stride.
            reused.width = v.width;
            reused.stride = v.width * 4;
        }
        reused->SetParameter(CCylinderRenderer::kParamRowOrder, v.rowOrder);
        Scene fresh = NoiseScene(800, 240, 4, v.width, 150);
        ASSERT_EQ(fresh.attached, kRenderOk);
        fresh->SetParameter(CCylinderRenderer::kParamRowOrder, v.rowOrder);
        EXPECT_EQ(reused.Draw(v.pan, v.tilt, v.fov), fresh.Draw(v.pan, v.tilt, v.fov))
            << "pan " << v.pan << " tilt " << v.tilt << " fov " << v.fov << " rows " << v.rowOrder << " width "
            << v.width;
    }
}

} // namespace
} // namespace vorlinde::test
