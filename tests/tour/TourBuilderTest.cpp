// Building a tour as the readers do, and showing its first view as the viewer
// does on opening.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/ScreenDepth.h"
#include "render/ObjectRenderer.h"
#include "scene/JumpHotspot.h"
#include "scene/LinkHotspot.h"
#include "tour/TourFixtures.h"
#include "tour/TourManager.h"
#include "tour/TourOpener.h"
#include "support/ScriptedMessageBox.h"

namespace vorlinde {
namespace {

using test::TourTest;

// A scene is looked up by the path of its picture, not by its name, so FindScene gets the same
// string that AddScene got. Each number passed in is a different one, so two fields filled from
// swapped arguments would fail here.
TEST_F(TourTest, AddSceneMakesAHiddenSceneWithTheRecordsFields)
{
    const std::string path = Picture("hall.jpg");
    // After the path come the pan range 200, then the opening view as pan 10, tilt -5 and fov 70,
    // then the story text and the archive index.
    ASSERT_EQ(tour.AddScene(kProjectionSphere, "hall", "The hall", path, 200, 10, -5, 70, "A story", 4), 1);
    CSceneNode* scene = tour.FindScene(path);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->name, "hall");
    EXPECT_EQ(scene->caption, "The hall");
    EXPECT_EQ(scene->storyText, "A story");
    EXPECT_EQ(scene->ArchiveIndex(), 4);
    EXPECT_EQ(scene->GetProjection(), kProjectionSphere);
    EXPECT_DOUBLE_EQ(scene->GetPanRange(), 200);
    double pan = 0, tilt = 0, fov = 0;
    scene->GetInitialView(&pan, &tilt, &fov);
    EXPECT_DOUBLE_EQ(pan, 10);
    EXPECT_DOUBLE_EQ(tilt, -5);
    EXPECT_DOUBLE_EQ(fov, 70);
    // Adding only registers the scene. Nothing becomes current and no pixels are read until
    // something like StartAt shows it.
    EXPECT_FALSE(tour.HasScene());
    EXPECT_FALSE(scene->IsLoaded());
}

// The path is the key, so a second record for the same path answers 1 like the first but changes
// the existing node instead of adding another.
TEST_F(TourTest, APictureNamedAgainUpdatesTheTextsAndViewOfItsScene)
{
    const std::string path = Picture("hall.jpg");
    ASSERT_EQ(tour.AddScene(kProjectionFlat, "first", "First", path, 120, 1, 2, 3, "one", 2), 1);
    // No argument except the path repeats the first record's value, so each expectation below
    // shows which of the two records a field came from.
    ASSERT_EQ(tour.AddScene(kProjectionCylinder, "second", "Second", path, 360, 4, 5, 6, "two", 3), 1);
    EXPECT_EQ(tour.SceneCount(), 1);
    CSceneNode* scene = tour.FirstScene();
    EXPECT_EQ(scene->name, "second");
    EXPECT_EQ(scene->caption, "Second");
    EXPECT_EQ(scene->storyText, "two");
    double pan = 0, tilt = 0, fov = 0;
    scene->GetInitialView(&pan, &tilt, &fov);
    EXPECT_DOUBLE_EQ(pan, 4);
    EXPECT_DOUBLE_EQ(fov, 6);
    // What the first record set up stays.
    EXPECT_EQ(scene->GetProjection(), kProjectionFlat);
    // Still 120 and not the 360 of the second record, just as the archive index below stays 2 and
    // not 3.
    EXPECT_DOUBLE_EQ(scene->GetPanRange(), 120);
    EXPECT_EQ(scene->ArchiveIndex(), 2);
}

TEST_F(TourTest, AddObjectSceneSetsUpAnObjectMovie)
{
    const std::string path = Picture("vase.jpg", 320, 32);
    // Of the numbers after the path, 10 is read back as the frame count, 3 as the start value and
    // 2.5 as objectParameter.
    ASSERT_EQ(tour.AddObjectScene("vase", "Vase", path, 0, 10, 3, 2.5, "turn it", -1), 1);
    CSceneNode* scene = tour.FindScene(path);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->GetProjection(), kProjectionObjectMovie);
    EXPECT_EQ(scene->name, "vase");
    EXPECT_EQ(scene->caption, "Vase");
    EXPECT_EQ(scene->storyText, "turn it");
    EXPECT_EQ(scene->ArchiveIndex(), -1);
    EXPECT_DOUBLE_EQ(scene->objectParameter, 2.5);
    // These two values are not fields of the scene but are asked of its renderer by parameter id.
    // Both locals start at 0, which neither expected value is, so a parameter left unanswered
    // fails the test.
    int frames = 0, start = 0;
    scene->GetRendererParameter(CObjectRenderer::kParamFrameCount, &frames);
    scene->GetRendererParameter(CObjectRenderer::kParam3001, &start);
    EXPECT_EQ(frames, 10);
    EXPECT_EQ(start, 3);
}

