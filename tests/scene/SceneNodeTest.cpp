/*
 * Checks how a scene node keeps picture, hotspots and renderer in step as projection, pan range
 * and shown state change. Awaken loads and prepares the picture and draws the hotspots, RenderView
 * draws views from it, and Hibernate takes the hotspots off and lets a file's picture go. The
 * cylinder projection holds the picture column-major, so one of 400 x 60 is 60 wide and 400 high.
 * Several tests compare bytes before and after a round trip, because a sprite left behind shows up
 * as changed pixels.
 */
#include "scene/SceneNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "imaging/PackageBuilder.h"
#include "platform/Executable.h"
#include "platform/ScreenDepth.h"
#include "scene/JumpHotspot.h"
#include "scene/LinkHotspot.h"
#include "support/BmpWriter.h"
#include "support/FakeSceneOwner.h"
#include "support/JpegWriter.h"
#include "support/RecordingDebugOutput.h"
#include "support/SceneFixtures.h"
#include "support/ScriptedMessageBox.h"
#include "support/TempFolder.h"

namespace vorlinde {
namespace {

using test::CylinderScene;

// Same size, depth and pixels, row by row (strides may differ).
::testing::AssertionResult SamePixels(const CMemoryImage& a, const CMemoryImage& b)
{
    if (a.width != b.width || a.height != b.height || a.depth != b.depth)
        return ::testing::AssertionFailure() << a.width << "x" << a.height << "x" << a.depth << " against " << b.width
                                             << "x" << b.height << "x" << b.depth;
    // Only the pixels of a row are compared; the padding up to the stride may hold other bytes.
    const size_t rowBytes = size_t(a.width) * a.depth / 8;
    for (uint32_t row = 0; row < a.height; ++row)
        if (std::memcmp(a.Pixels() + size_t(row) * a.stride, b.Pixels() + size_t(row) * b.stride, rowBytes) != 0)
            return ::testing::AssertionFailure() << "row " << row << " differs";
    return ::testing::AssertionSuccess();
}

// A 24-bit picture file of width x height with a distinct colour per pixel.
std::vector<uint8_t> PatternBmp(uint32_t width, uint32_t height)
{
    test::BmpSpec bmp;
    bmp.width = int32_t(width);
    bmp.height = int32_t(height);
    bmp.bits = test::PackRows(width, height, 24, [](uint32_t x, uint32_t y) { return x * 0x010305 + y * 0x0B0700; });
    return test::BmpFile(bmp);
}

std::vector<uint8_t> PatternJpeg(uint32_t width, uint32_t height)
{
    test::JpegSpec spec;
    spec.width = width;
    spec.height = height;
    return test::EncodeJpeg(spec, test::MakeSamples(width, height, 3, [](uint32_t x, uint32_t y, int c) {
                                   return uint8_t(x * (c + 1) + y * 3);
                               }));
}

class SceneNodeTest : public ::testing::Test {
protected:
    // The depth is set before a test body makes a node, since a node reads it in its constructor.
    // The sprites are loaded at the same 24 bits as the pictures they are drawn into.
    void SetUp() override
    {
        platform::SetScreenBitsPerPixel(24);
        test::LoadSprites(24);
    }
    // The sprites, the screen depth and the program path are shared by the whole process, so they
    // are reset before the next test starts. Nodes made in a test body are gone by then.
    void TearDown() override
    {
        CHotspot::ResetHotspotSprites();
        platform::SetScreenBitsPerPixel(0);
        platform::SetExecutablePath(std::string());
    }

    // A cylinder node of a tour whose picture is the file `path`, set up the
    // way the tour creates its nodes.
    void MakeFileNode(CSceneNode& node, test::FakeSceneOwner& owner, const std::string& path, double panRange = 0)
    {
        // The node keeps a pointer to the owner, so a test declares the owner first and it
        // outlives the node.
        node.SetOwner(&owner);
        // Zero leaves the range to be derived from the picture when the node awakens.
        node.SetPanRange(panRange);
        node.SetProjection(kProjectionCylinder);
        node.Image().SetPath(path.c_str());
        // The size comes after the projection because a node without a renderer answers 1 but
        // keeps its old size.
        node.SetViewSize(uint32_t(owner.viewWidth), uint32_t(owner.viewHeight));
    }

