// A sphere picture decoded only where one view reads it draws that view
// exactly as the whole picture does.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "imaging/ImageStatus.h"
#include "imaging/MemoryImage.h"
#include "imaging/Projection.h"
#include "imaging/ScenePicture.h"
#include "render/SphereCoverage.h"
#include "render/SphereRenderer.h"
#include "support/JpegWriter.h"
#include "support/TempFolder.h"

namespace vorlinde::test {
namespace {

// Wider than the classic arithmetic's limit, and neither side a multiple of
// an iMCU, so that crops meet the picture's ragged right and bottom edges.
constexpr uint32_t kWidth = 1100;
constexpr uint32_t kHeight = 550;
constexpr int kOutWidth = 320;
constexpr int kOutHeight = 200;

// Each channel has its own slopes, so swapped channels show as well as shifted pixels. Texture(10,
// 20, 0) is 30 + 100 + 25 + 30 = 185, and the mask wraps larger sums to a byte.
uint8_t Texture(uint32_t x, uint32_t y, int c)
{
    return static_cast<uint8_t>((x * (3 + c) + y * (5 - c) + ((x * y) >> 3) + ((x ^ y) & 31)) & 0xFF);
}

// One JPEG flavour to encode. The name becomes the test's suffix, so it may hold letters and
// digits only.
struct PictureCase {
    const char* name;
    int components;
    bool fullChroma;
    bool progressive;
    bool band;  // a light grey block where the band test looks
};

std::vector<uint8_t> MakeJpeg(const PictureCase& c)
{
    JpegSpec spec;
    spec.width = kWidth;
    spec.height = kHeight;
    spec.components = c.components;
    spec.input = c.components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    spec.fullChroma = c.fullChroma;
    spec.progressive = c.progressive;
    spec.quality = 90;
    // With the band on, columns 0 to 63 of rows 518 to 549 get 180 in every component, which makes
    // them grey; all other pixels keep the texture.
    return EncodeJpeg(spec, MakeSamples(kWidth, kHeight, c.components, [&](uint32_t x, uint32_t y, int k) {
        // Flat grey survives compression exactly, so the band is found.
        if (c.band && x < 64 && y + 32 >= kHeight)
            return uint8_t(180);
        return Texture(x, y, k);
    }));
}

struct View {
    double pan, tilt, fov;
    bool smooth;
};

// Gives 32 views: four pans, four tilts and two fields of view. Every third one, starting with the
// second, is smooth. As three divides neither the eight views of a pan nor the two fields of view,
// the smooth ones fall on different tilts and fields from pan to pan.
std::vector<View> ViewGrid()
{
    std::vector<View> views;
    int k = 0;
    for (double pan : {-180.0, -100.0, 60.0, 179.5})
        for (double tilt : {-90.0, -45.0, 0.0, 88.0})
            for (double fov : {10.0, 100.0})
                views.push_back({pan, tilt, fov, (k++ % 3) == 1});
    return views;
}

// The buffer starts at 0x5A throughout, so a pixel that only one of two compared draws writes
// shows up as a difference.
std::vector<uint8_t> Draw(const CMemoryImage& image, int depth, const View& v)
{
    CSphereRenderer renderer;
    renderer.Attach(&image, 360, depth);
    renderer.SetOutputSize(kOutWidth, kOutHeight);
    renderer.SetParameter(CSphereRenderer::kParamBilinear, v.smooth ? 1 : 0);
    // Rows are packed without padding: 640, 960 and 1280 bytes at 16, 24 and 32 bits.
    const int stride = kOutWidth * depth / 8;
    std::vector<uint8_t> out(size_t(stride) * kOutHeight, 0x5A);
    EXPECT_EQ(renderer.Draw(out.data(), stride, v.pan, v.tilt, v.fov), kRenderOk);
    return out;
}

// Reads the picture with a request for the part that this view needs. The request stays with the
// caller, who checks its used and decoded fields afterwards.
int ReadRegion(CMemoryImage& image, const std::string& path, int depth, const View& v, OneViewRequest& request)
{
    request.path = path;
    // The callback gets the picture's full size, while a picture with the grey band ends up
    // kGreyBandRows shorter, so that count goes into the region too. It holds the view by
    // reference and must not run once the view is gone.
    request.region = [&](uint32_t w, uint32_t h) {
        return sphere::UntrimmedViewRegion(w, h, kGreyBandRows, v.pan, v.tilt, v.fov, kOutWidth, kOutHeight);
    };
    SetOneViewRequest(&request);
    PictureSetup setup{depth, false, kProjectionSphere, 360};
    const int status = ReadPreparedPicture(image, path, setup, nullptr);
    // The request is registered by address and its callback refers to the caller's view, so it has
    // to be withdrawn before either goes out of scope.
    SetOneViewRequest(nullptr);
    return status;
}

class OneViewRegionTest : public ::testing::TestWithParam<PictureCase> {};

TEST_P(OneViewRegionTest, EveryViewDrawsAsFromTheWholePicture)
{
    TempFolder folder;
    const std::string path = folder.Write("pano_vts.jpg", MakeJpeg(GetParam()));
    for (int depth : {16, 24, 32}) {
        SCOPED_TRACE(depth);
        CMemoryImage whole;
        PictureSetup setup{depth, false, kProjectionSphere, 360};
        ASSERT_EQ(ReadPreparedPicture(whole, path, setup, nullptr), kImageOk);
        EXPECT_EQ(whole.height, GetParam().band ? kHeight - kGreyBandRows : kHeight);
        // Counts the views that decoded less than the full picture. Without it the test would also
        // pass if every request ended in a whole decode.
        int partial = 0;
        for (const View& v : ViewGrid()) {
            SCOPED_TRACE(testing::Message() << "pan " << v.pan << " tilt " << v.tilt << " fov " << v.fov
                                            << (v.smooth ? " smooth" : ""));
            CMemoryImage part;
            OneViewRequest request;
            ASSERT_EQ(ReadRegion(part, path, depth, v, request), kImageOk);
            // Matching pixels alone would not show that the request was honoured, since an
            // ordinary whole read draws the same.
            ASSERT_TRUE(request.used);
            // A partly decoded picture still reports the whole picture's size, so the renderer
            // maps angles to the same pixels.
            EXPECT_EQ(part.width, whole.width);
            EXPECT_EQ(part.height, whole.height);
            if (!(request.decoded == PictureRegion{0, 0, kWidth, kHeight}))
                ++partial;
            EXPECT_EQ(Draw(part, depth, v), Draw(whole, depth, v));
        }
        // Narrow views away from the seam and the poles decode a part only.
        EXPECT_GT(partial, 8);
    }
}

INSTANTIATE_TEST_SUITE_P(Pictures, OneViewRegionTest,
                         ::testing::Values(PictureCase{"Chroma420", 3, false, false, false},
                                           PictureCase{"Chroma444", 3, true, false, false},
                                           PictureCase{"Grey", 1, false, false, false},
                                           PictureCase{"Progressive", 3, false, true, false},
                                           PictureCase{"GreyBand", 3, false, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OneViewRegion, OtherPathsAndTheCylinderDecodeWholePictures)
{
    TempFolder folder;
    const std::string path = folder.Write("pano_vts.jpg", MakeJpeg({"Chroma420", 3, false, false, false}));
    OneViewRequest request;
    request.path = path + ".other";
    // One pixel could not serve any real view.
    request.region = [](uint32_t, uint32_t) { return PictureRegion{0, 0, 1, 1}; };
    SetOneViewRequest(&request);
    CMemoryImage image;
    PictureSetup sphereSetup{32, false, kProjectionSphere, 360};
    EXPECT_EQ(ReadPreparedPicture(image, path, sphereSetup, nullptr), kImageOk);
    // Now the path matches, so the projection alone must keep the request from being used. The
    // single check at the end covers both reads.
    request.path = path;
    PictureSetup cylinderSetup{32, false, kProjectionCylinder, 0};
    EXPECT_EQ(ReadPreparedPicture(image, path, cylinderSetup, nullptr), kImageOk);
    SetOneViewRequest(nullptr);
    EXPECT_FALSE(request.used);
}

TEST(OneViewRegion, BrokenDataFailsAsInAWholeDecode)
{
    TempFolder folder;
    std::vector<uint8_t> bytes = MakeJpeg({"Chroma420", 3, false, false, false});
    // Past the rows a view of the top reads: only a check of the whole stream finds it.
    std::vector<uint8_t> truncated(bytes.begin(), bytes.begin() + bytes.size() * 3 / 4);
    // In JPEG data 0xFF introduces a marker, so a run of 64 breaks the coded stream while the file
    // keeps its length.
    std::vector<uint8_t> corrupt = bytes;
    for (size_t i = corrupt.size() * 3 / 4; i < corrupt.size() * 3 / 4 + 64; ++i)
        corrupt[i] = 0xFF;
    for (const auto& broken : {truncated, corrupt}) {
        const std::string path = folder.Write("broken_vts.jpg", broken);
        CMemoryImage image;
        OneViewRequest request;
        EXPECT_NE(ReadRegion(image, path, 32, View{60, 60, 20, false}, request), kImageOk);
        // A failed read must not leave a partly decoded picture behind.
        EXPECT_FALSE(image.HasPixels());
    }
}

// A view and whether its window must span the full width and the full height of the source.
struct WindowCase {
    const char* name;
    View view;
    bool allColumns;
    bool allRows;
};

class ViewSourceRegionTest : public ::testing::TestWithParam<WindowCase> {};

TEST_P(ViewSourceRegionTest, SeamsAndPolesWidenTheWindow)
{
    const WindowCase& c = GetParam();
    const PictureRegion w = sphere::ViewSourceRegion(sphere::MakeCoverage(8000, 4000, 360, 90, -90), 8000, 4000,
                                                     c.view.pan, c.view.tilt, c.view.fov, 1920, 1080);
    EXPECT_EQ(w.left == 0 && w.right == 8000, c.allColumns);
    EXPECT_EQ(w.top == 0 && w.bottom == 4000, c.allRows);
    // The pan column lies inside every window.
    const uint32_t panColumn = uint32_t(8000 * (c.view.pan < 0 ? c.view.pan + 360 : c.view.pan) / 360) % 8000;
    // Left is inclusive and right exclusive. Pan -170 counts as 190 and gives column 4222; pan 450
    // gives 10000, which wraps to 2000.
    EXPECT_LE(w.left, panColumn);
    EXPECT_GT(w.right, panColumn);
}

// Near a pole a view meets every longitude, so it needs all columns but not all rows. Pan 450
// still gets a narrow window like 90, whereas 800, more than two turns, is expected to take the
// full width.
INSTANTIATE_TEST_SUITE_P(
    Cases, ViewSourceRegionTest,
    ::testing::Values(WindowCase{"Narrow", {90, 0, 30, false}, false, false},
                      WindowCase{"AcrossTheSeam", {0, 0, 30, false}, true, false},
                      WindowCase{"JustShortOfTheSeam", {-170, 10, 10, false}, false, false},
                      WindowCase{"OverThePole", {90, 80, 60, false}, true, false},
                      WindowCase{"StraightDown", {90, -90, 30, false}, true, false},
                      WindowCase{"MoreThanATurn", {450, 0, 30, false}, false, false},
                      WindowCase{"TwoTurns", {800, 0, 30, false}, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A small picture, a tilt beyond the pole and a field of 180 degrees, whose half angle has no
// finite tangent, each give the full picture instead of a window. A picture without pixels gives
// an empty region.
TEST(ViewSourceRegion, SmallPicturesAndOddViewsReadEverything)
{
    const PictureRegion small =
        sphere::ViewSourceRegion(sphere::MakeCoverage(1024, 512, 360, 90, -90), 1024, 512, 90, 0, 30, 640, 480);
    EXPECT_EQ(small, (PictureRegion{0, 0, 1024, 512}));
    const PictureRegion backwards =
        sphere::ViewSourceRegion(sphere::MakeCoverage(4000, 2000, 360, 90, -90), 4000, 2000, 90, -95, 30, 640, 480);
    EXPECT_EQ(backwards, (PictureRegion{0, 0, 4000, 2000}));
    const PictureRegion flat =
        sphere::ViewSourceRegion(sphere::MakeCoverage(4000, 2000, 360, 90, -90), 4000, 2000, 90, 0, 180, 640, 480);
    EXPECT_EQ(flat, (PictureRegion{0, 0, 4000, 2000}));
    EXPECT_TRUE(sphere::ViewSourceRegion(sphere::Coverage{}, 0, 0, 0, 0, 60, 640, 480).Empty());
}

} // namespace
} // namespace vorlinde::test