// An add with an unknown scene key answers 0 and changes nothing. Keys are compared with case,
// even where the file system would take both spellings for one file.
TEST_F(TourTest, HotspotAddsNeedTheirSceneByItsExactKey)
{
    const std::string path = Picture("hall.jpg");
    std::string otherCase = path;
    // "hall.jpg" has 8 characters, so the replacement starts at its first letter and changes the 4
    // letters of the name, leaving the folder and the extension alone.
    otherCase.replace(otherCase.size() - 8, 4, "HALL");
    ASSERT_EQ(tour.AddScene(0, "hall", "Hall", path, 0, 0, 0, 60, "", -1), 1);

    EXPECT_EQ(tour.AddJumpHotspot("nowhere.jpg", "j", "h", "t.jpg", 0, 0, 0, 0, 0, 60, 0, 0, 60), 0);
    EXPECT_EQ(tour.AddJumpHotspot(otherCase, "j", "h", "t.jpg", 0, 0, 0, 0, 0, 60, 0, 0, 60), 0);
    EXPECT_EQ(tour.AddLinkHotspot("nowhere.jpg", "l", "h", "http://x/", 0, 0, 0, 0, -1), 0);
    EXPECT_EQ(tour.AddLinkHotspot(otherCase, "l", "h", "http://x/", 0, 0, 0, 0, -1), 0);
    CSceneNode* scene = tour.FindScene(path);
    // None of the four refused adds left a hotspot behind, so indexes 0 and 1 below belong to the
    // two accepted ones, in the order they were added.
    EXPECT_EQ(scene->HotspotCount(), 0);

    // After the target come the hotspot's own place (30, 4) and tag 9, then the approach view (31,
    // 5, 50) in the scene being left, then the destination view (200, -2, 70) in the target.
    ASSERT_EQ(tour.AddJumpHotspot(path, "door", "To the tower", "tower.jpg", 30, 4, 9, 31, 5, 50, 200, -2, 70), 1);
    ASSERT_EQ(tour.AddLinkHotspot(path, "bell", "Ring", "bell.wav", 60, -4, 123, CLinkHotspot::kLinkAudio, 3), 1);
    ASSERT_EQ(scene->HotspotCount(), 2);

    // Hotspot answers a base pointer. The cast gives null for another class, so the assertion that
    // follows also checks which kind was created.
    auto* jump = dynamic_cast<CJumpHotspot*>(scene->Hotspot(0));
    ASSERT_NE(jump, nullptr);
    EXPECT_EQ(jump->name, "door");
    EXPECT_EQ(jump->HintText(), "To the tower");
    EXPECT_EQ(jump->target, "tower.jpg");
    EXPECT_DOUBLE_EQ(jump->Pan(), 30);
    EXPECT_DOUBLE_EQ(jump->Tilt(), 4);
    EXPECT_EQ(jump->tag, 9);
    EXPECT_DOUBLE_EQ(jump->approachPan, 31);
    EXPECT_DOUBLE_EQ(jump->approachTilt, 5);
    EXPECT_DOUBLE_EQ(jump->approachFov, 50);
    EXPECT_DOUBLE_EQ(jump->destinationPan, 200);
    EXPECT_DOUBLE_EQ(jump->destinationTilt, -2);
    EXPECT_DOUBLE_EQ(jump->destinationFov, 70);
    // The target's pan range comes from its picture; the speed is the default.
    EXPECT_DOUBLE_EQ(jump->targetPanRange, 0);
    EXPECT_DOUBLE_EQ(jump->speed, CJumpHotspot::kDefaultSpeed);

    auto* link = dynamic_cast<CLinkHotspot*>(scene->Hotspot(1));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->name, "bell");
    EXPECT_EQ(link->HintText(), "Ring");
    EXPECT_EQ(link->target, "bell.wav");
    EXPECT_EQ(link->linkType, CLinkHotspot::kLinkAudio);
    // The tour passes itself as the owner, so the link holds a pointer to the very object that
    // holds its scene.
    EXPECT_EQ(link->Owner(), &tour);
}