    test::TempFolder files;
};

// ---- Construction ----

TEST_F(SceneNodeTest, ConstructionDefaults)
{
    CSceneNode node;
    EXPECT_EQ(node.name, "noname");
    EXPECT_EQ(node.GetPanRange(), 0);
    EXPECT_EQ(node.GetProjection(), kProjectionNone);
    double pan = -1, tilt = -1, fov = -1;
    node.GetInitialView(&pan, &tilt, &fov);
    EXPECT_EQ(pan, 0);
    EXPECT_EQ(tilt, 0);
    EXPECT_EQ(fov, 180);
    EXPECT_EQ(node.ViewWidth(), 100u);
    EXPECT_EQ(node.ViewHeight(), 100u);
    EXPECT_EQ(node.ArchiveIndex(), -1);
    EXPECT_FALSE(node.IsLoaded());
    EXPECT_EQ(node.Owner(), nullptr);
    EXPECT_EQ(node.ActiveRenderer(), nullptr);
    EXPECT_EQ(node.HotspotCount(), 0);
    EXPECT_TRUE(node.storyText.empty());
    EXPECT_TRUE(node.caption.empty());
}

TEST_F(SceneNodeTest, ScreenDepthIsReadAtConstruction)
{
    struct Case {
        int bits, depth;
        bool palette;
    };
    for (Case c : {Case{8, 16, true}, Case{4, 16, false}, Case{16, 16, false}, Case{24, 24, false}, Case{32, 32, false}}) {
        SCOPED_TRACE(c.bits);
        platform::SetScreenBitsPerPixel(c.bits);
        CSceneNode node;
        // The screen changes to 32 after the node was made. A node that asked again would answer
        // 32 below, where the first case expects 16.
        platform::SetScreenBitsPerPixel(32);
        EXPECT_EQ(node.ScreenDepth(), c.depth);
        EXPECT_EQ(node.NeedsPalette(), c.palette);
    }
}

TEST_F(SceneNodeTest, WithoutARendererForwardersAnswerZeroAndLeaveOutputs)
{
    // The marks 42, 7, 8 and 9 must survive: a call that answers 0 here has not touched its
    // output, so a caller must not take the variable for a fresh value.
    CSceneNode node;
    double value = 42;
    int row = 7, column = 8, parameter = 9;
    EXPECT_EQ(node.GetMaxFov(&value), 0);
    EXPECT_EQ(node.GetMinFov(&value), 0);
    EXPECT_EQ(node.GetPanMargin(&value), 0);
    EXPECT_EQ(node.GetPanRangeOfRenderer(&value), 0);
    EXPECT_EQ(node.TiltLimitForFov(&value, 60), 0);
    EXPECT_EQ(value, 42);
    EXPECT_EQ(node.AnglesToSourcePoint(10, 10, &row, &column), 0);
    EXPECT_EQ(row, 7);
    EXPECT_EQ(column, 8);
    EXPECT_EQ(node.GetRendererParameter(2000, &parameter), 0);
    EXPECT_EQ(parameter, 9);
    EXPECT_EQ(node.SetRendererParameter(2000, 1), 0);
    EXPECT_EQ(node.GetRenderedPan(), 0);
    EXPECT_EQ(node.GetRenderedTilt(), 0);
    EXPECT_EQ(node.HotspotAt(10, 10), nullptr);
    uint8_t pixel = 0;
    EXPECT_EQ(node.RenderView(&pixel, 4, 0, 0, 60), 0);
    EXPECT_EQ(node.TurnImage(0), 0);
    // Both setters answer 1 without a renderer but differ in effect: the size is dropped and stays
    // at 100, while the pan range is stored for later.
    EXPECT_EQ(node.SetViewSize(640, 480), 1);
    EXPECT_EQ(node.ViewWidth(), 100u);
    EXPECT_EQ(node.SetPanRange(120), 1);
    EXPECT_EQ(node.GetPanRange(), 120);
}

// ---- Projections ----

TEST_F(SceneNodeTest, ProjectionSwitchesHideTheSpritesAndBringThemBack)
{
    CylinderScene scene(400, 60, 24, 360);
    CMemoryImage rowMajor;
    test::MakePatternImage(rowMajor, 400, 60, 24);
    // The first two sprites overlap, starting at rows 88 and 98, and the third is centred only ten
    // rows from the end. Pixels saved under overlapping sprites have to go back in the reverse
    // order of drawing, or part of one sprite stays.
    scene.AddLinkAt(100, 30);
    scene.AddLinkAt(110, 36);
    scene.AddLinkAt(390, 20);
    scene.node.DrawHotspots();
    CMemoryImage drawn;
    test::MakeImage(drawn, scene.Columns(), scene.Rows(), 24, [&](uint32_t x, uint32_t y, uint32_t b) {
        return scene.node.Image().Pixels()[size_t(y) * scene.node.Image().stride + x * 3 + b];
    });

    for (int other : {kProjectionFlat, kProjectionObjectMovie, kProjectionSphere}) {
        SCOPED_TRACE(other);
        // The hint belongs to a hotspot that is no longer shown after the switch, so the switch
        // has to clear it.
        scene.owner.hintText = "stale";
        scene.node.SetProjection(other);
        EXPECT_EQ(scene.node.GetProjection(), other);
        EXPECT_TRUE(SamePixels(scene.node.Image(), rowMajor));
        EXPECT_EQ(scene.owner.hintText, "");
        // Between the other projections nothing is drawn or turned.
        scene.node.SetProjection(other == kProjectionSphere ? kProjectionFlat : kProjectionSphere);
        EXPECT_TRUE(SamePixels(scene.node.Image(), rowMajor));
        scene.node.SetProjection(kProjectionCylinder);
        EXPECT_TRUE(SamePixels(scene.node.Image(), drawn));
    }
    // Choosing the cylinder again draws the same sprites once.
    scene.node.SetProjection(kProjectionCylinder);
    EXPECT_TRUE(SamePixels(scene.node.Image(), drawn));
}

TEST_F(SceneNodeTest, HoveredHotspotsDoNotDrawIntoOtherProjections)
{
    CylinderScene scene(400, 60, 24, 360);
    CMemoryImage rowMajor;
    test::MakePatternImage(rowMajor, 400, 60, 24);
    CHotspot* hotspot = scene.AddLinkAt(100, 30);
    scene.node.SetProjection(kProjectionFlat);
    // A hotspot's rows and columns count in the turned picture. Here the picture is row-major and
    // 60 rows high, so a sprite drawn at row 100 for either event would fall outside it.
    hotspot->OnEvent(kHotspotEnter);
    hotspot->OnEvent(kHotspotPress);
    EXPECT_TRUE(SamePixels(scene.node.Image(), rowMajor));
}

TEST_F(SceneNodeTest, UnknownProjectionChangesNothing)
{
    CylinderScene scene(400, 60, 24, 360);
    scene.AddLinkAt(100, 30);
    scene.node.DrawHotspots();
    const std::vector<uint8_t> before = test::Bytes(scene.node.Image());
    CViewRenderer* renderer = scene.node.ActiveRenderer();
    for (int type : {-1, 4, 99}) {
        scene.node.SetProjection(type);
        EXPECT_EQ(scene.node.GetProjection(), kProjectionCylinder);
        EXPECT_EQ(scene.node.ActiveRenderer(), renderer);
        EXPECT_EQ(test::Bytes(scene.node.Image()), before);
    }
}

TEST_F(SceneNodeTest, TurningThePictureTakesTheSpritesOffFirst)
{
    CylinderScene scene(400, 60, 24, 360);
    scene.AddLinkAt(100, 30);
    scene.node.DrawHotspots();
    const std::vector<uint8_t> drawn = test::Bytes(scene.node.Image());
    // An argument of 1 gives the picture its own row order and 0 turns it column-major again, with
    // the sprite back in place. Both calls answer 0, as a node without a renderer does, so the
    // width and the bytes are what show the turn.
    EXPECT_EQ(scene.node.TurnImage(1), 0);
    EXPECT_EQ(scene.node.Image().width, 400u);
    EXPECT_EQ(scene.node.TurnImage(0), 0);
    EXPECT_EQ(test::Bytes(scene.node.Image()), drawn);
}

// ---- Awaken and hibernate ----

TEST_F(SceneNodeTest, AwakenWithNoSizeInATourOnlyTakesTheTourSize)
{
    test::FakeSceneOwner owner;
    owner.viewWidth = 640;
    owner.viewHeight = 480;
    CSceneNode node;
    MakeFileNode(node, owner, files.Write("pano.bmp", PatternBmp(400, 60)));
    // Zero by zero in a tour answers 1 without loading, so the result alone does not tell a caller
    // that the picture is there; IsLoaded does.
    EXPECT_EQ(node.Awaken(0, 0), 1);
    EXPECT_EQ(node.ViewWidth(), 640u);
    EXPECT_EQ(node.ViewHeight(), 480u);
    EXPECT_FALSE(node.IsLoaded());
    EXPECT_FALSE(node.Image().HasPixels());

    // Outside a tour the same call loads.
    CSceneNode alone;
    alone.SetPanRange(0);
    alone.SetProjection(kProjectionCylinder);
    alone.Image().SetPath(node.Key().c_str());
    EXPECT_EQ(alone.Awaken(0, 0), 1);
    EXPECT_TRUE(alone.IsLoaded());
}

TEST_F(SceneNodeTest, AwakenLoadsPreparesAndDrawsTheHotspots)
{
    test::RecordingDebugOutput debug;
    // Declared before the node, so the recorder still receives what the node writes while it is
    // destroyed.
    test::ScopedDebugOutput scoped(debug);
    test::FakeSceneOwner owner;
    CSceneNode node;
    MakeFileNode(node, owner, files.Write("pano.bmp", PatternBmp(400, 60)), 360);
    // Added while the node has no pixels yet; Awaken has to draw it once the picture is ready.
    CHotspot* hotspot = node.AddLinkHotspot("spot", "", 90, 0, "", 0, -1);
    ASSERT_EQ(node.Awaken(320, 240), 1);
    EXPECT_TRUE(node.IsLoaded());
    EXPECT_TRUE(debug.Contains("Awaken\n"));
    // Column-major at the screen depth.
    EXPECT_EQ(node.Image().width, 60u);
    EXPECT_EQ(node.Image().height, 400u);
    EXPECT_EQ(node.Image().depth, 24u);
    EXPECT_EQ(node.ViewWidth(), 320u);
    EXPECT_FALSE(hotspot->LastBlit().Empty());

    // Awake already: only the size and the hotspots.
    const uint8_t* pixels = node.Image().Pixels();
    EXPECT_EQ(node.Awaken(200, 100), 1);
    EXPECT_EQ(node.Image().Pixels(), pixels);
    EXPECT_EQ(node.ViewWidth(), 200u);
}

TEST_F(SceneNodeTest, AnUnreadablePictureLeavesTheNodeUnloaded)
{
    // Takes the place of real message boxes, so a failed load cannot halt the test waiting for a
    // click.
    test::ScriptedMessageBox messages;
    test::FakeSceneOwner owner;
    for (const std::string& path :
         {(files.Root() / "missing.jpg").string(), files.Write("notes.txt", {1, 2, 3}),
          files.Write("broken.jpg", {0xFF, 0xD8, 0xFF, 0x00, 0x13})}) {
        SCOPED_TRACE(path);
        CSceneNode node;
        MakeFileNode(node, owner, path);
        EXPECT_EQ(node.Awaken(320, 240), 0);
        EXPECT_FALSE(node.IsLoaded());
        EXPECT_FALSE(node.Image().HasPixels());
        // Sixteen bytes are far less than a 320 x 240 view needs, so RenderView must answer 0
        // before it writes anything.
        uint8_t frame[16] = {};
        EXPECT_EQ(node.RenderView(frame, 4, 0, 0, 60), 0);
    }
}

TEST_F(SceneNodeTest, HibernateThenAwakenGivesTheFirstPixelsAgain)
{
    struct Case {
        const char* file;
        std::vector<uint8_t> bytes;
    };
    for (const Case& c : {Case{"pano.bmp", PatternBmp(400, 60)}, Case{"pano.jpg", PatternJpeg(400, 60)}}) {
        SCOPED_TRACE(c.file);
        test::RecordingDebugOutput debug;
        test::ScopedDebugOutput scoped(debug);
        test::FakeSceneOwner owner;
        CSceneNode node;
        const std::string path = files.Write(c.file, c.bytes);
        MakeFileNode(node, owner, path);
        node.AddLinkHotspot("a", "", 90, 0, "", 0, -1);
        node.AddLinkHotspot("b", "", 95, 3, "", 0, -1);
        ASSERT_EQ(node.Awaken(320, 240), 1);
        // The range was given as 0 and derived by the first Awaken; later rounds must end with the
        // same value.
        const double range = node.GetPanRange();
        const std::vector<uint8_t> first = test::Bytes(node.Image());
        const uint32_t width = node.Image().width, height = node.Image().height;

        // The second round shows that waking leaves the node fit to hibernate again, with its
        // path, hotspots and projection kept.
        for (int round = 0; round < 2; ++round) {
            EXPECT_EQ(node.Hibernate(), 1);
            EXPECT_FALSE(node.IsLoaded());
            EXPECT_FALSE(node.Image().HasPixels());
            EXPECT_EQ(node.Key(), path);
            EXPECT_EQ(node.HotspotCount(), 2);
            EXPECT_EQ(node.GetProjection(), kProjectionCylinder);
            uint8_t frame[16] = {};
            EXPECT_EQ(node.RenderView(frame, 4, 0, 0, 60), 0);
            ASSERT_EQ(node.Awaken(320, 240), 1);
            EXPECT_EQ(node.Image().width, width);
            EXPECT_EQ(node.Image().height, height);
            // Equal bytes need the picture decoded and turned the same way, and both sprites drawn
            // over clean pixels in the same order.
            EXPECT_EQ(test::Bytes(node.Image()), first);
            EXPECT_EQ(node.GetPanRange(), range);
        }
        EXPECT_TRUE(debug.Contains(" " + path + " hibernates\n"));
    }
}

TEST_F(SceneNodeTest, AMemoryPictureKeepsItsPixelsCleanAcrossHibernation)
{
    CylinderScene scene(400, 60, 24, 360);
    const std::vector<uint8_t> clean = test::Bytes(scene.node.Image());
    scene.AddLinkAt(100, 30);
    scene.node.DrawHotspots();
    const std::vector<uint8_t> drawn = test::Bytes(scene.node.Image());
    // There is no file to read again, so Hibernate must keep the picture and put back the pixels
    // under the sprite. Otherwise the next Awaken would draw over a sprite already in it.
    scene.node.Hibernate();
    EXPECT_EQ(test::Bytes(scene.node.Image()), clean);
    ASSERT_EQ(scene.node.Awaken(320, 240), 1);
    EXPECT_EQ(test::Bytes(scene.node.Image()), drawn);
}

// The pixels under a sprite are kept only while the scene is shown: a
// hotspot of a scene off screen costs its fields alone.
TEST_F(SceneNodeTest, HotspotsHoldThePixelsUnderTheirSpritesOnlyWhileShown)
{
    CylinderScene hidden(400, 60, 24, 360, /*showHotspots=*/false);
    const CHotspot* never = hidden.AddLinkAt(100, 30);
    hidden.node.DrawHotspots();
    EXPECT_FALSE(never->HoldsSavedPixels());

    CylinderScene scene(400, 60, 24, 360);
    std::vector<const CHotspot*> hotspots;
    for (int row = 40; row < 400; row += 60)
        hotspots.push_back(scene.AddLinkAt(row, 30));
    scene.node.DrawHotspots();
    for (const CHotspot* hotspot : hotspots)
        EXPECT_TRUE(hotspot->HoldsSavedPixels());
    scene.node.Hibernate();
    for (const CHotspot* hotspot : hotspots)
        EXPECT_FALSE(hotspot->HoldsSavedPixels());
    ASSERT_EQ(scene.node.Awaken(320, 240), 1);
    for (const CHotspot* hotspot : hotspots)
        EXPECT_TRUE(hotspot->HoldsSavedPixels());

    // The fields themselves stay at a few hundred bytes.
    EXPECT_LE(sizeof(CLinkHotspot), 256u);
    EXPECT_LE(sizeof(CJumpHotspot), 320u);
}

TEST_F(SceneNodeTest, HibernateSendsEveryHotspotTheLeaveEvent)
{
    CylinderScene scene(400, 60, 24, 360);
    CHotspot* hotspot = scene.AddLinkAt(100, 30);
    // Enter and press bring up the hint and take the hotspot out of rest, so the leave event has
    // something to undo.
    hotspot->OnEvent(kHotspotEnter);
    hotspot->OnEvent(kHotspotPress);
    EXPECT_EQ(scene.owner.hintText, "hint");
    scene.node.Hibernate();
    EXPECT_EQ(hotspot->State(), CHotspot::kStateAtRest);
    EXPECT_EQ(scene.owner.hintText, "");
}

TEST_F(SceneNodeTest, AwakenDerivesAMissingPanRangeOnce)
{
    test::RecordingDebugOutput debug;
    test::ScopedDebugOutput scoped(debug);
    test::FakeSceneOwner owner;
    CSceneNode node;
    MakeFileNode(node, owner, files.Write("short.bmp", PatternBmp(200, 50)));
    ASSERT_EQ(node.Awaken(320, 240), 1);
    EXPECT_NEAR(node.GetPanRange(), 264.6, 0.05);
    EXPECT_TRUE(debug.Contains("Pass0\n"));
    // The node's range and the renderer's are separate values. Both must carry the derived one, or
    // hotspots would be placed on a different scale than the view.
    double rendererRange = 0;
    EXPECT_EQ(node.GetPanRangeOfRenderer(&rendererRange), kRenderOk);
    EXPECT_NEAR(rendererRange, node.GetPanRange(), 1e-6);
}

TEST_F(SceneNodeTest, AGivenPathIsReadInsteadOfTheOwnOne)
{
    test::FakeSceneOwner owner;
    CSceneNode node;
    // The node's own path leads nowhere, so a loaded picture can only come from the third
    // argument. Its 300 columns show as the height once it is turned.
    MakeFileNode(node, owner, (files.Root() / "missing.bmp").string(), 360);
    const std::string other = files.Write("other.bmp", PatternBmp(300, 40));
    ASSERT_EQ(node.Awaken(320, 240, other), 1);
    EXPECT_EQ(node.Image().height, 300u);
}

// ---- Package mode ----

class PackageSceneTest : public SceneNodeTest {
protected:
    // A stub program followed by two pictures.
    std::string MakePackage()
    {
        const std::string stub = files.Write("stub.bin", std::vector<uint8_t>(1000, 0x5A));
        first = PatternJpeg(64, 16);
        second = PatternJpeg(80, 20);
        CPackageBuilder builder;
        // The builder gets a pointer and a length; first and second are members, so the bytes
        // outlive the Build call below.
        builder.AddMemoryEntry(1, first.data(), int32_t(first.size()), 0);
        builder.AddMemoryEntry(1, second.data(), int32_t(second.size()), 1);
        const std::string package = (files.Root() / "viewer.bin").string();
        // EXPECT_EQ and not ASSERT_EQ, as the asserting form returns without a value and does not
        // compile in a function that returns a string.
        EXPECT_EQ(builder.Build(stub.c_str(), package.c_str()), 1);
        return package;
    }
    std::vector<uint8_t> first, second;
};

TEST_F(PackageSceneTest, InPackageModeTheEntryOfTheRunningProgramIsRead)
{
    platform::SetExecutablePath(MakePackage());
    test::FakeSceneOwner owner;
    owner.packageMode = true;
    struct Case {
        int index;
        int result;
        uint32_t length;
    };
    // The package holds entries 0 and 1, whose lengths 64 and 80 tell them apart. Index 2 lies
    // past the end, and -2 is negative without being the -1 that a new node starts with; both must
    // fail.
    for (Case c : {Case{0, 1, 64}, Case{1, 1, 80}, Case{2, 0, 0}, Case{-2, 0, 0}}) {
        SCOPED_TRACE(c.index);
        CSceneNode node;
        // No such file exists, so a loaded picture can only come from the package, and the name
        // serves as the key alone.
        MakeFileNode(node, owner, "scene.jpg", 360);
        node.SetArchiveIndex(c.index);
        EXPECT_EQ(node.Awaken(320, 240), c.result);
        EXPECT_EQ(node.IsLoaded(), c.result == 1);
        if (c.result == 1) {
            EXPECT_EQ(node.Image().height, c.length);
            EXPECT_EQ(node.Image().depth, 24u);
            EXPECT_EQ(node.Key(), "scene.jpg");
        }
    }
}

TEST_F(PackageSceneTest, OutsidePackageModeOrWithoutAPackageTheEntryIsNotRead)
{
    test::ScriptedMessageBox messages;
    platform::SetExecutablePath(MakePackage());
    test::FakeSceneOwner owner;
    CSceneNode files_;
    MakeFileNode(files_, owner, "scene.jpg", 360);
    files_.SetArchiveIndex(0);
    EXPECT_EQ(files_.Awaken(320, 240), 0);   // reads "scene.jpg", which does not exist

    // From here on the mode is right but the program is not: first a file with no package in it,
    // then a path with no file.
    owner.packageMode = true;
    platform::SetExecutablePath(files.Write("plain.bin", std::vector<uint8_t>(300, 1)));
    CSceneNode damaged;
    MakeFileNode(damaged, owner, "scene.jpg", 360);
    damaged.SetArchiveIndex(0);
    EXPECT_EQ(damaged.Awaken(320, 240), 0);

    platform::SetExecutablePath((files.Root() / "gone.bin").string());
    CSceneNode missing;
    MakeFileNode(missing, owner, "scene.jpg", 360);
    missing.SetArchiveIndex(0);
    EXPECT_EQ(missing.Awaken(320, 240), 0);
}

// ---- Hotspots ----

TEST_F(SceneNodeTest, AddingPlacesAndListsButDoesNotDraw)
{
    CylinderScene scene(400, 60, 24, 360);
    const std::vector<uint8_t> clean = test::Bytes(scene.node.Image());
    CLinkHotspot* link = scene.AddLinkAt(100, 30, "movie.avi", CLinkHotspot::kLinkVideo);
    // The numbers 1 to 6 differ so that two swapped arguments are noticed: approach pan, tilt and
    // fov, then destination pan, tilt and fov. After them come the target's pan range 0, the tag 9
    // and the speed -1.
    CJumpHotspot* jump = scene.node.AddJumpHotspot("door", "to the hall", 200, 5, "hall.jpg", 1, 2, 3, 4, 5, 6, 0, 9, -1);
    EXPECT_EQ(scene.owner.captionRefreshes, 2);
    EXPECT_EQ(scene.node.HotspotCount(), 2);
    EXPECT_EQ(scene.node.Hotspot(0), link);
    EXPECT_EQ(scene.node.Hotspot(1), jump);
    EXPECT_EQ(scene.node.Hotspot(2), nullptr);
    EXPECT_EQ(test::Bytes(scene.node.Image()), clean);
    // The sprite starts 12 before its point: 100 - 12 = 88 along the rows and 30 - 12 = 18 along
    // the columns.
    EXPECT_EQ(link->RowMin(), 88);
    EXPECT_EQ(link->ColMin(), 18);
    EXPECT_EQ(link->Node(), &scene.node);
    EXPECT_EQ(link->Owner(), &scene.owner);
    EXPECT_EQ(link->HintText(), "hint");
    EXPECT_EQ(link->target, "movie.avi");
    EXPECT_EQ(link->linkType, CLinkHotspot::kLinkVideo);
    EXPECT_EQ(jump->name, "door");
    EXPECT_EQ(jump->HintText(), "to the hall");
    EXPECT_EQ(jump->Pan(), 200);
    EXPECT_EQ(jump->Tilt(), 5);
    EXPECT_EQ(jump->target, "hall.jpg");
    EXPECT_EQ(jump->approachPan, 1);
    EXPECT_EQ(jump->approachTilt, 2);
    EXPECT_EQ(jump->approachFov, 3);
    EXPECT_EQ(jump->destinationPan, 4);
    EXPECT_EQ(jump->destinationTilt, 5);
    EXPECT_EQ(jump->destinationFov, 6);
    EXPECT_EQ(jump->targetPanRange, 0);
    EXPECT_EQ(jump->tag, 9);
    // A speed of -1 takes the default of 20, while the 45 below is kept as given.
    EXPECT_EQ(jump->speed, 20);
    EXPECT_EQ(scene.node.AddJumpHotspot("fast", "", 0, 0, "x.jpg", 0, 0, 0, 0, 0, 0, 0, 0, 45)->speed, 45);
}

TEST_F(SceneNodeTest, OverlappingHotspotsAnswerTheOneAddedLast)
{
    // Run with the two positions exchanged as well, so that the order of adding decides and not
    // which hotspot is centred on the point.
    for (bool nearFirst : {true, false}) {
        SCOPED_TRACE(nearFirst);
        CylinderScene scene(400, 60, 24, 360);
        // The view's mapping is the one of the last frame drawn.
        std::vector<uint8_t> frame(size_t(scene.owner.viewWidth) * scene.owner.viewHeight * 3);
        double tiltLimit = 0;
        scene.node.TiltLimitForFov(&tiltLimit, 60);
        scene.node.RenderView(frame.data(), scene.owner.viewWidth * 3, 120, 0, 60);
        int row = 0, column = 0;
        ASSERT_EQ(scene.Renderer().ScreenToSource(&row, &column, 160, 120), kRenderOk);
        CHotspot* first = scene.AddLinkAt(nearFirst ? row : row + 6, column);
        CHotspot* second = scene.AddLinkAt(nearFirst ? row + 6 : row, column);
        EXPECT_EQ(scene.node.HotspotAt(160, 120), second);

        // A view pixel that only the first one covers, and one that neither does.
        const int onlyFirst = nearFirst ? row - 9 : row + 15;
        int found = -1, none = -1;
        // Tries each view column, since ScreenToSource goes only from view to picture. If several
        // show the wanted row the last one is kept; a -1 left over fails the assertions below.
        for (int x = 0; x < scene.owner.viewWidth; ++x) {
            int r = 0, c = 0;
            scene.Renderer().ScreenToSource(&r, &c, x, 120);
            if (r == onlyFirst)
                found = x;
            if (r == row + 30)
                none = x;
        }
        ASSERT_GE(found, 0);
        ASSERT_GE(none, 0);
        EXPECT_EQ(scene.node.HotspotAt(found, 120), first);
        EXPECT_EQ(scene.node.HotspotAt(none, 120), nullptr);
    }
}

TEST_F(SceneNodeTest, HotspotAtInOtherProjectionsFindsNothing)
{
    CylinderScene scene(400, 60, 24, 360);
    scene.AddLinkAt(0, 0);
    scene.AddLinkAt(12, 12);
    scene.node.SetProjection(kProjectionFlat);
    for (int x : {0, 12, 160})
        EXPECT_EQ(scene.node.HotspotAt(x, x), nullptr);
}

TEST_F(SceneNodeTest, PanRangeChangeMovesHotspotsProportionally)
{
    CylinderScene scene(400, 60, 24, 360);
    CHotspot* a = scene.AddLinkAt(100, 30);
    CHotspot* b = scene.AddLinkAt(300, 20);
    scene.node.DrawHotspots();
    const double panA = a->Pan(), tiltA = a->Tilt(), panB = b->Pan(), tiltB = b->Tilt();
    // Read before the change, because the renderer's vertical field follows the pan range and the
    // tilts are scaled by the ratio of new to old.
    const double oldVertical = scene.Renderer().GetMaxVerticalFov();
    const int binds = scene.owner.controllerBinds;

    EXPECT_EQ(scene.node.SetPanRange(180), 1);
    const double newVertical = scene.Renderer().GetMaxVerticalFov();
    // Were the two equal, the tilt checks below would pass with unmoved tilts and prove nothing.
    ASSERT_NE(newVertical, oldVertical);
    EXPECT_EQ(scene.node.GetPanRange(), 180);
    EXPECT_EQ(scene.owner.controllerBinds, binds + 1);
    // A pan of 90 in a range of 360 becomes 45 in 180, the same quarter of the way along the
    // picture, so the hotspot stays over the same detail.
    EXPECT_DOUBLE_EQ(a->Pan(), panA / 2);
    EXPECT_DOUBLE_EQ(b->Pan(), panB / 2);
    EXPECT_DOUBLE_EQ(a->Tilt(), tiltA / oldVertical * newVertical);
    EXPECT_DOUBLE_EQ(b->Tilt(), tiltB / oldVertical * newVertical);

    // The picture is what a scene made with that range and those hotspots shows.
    CylinderScene reference(400, 60, 24, 180);
    reference.node.AddLinkHotspot("a", "", a->Pan(), a->Tilt(), "", 0, -1);
    reference.node.AddLinkHotspot("b", "", b->Pan(), b->Tilt(), "", 0, -1);
    reference.node.DrawHotspots();
    EXPECT_EQ(test::Bytes(scene.node.Image()), test::Bytes(reference.node.Image()));
}

TEST_F(SceneNodeTest, PanRangeTheRendererRefusesIsOnlyStored)
{
    CylinderScene scene(400, 60, 24, 360);
    CHotspot* a = scene.AddLinkAt(100, 30);
    const double pan = a->Pan();
    const int binds = scene.owner.controllerBinds;
    // The answer is 1 although the renderer does not take 4 degrees, so the result does not tell a
    // caller whether the view changed. The hotspots must stay put, as they would otherwise be
    // scaled to a range that the renderer is not using.
    EXPECT_EQ(scene.node.SetPanRange(4), 1);
    EXPECT_EQ(scene.node.GetPanRange(), 4);
    EXPECT_EQ(a->Pan(), pan);
    EXPECT_EQ(scene.owner.controllerBinds, binds);
}

TEST_F(SceneNodeTest, PanRangeZeroDerivesItFromThePicture)
{
    CylinderScene scene(200, 50, 24, 360);
    // The picture is loaded already, so the range is derived at once instead of at the next
    // Awaken.
    EXPECT_EQ(scene.node.SetPanRange(0), 1);
    EXPECT_NEAR(scene.node.GetPanRange(), 264.6, 0.05);
}

TEST_F(SceneNodeTest, HotspotsAreDrawnOnlyInATourThatShowsThem)
{
    CylinderScene hidden(400, 60, 24, 360, /*showHotspots=*/false);
    const std::vector<uint8_t> clean = test::Bytes(hidden.node.Image());
    hidden.AddLinkAt(100, 30);
    hidden.node.DrawHotspots();
    EXPECT_EQ(test::Bytes(hidden.node.Image()), clean);

    // The owner's flag is looked up when drawing, so switching it on is enough and the hotspot
    // need not be added again.
    hidden.owner.showHotspots = true;
    hidden.node.DrawHotspots();
    EXPECT_NE(test::Bytes(hidden.node.Image()), clean);
    hidden.node.EraseHotspots();
    EXPECT_EQ(test::Bytes(hidden.node.Image()), clean);
}

// ---- Rendering ----

TEST_F(SceneNodeTest, RenderViewDrawsWithTheActiveRendererAndRemembersTheView)
{
    CylinderScene scene(400, 60, 24, 360);
    std::vector<uint8_t> frame(size_t(scene.owner.viewWidth) * scene.owner.viewHeight * 3, 0);
    double maxFov = 0;
    ASSERT_EQ(scene.node.GetMaxFov(&maxFov), kRenderOk);
    double tiltLimit = 0;
    scene.node.TiltLimitForFov(&tiltLimit, 30);
    EXPECT_EQ(scene.node.RenderView(frame.data(), scene.owner.viewWidth * 3, 45, 0, 30), 1);
    // Counts the bytes that are still 0; a frame left untouched would have as many as its size.
    EXPECT_NE(std::count(frame.begin(), frame.end(), 0), std::ptrdiff_t(frame.size()));
    EXPECT_NEAR(scene.node.GetRenderedPan(), 45, 1e-9);
    EXPECT_NEAR(scene.node.GetRenderedTilt(), 0, 1e-9);
    EXPECT_EQ(scene.node.SetRendererParameter(kRendererParamSmoothing, 1), kRenderOk);
    int smoothing = 0;
    EXPECT_EQ(scene.node.GetRendererParameter(kRendererParamSmoothing, &smoothing), kRenderOk);
    EXPECT_EQ(smoothing, 1);
}


// ---- Spheres and picture edits ----

// How a sphere node learns its pan range: an equirectangular picture spans
// the whole turn unless a range is given.
struct SphereRangeCase {
    const char* what;
    double given;
    // What Awaken must leave in both the node and its renderer; a given 120 is kept although the
    // picture alone would give 360.
    double expected;
};

class SphereRangeTest : public SceneNodeTest, public ::testing::WithParamInterface<SphereRangeCase> {};

TEST_P(SphereRangeTest, AnEquirectangularPictureSpansTheFullTurn)
{
    const SphereRangeCase& c = GetParam();
    test::FakeSceneOwner owner;
    CSceneNode node;
    node.SetOwner(&owner);
    node.SetPanRange(c.given);
    node.SetProjection(kProjectionSphere);
    node.Image().SetPath(files.Write("earth.jpg", PatternJpeg(64, 32)).c_str());
    ASSERT_EQ(node.Awaken(320, 240), 1);
    EXPECT_EQ(node.GetPanRange(), c.expected) << c.what;
    double rendererRange = 0;
    EXPECT_EQ(node.GetPanRangeOfRenderer(&rendererRange), kRenderOk);
    EXPECT_EQ(rendererRange, c.expected) << c.what;
    // Deriving it again (the scene dialog's derive button) keeps the full turn.
    node.DerivePanRange();
    // Deriving sets aside a range that was given: the 120 case moves to 360 here.
    EXPECT_EQ(node.GetPanRange(), 360) << c.what;
    EXPECT_EQ(node.SetPanRange(0), 1);
    EXPECT_EQ(node.GetPanRange(), 360) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Ranges, SphereRangeTest,
                         ::testing::Values(SphereRangeCase{"no range", 0, 360}, SphereRangeCase{"given 360", 360, 360},
                                           SphereRangeCase{"given 120", 120, 120}));

// Mirror and flip act on the picture as it is shown, also while the cylinder
// holds it turned column-major.
class PictureEditTest : public SceneNodeTest, public ::testing::WithParamInterface<int> {};

TEST_P(PictureEditTest, MirrorAndFlipActOnThePictureAsShown)
{
    // Unequal sides reveal a swapped width and height, and the odd height leaves a middle row that
    // a flip must keep in place.
    constexpr uint32_t kWidth = 12, kHeight = 5;
    CMemoryImage shown;
    test::MakePatternImage(shown, kWidth, kHeight, 24);
    for (const bool mirror : {true, false}) {
        test::FakeSceneOwner owner;
        owner.showHotspots = false;
        CSceneNode node;
        node.SetOwner(&owner);
        node.SetPanRange(360);
        node.Image().SetPath(test::kMemoryPicture);
        // These pixels, not a file, are what Awaken prepares, turned column-major for the
        // cylinder.
        test::MakePatternImage(node.Image(), kWidth, kHeight, 24);
        node.SetProjection(GetParam());
        ASSERT_EQ(node.Awaken(uint32_t(owner.viewWidth), uint32_t(owner.viewHeight)), 1);
        if (mirror)
            node.MirrorImage();
        else
            node.FlipImage();
        // Back to the picture's own orientation to compare.
        node.SetProjection(kProjectionFlat);
        const CMemoryImage& edited = node.Image();
        ASSERT_EQ(edited.width, kWidth);
        ASSERT_EQ(edited.height, kHeight);
        for (uint32_t y = 0; y < kHeight; ++y)
            for (uint32_t x = 0; x < kWidth; ++x) {
                // Where the pixel came from: mirrored, x = 0 takes x = 11; flipped, y = 0 takes y
                // = 4 and y = 2 takes itself.
                const uint32_t fromX = mirror ? kWidth - 1 - x : x;
                const uint32_t fromY = mirror ? y : kHeight - 1 - y;
                ASSERT_EQ(test::PixelBytes(edited, x, y), test::PixelBytes(shown, fromX, fromY))
                    << (mirror ? "mirror" : "flip") << " at " << x << "," << y;
            }
    }
}

// Under the cylinder, left and right of the shown picture are the first and last rows in memory,
// so mirror and flip must work on exchanged axes there.
INSTANTIATE_TEST_SUITE_P(Projections, PictureEditTest,
                         ::testing::Values(kProjectionCylinder, kProjectionFlat, kProjectionSphere));

} // namespace
} // namespace vorlinde