TEST_F(TourTest, StartAtShowsTheSceneAndRemembersTheOneLeft)
{
    const std::string a = Picture("a.jpg"), b = Picture("b.jpg");
    tour.AddScene(0, "a", "A", a, 0, 0, 0, 60, "", -1);
    tour.AddScene(0, "b", "B", b, 0, 0, 0, 60, "", -1);
    // An unknown key answers 0 and leaves the tour without a current scene. It also tells the
    // listener nothing, which is why one change is counted after the next call.
    EXPECT_EQ(tour.StartAt("c.jpg"), 0);
    EXPECT_FALSE(tour.HasScene());

    EXPECT_EQ(tour.StartAt(a), 1);
    CSceneNode* first = tour.CurrentScene();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Key(), a);
    EXPECT_TRUE(first->IsLoaded());
    EXPECT_FALSE(tour.HasHistory());
    ASSERT_EQ(listener.changes.size(), 1u);
    EXPECT_EQ(listener.changes[0].first, nullptr);

    EXPECT_EQ(tour.StartAt(b), 1);
    // Comparing the whole list shows that the first scene was recorded exactly once. Its node
    // stays in the tour and the pointer stays good, while its pixels are given up.
    EXPECT_EQ(tour.History(), std::vector<CSceneNode*>{first});
    EXPECT_FALSE(first->IsLoaded());
}

// What the viewer does on opening a picture or a tour, step by step, without
// a window: the surface then holds exactly the scene's view at the
// controller's angles.
TEST(TourFirstView, TheOpeningSequenceRendersTheSceneIntoTheSurface)
{
    // This test does not use the TourTest fixture, so it loads the sprites itself and has to undo
    // the global state at its end.
    test::LoadSprites(24);
    test::TempFolder folder;
    const std::string path = folder.Write("first.jpg", test::PanoramaJpeg(320, 64));
    struct Route {
        const char* name;
        std::function<void(CTourManager&)> open;
    };
    // Both routes must lead to the same kind of picture. An ASSERT inside a lambda leaves only
    // that lambda, so the checks in the loop still run after a failed open.
    const Route routes[] = {
        {"picture", [&](CTourManager& tour) { ASSERT_NE(tour.OpenScene(path, 0, true, kProjectionCylinder), nullptr); }},
        {"reader",
         [&](CTourManager& tour) {
             ASSERT_EQ(tour.AddScene(kProjectionCylinder, "first", "First", path, 0, 0, 0, 90, "", -1), 1);
             ASSERT_EQ(tour.StartAt(path), 1);
         }},
    };
    for (int depth : {16, 24, 32}) {
        for (const Route& route : routes) {
            SCOPED_TRACE(::testing::Message() << route.name << " at depth " << depth);
            // Set before the tour exists, so that the surface it makes takes this depth.
            platform::SetScreenBitsPerPixel(depth);
            CTourManager tour;
            ASSERT_EQ(tour.SetViewSize(nullptr, 96, 64), 1);
            route.open(tour);
            const CPreferences preferences;
            tour.ApplyPreferences(preferences);
            tour.BindController();
            // The step comes before the drawing, as in the frame loop. The reference reads the
            // angles afterwards, so the comparison also holds if this step has changed them.
            tour.Step(0);
            ASSERT_EQ(tour.RenderFrame(), 1);

            const CDibSurface& surface = tour.Surface();
            ASSERT_TRUE(surface.HasBitmap());
            EXPECT_EQ(surface.Width(), 96);
            EXPECT_EQ(surface.Height(), 64);
            EXPECT_EQ(surface.Depth(), depth);

            // The same picture and view rendered by a scene of its own.
            CSceneNode reference;
            // Range, projection and path are the same as in both routes and are set before Awaken,
            // which needs them to prepare the picture.
            reference.SetPanRange(0);
            reference.SetProjection(kProjectionCylinder);
            reference.Image().SetPath(path.c_str());
            ASSERT_EQ(reference.Awaken(96, 64), 1);
            // The preferences may have changed the smoothing of the tour's scene. Without copying
            // it, the two renderings could differ in filtering alone.
            int smoothing = 0;
            tour.CurrentScene()->GetRendererParameter(kRendererParamSmoothing, &smoothing);
            reference.SetRendererParameter(kRendererParamSmoothing, smoothing);
            CDibSurface expected;
            ASSERT_EQ(expected.Create(nullptr, 96, 64, depth, 0), 1);
            ASSERT_EQ(reference.RenderView(expected.Pixels(), expected.Stride(), tour.CurrentPan(),
                                           tour.CurrentTilt(), tour.CurrentFov()),
                      1);
            // SurfaceBytes leaves out the row padding, so only real pixels are compared.
            const std::vector<uint8_t> bytes = test::SurfaceBytes(surface);
            EXPECT_EQ(bytes, test::SurfaceBytes(expected));
            // Two black surfaces would be equal too. At 24 bits there are 96 x 64 x 3 = 18432
            // bytes, and more than 9216 of them must not be zero.
            EXPECT_GT(std::count_if(bytes.begin(), bytes.end(), [](uint8_t b) { return b != 0; }),
                      std::ptrdiff_t(bytes.size() / 2));
        }
    }
    // Screen depth and sprites outlive this test, so both are put back for the next one.
    platform::SetScreenBitsPerPixel(0);
    CHotspot::ResetHotspotSprites();
}

// ---- Opening a picture as the viewer does ----

TEST_F(TourTest, ABrokenPictureOpensNoTourAndIsReportedOnce)
{
    // This local hides the fixture's member of the same name, and the count at the end is read
    // from it.
    test::ScriptedMessageBox boxes;
    std::vector<uint8_t> broken = test::PanoramaJpeg(320, 64);
    // Keeping the first third leaves a file that starts as a proper JPEG and then breaks off.
    broken.resize(broken.size() / 3);
    const std::string path = folder.Write("broken_vts.jpg", broken);
    const TourOpenResult opened = OpenTourFile(tour, path);
    EXPECT_EQ(opened.result, 0);
    // The decoder's own report is the only one.
    EXPECT_EQ(opened.message, 0);
    EXPECT_EQ(boxes.calls.size(), 1u);
}

TEST_F(TourTest, ASphereWithoutANumberTurnsAllTheWayRound)
{
    // The name ends in "_vts" with no number after it. The opener then takes the picture as a
    // sphere with a range of 360.
    const std::string path = folder.Write("earth_vts.jpg", test::PanoramaJpeg(128, 64));
    ASSERT_EQ(OpenTourFile(tour, path).result, 1);
    CompleteTourOpen(tour, CPreferences{});
    CSceneNode* scene = tour.CurrentScene();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->GetProjection(), kProjectionSphere);
    EXPECT_EQ(scene->GetPanRange(), 360);
    // Dragging to the right turns the view where a range of 0 holds it at pan 0.
    tour.OnLButtonDown(1, kViewWidth / 2, kViewHeight / 2);
    // The pointer goes from x = 32 to x = 63 and the button stays down for all 20 frames, two
    // seconds on the fake clock. Only the size of the pan is checked, not its direction.
    tour.OnMouseMove(1, kViewWidth - 1, kViewHeight / 2);
    for (int i = 0; i < 20; ++i)
        Frame();
    tour.OnLButtonUp(0, kViewWidth - 1, kViewHeight / 2);
    EXPECT_GT(std::abs(tour.CurrentPan()), 5);
}

} // namespace
} // namespace vorlinde
