#include "tour/TourManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/MessageBox.h"
#include "scene/LinkHotspot.h"
#include "tour/TourFixtures.h"

namespace vorlinde {
namespace {

using test::TourTest;

TEST(TourManagerConstruction, StartsEmptyWithDefaultPreferencesHandedToTheController)
{
    // The recorder has to be in place before the tour is built, because the line checked at the
    // end is written while the constructor applies the default preferences.
    test::RecordingDebugOutput debug;
    test::ScopedDebugOutput use(debug);
    CTourManager tour;

    EXPECT_EQ(tour.name, "noname");
    EXPECT_EQ(tour.SceneCount(), 0);
    EXPECT_FALSE(tour.HasScene());
    EXPECT_EQ(tour.FirstScene(), nullptr);
    EXPECT_FALSE(tour.HasHistory());
    EXPECT_EQ(tour.PendingTarget(), nullptr);
    EXPECT_FALSE(tour.IsBlending());
    EXPECT_FALSE(tour.Surface().HasBitmap());
    EXPECT_TRUE(tour.HintText().empty());
    EXPECT_EQ(tour.ViewWidth(), 0);
    EXPECT_EQ(tour.ViewHeight(), 0);

    // The controller is compared with a separately built record rather than with literals, so a
    // changed default speed does not break the test; only the three values checked next are pinned
    // as numbers.
    const CPreferences defaults;
    EXPECT_TRUE(tour.Preferences().ShowHotspots);
    EXPECT_EQ(tour.Preferences().AAState, 1);
    EXPECT_EQ(tour.Preferences().DefaultFov, 180);

    ASSERT_NE(tour.Controller(), nullptr);
    EXPECT_EQ(tour.Controller()->GetSmoothingMode(), defaults.AAState);
    EXPECT_DOUBLE_EQ(tour.Controller()->GetPanFactor(), defaults.SpinSpeed);
    EXPECT_DOUBLE_EQ(tour.Controller()->GetZoomFactor(), defaults.ZoomSpeed);
    EXPECT_FALSE(tour.Controller()->StopsOnRelease());
    // Its own record: set, but nothing copied.
    EXPECT_EQ(debug.lines, std::vector<std::string>{"Setting preference\n"});
}

TEST(TourManagerConstruction, OperationsWithoutAnySceneChangeNothing)
{
    CTourManager tour;
    test::FakeAnimationHost host;
    tour.SetAnimationHost(&host);
    // With no current scene the calls that would show or move something answer 0, while
    // RenderFrame and Paint still answer 1. Their result therefore does not tell whether anything
    // was drawn, which is why the drawing log is checked as well.
    EXPECT_EQ(tour.JumpTo("a.jpg", 0, 0, 60, 0, 0, 60, 0, 20), 0);
    EXPECT_EQ(tour.GoToScene("a.jpg", true), 0);
    tour.Back();
    tour.BindController();
    tour.ResetView();
    tour.SetShowHotspots(false);
    EXPECT_TRUE(tour.ShowsHotspots());
    EXPECT_EQ(tour.RenderFrame(), 1);
    EXPECT_EQ(tour.StartAt("a.jpg"), 0);
    EXPECT_FALSE(tour.CurrentSceneHasHotspots());
    // 1 is the answer of all five handlers when there is no scene. With a current scene
    // OnMouseMove and OnLButtonUp answer 0 instead, as the input test further down shows.
    for (int answer : {tour.OnLButtonDown(0, 1, 1), tour.OnLButtonUp(0, 1, 1), tour.OnRButtonDown(0, 1, 1),
                       tour.OnRButtonUp(0, 1, 1), tour.OnMouseMove(0, 1, 1)})
        EXPECT_EQ(answer, 1);
    // A button press that reached the controller would have put it into kPanning, so kIdle shows
    // that the input stopped at the tour.
    EXPECT_EQ(tour.Controller()->GetState(), CNavigator::kIdle);
    test::LoggingDeviceContext dc;
    EXPECT_EQ(tour.Paint(dc), 1);
    EXPECT_TRUE(dc.log->empty());
}

TEST(Preferences, CopyFromCopiesEveryFieldAndRefusesNoRecord)
{
    // Values that differ from the defaults make a forgotten field visible: ShowHotspots starts as
    // true, AAState as 1 and DefaultFov as 180, so a copy that skipped one of them would keep that
    // value and fail.
    CPreferences source;
    source.ShowHotspots = false;
    source.AAState = 2;
    source.CoolPhysics = 0;
    source.AutoSpinFlag = 0;
    source.DefaultFov = 60;
    source.SpinSpeed = 0.7;
    source.ZoomSpeed = 0.2;
    source.AutoSpinSpeed = 1.5;
    CPreferences copy;
    EXPECT_EQ(copy.CopyFrom(&source), 1);
    EXPECT_FALSE(copy.ShowHotspots);
    EXPECT_EQ(copy.AAState, 2);
    EXPECT_EQ(copy.CoolPhysics, 0);
    EXPECT_EQ(copy.AutoSpinFlag, 0);
    EXPECT_EQ(copy.DefaultFov, 60);
    EXPECT_DOUBLE_EQ(copy.SpinSpeed, 0.7);
    EXPECT_DOUBLE_EQ(copy.ZoomSpeed, 0.2);
    EXPECT_DOUBLE_EQ(copy.AutoSpinSpeed, 1.5);
    // A null source is answered with 0 and leaves the record as the earlier copy made it, so
    // DefaultFov is still 60 and not back at 180.
    EXPECT_EQ(copy.CopyFrom(nullptr), 0);
    EXPECT_EQ(copy.DefaultFov, 60);
}

// ---- Scenes by key ----

TEST_F(TourTest, KeysCompareByteForByteAndCaseSensitively)
{
    const std::string path = Picture("Hall.jpg");
    CSceneNode* hall = tour.OpenScene(path, 0, true, kProjectionCylinder);
    ASSERT_NE(hall, nullptr);
    std::string otherCase = path;
    // "Hall.jpg" is 8 characters long, so the replacement starts at the H of the file name and
    // changes 4 letters. The folder part stays as it is, and the two keys differ in one letter's
    // case alone.
    otherCase.replace(otherCase.size() - 8, 4, "hall");

    EXPECT_EQ(tour.FindScene(path), hall);
    EXPECT_EQ(tour.FindScene(otherCase), nullptr);
    EXPECT_EQ(tour.FindScene(path + " "), nullptr);
    EXPECT_EQ(tour.FindScene(path.substr(0, path.size() - 1)), nullptr);
    // Switching by a key of another case changes nothing.
    const size_t changes = listener.changes.size();
    // Once a scene is current, GoToScene answers nonzero even for a key it cannot find. The answer
    // does not prove a switch, so the current scene, the history and the listener are each
    // checked.
    EXPECT_NE(tour.GoToScene(otherCase, true), 0);
    EXPECT_EQ(tour.CurrentScene(), hall);
    EXPECT_FALSE(tour.HasHistory());
    EXPECT_EQ(listener.changes.size(), changes);
}

// The key index beside the list: many scenes, each found and walked in
// creation order, a repeated key updating the first, and nothing after Reset.
TEST_F(TourTest, ManyScenesAreFoundByKeyAndWalkedInCreationOrder)
{
    constexpr int kScenes = 3000;
    std::vector<CSceneNode*> made;
    // These names belong to no files. Opening without activating makes the node but reads no
    // picture, which also keeps 3000 scenes cheap.
    for (int i = 0; i < kScenes; ++i)
        made.push_back(tour.OpenScene("s" + std::to_string(i) + ".jpg", 360, false, kProjectionCylinder));
    ASSERT_EQ(tour.SceneCount(), kScenes);
    // Adding under a known key answers 1 like a real addition, but changes the existing node: the
    // count stays at 3000 and the node made eighth takes the new name.
    ASSERT_EQ(tour.AddScene(0, "again", "", "s7.jpg", 0, 0, 0, 90, "", -1), 1);
    EXPECT_EQ(tour.SceneCount(), kScenes);
    EXPECT_EQ(made[7]->name, "again");
    int index = 0;
    for (CSceneNode* scene = tour.FirstScene(); scene; scene = tour.NextScene(scene), ++index) {
        // The bound has to be asserted before made is indexed; a walk that ran too long or in a
        // circle would otherwise read past the end of the vector.
        ASSERT_LT(index, kScenes);
        EXPECT_EQ(scene, made[size_t(index)]);
        EXPECT_EQ(tour.FindScene(scene->Key()), scene);
    }
    EXPECT_EQ(index, kScenes);
    // A node that was never put into the tour has no successor in it, so NextScene must answer
    // null for it just as it does for null.
    CSceneNode stranger;
    EXPECT_EQ(tour.NextScene(&stranger), nullptr);
    EXPECT_EQ(tour.NextScene(nullptr), nullptr);

    tour.Reset();
    EXPECT_EQ(tour.FindScene("s7.jpg"), nullptr);
    EXPECT_EQ(tour.FirstScene(), nullptr);
    CSceneNode* fresh = tour.OpenScene("s7.jpg", 360, false, kProjectionCylinder);
    EXPECT_EQ(tour.FindScene("s7.jpg"), fresh);
    // No successor means that the new scene starts a fresh list with nothing of the 3000 behind
    // it. The pointers in made are not used after Reset.
    EXPECT_EQ(tour.NextScene(fresh), nullptr);
}

TEST_F(TourTest, OpenSceneCreatesOnceInOrderAndKeepsAKnownScenesSettings)
{
    CSceneNode* a = tour.OpenScene("a.jpg", 120, false, kProjectionFlat);
    CSceneNode* b = tour.OpenScene("b.jpg", 0, false, kProjectionSphere);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->Owner(), &tour);
    EXPECT_EQ(a->GetProjection(), kProjectionFlat);
    EXPECT_DOUBLE_EQ(a->GetPanRange(), 120);
    EXPECT_EQ(a->Key(), "a.jpg");

    // The second open asks for 360 degrees and a cylinder on purpose. For a known key those
    // arguments are ignored, and the node keeps 120 degrees and the flat projection.
    EXPECT_EQ(tour.OpenScene("a.jpg", 360, false, kProjectionCylinder), a);
    EXPECT_EQ(a->GetProjection(), kProjectionFlat);
    EXPECT_DOUBLE_EQ(a->GetPanRange(), 120);

    EXPECT_EQ(tour.SceneCount(), 2);
    EXPECT_EQ(tour.FirstScene(), a);
    EXPECT_EQ(tour.NextScene(a), b);
    EXPECT_EQ(tour.NextScene(b), nullptr);
    CSceneNode stranger;
    EXPECT_EQ(tour.NextScene(&stranger), nullptr);
    EXPECT_EQ(tour.NextScene(nullptr), nullptr);
    // Nothing was shown.
    EXPECT_FALSE(tour.HasScene());
    EXPECT_FALSE(a->IsLoaded());
}

TEST_F(TourTest, KeysThatCannotBePicturePathsMakeNoScene)
{
    // The limit is inclusive: a key of exactly kMaxPath characters makes a scene, and one
    // character more is refused.
    const std::string longest(CMemoryImage::kMaxPath, 'k');
    EXPECT_NE(tour.OpenScene(longest, 0, false, kProjectionCylinder), nullptr);
    EXPECT_EQ(tour.OpenScene(longest + "k", 0, false, kProjectionCylinder), nullptr);
    // The explicit length of 7 keeps the zero byte inside the string. Without it the literal would
    // end at the zero and give the harmless key "a", and the refusal would not be tested.
    EXPECT_EQ(tour.OpenScene(std::string("a\0b.jpg", 7), 0, false, kProjectionCylinder), nullptr);
    EXPECT_EQ(tour.SceneCount(), 1);
    // AddScene has to apply the same key rule as OpenScene, and reports the refusal as 0 where
    // OpenScene gives null.
    EXPECT_EQ(tour.AddScene(0, "n", "c", longest + "k", 0, 0, 0, 60, "", -1), 0);
}

TEST_F(TourTest, OpeningWithActivateShowsTheSceneAndBindsTheController)
{
    test::RecordingControlBar bar;
    tour.SetControlBar(&bar);
    const std::string path = Picture("first.jpg");
    CSceneNode* scene = tour.OpenScene(path, 0, true, kProjectionCylinder);
    ASSERT_NE(scene, nullptr);
    // The bar got its text during the open, before this assignment, so its log below holds an
    // empty message. A later change of the caption field does not reach the bar by itself.
    scene->caption = "ignored until the next refresh";

    EXPECT_EQ(tour.CurrentScene(), scene);
    EXPECT_TRUE(scene->IsLoaded());
    // The scene was opened with range 0, which leaves the range to be derived from the picture:
    // 320x64 is 5:1, long enough for a full circle.
    EXPECT_DOUBLE_EQ(scene->GetPanRange(), 360);
    EXPECT_EQ(tour.Controller()->GetNode(), scene);
    ASSERT_EQ(listener.changes.size(), 1u);
    EXPECT_EQ(listener.changes[0].first, nullptr);
    EXPECT_EQ(listener.changes[0].second, scene);
    EXPECT_FALSE(tour.HasHistory());
    EXPECT_EQ(bar.log, (std::vector<std::string>{"message ", "layout"}));
    // The surface is at the view's size and the screen's depth, cleared.
    EXPECT_EQ(tour.Surface().Width(), kViewWidth);
    EXPECT_EQ(tour.Surface().Height(), kViewHeight);
    EXPECT_EQ(tour.Surface().Depth(), 24);
    // The default 180 degrees exceeds what the scene can show: its largest instead.
    double maxFov = 0;
    scene->GetMaxFov(&maxFov);
    EXPECT_LT(maxFov, 180);
    EXPECT_DOUBLE_EQ(tour.CurrentFov(), maxFov);
}

TEST_F(TourTest, AutoSpinStartsOnEveryOpenWhileTheFlagIsSet)
{
    // A fresh record has the auto-spin flag set, and applying it undoes the switch-off from SetUp.
    // It must be applied before the open, since opening is what starts the spin.
    CPreferences spinning;
    spinning.AutoSpinSpeed = 1.9;
    tour.ApplyPreferences(spinning);
    const int requests = host.animationRequests;
    tour.OpenScene(Picture("spin.jpg"), 0, true, kProjectionCylinder);
    EXPECT_EQ(tour.Controller()->GetState(), CNavigator::kSpinning);
    // 5 x 1.9, in whole units.
    EXPECT_EQ(tour.Controller()->GetSpinSpeed(), 9);
    // The spin needs frames to be seen, so the open must also ask the host for animation.
    EXPECT_GT(host.animationRequests, requests);
}

TEST_F(TourTest, SetViewSizeMakesTheSurfaceAndSizesOnlyTheCurrentScene)
{
    CSceneNode* shown = tour.OpenScene(Picture("shown.jpg"), 0, true, kProjectionCylinder);
    CSceneNode* other = tour.OpenScene(Picture("other.jpg"), 0, false, kProjectionCylinder);
    const uint8_t* pixels = tour.Surface().Pixels();
    // Comparing the pixel address shows that the bitmap itself was kept; equal width and height
    // would also hold for a newly made one.
    EXPECT_EQ(tour.SetViewSize(nullptr, kViewWidth, kViewHeight), 1);
    EXPECT_EQ(tour.Surface().Pixels(), pixels) << "the same size keeps the surface";

    // An 8-bit screen is drawn through a 16-bit surface, so both the tour's depth and the
    // surface's depth come out as 16 and not 8.
    platform::SetScreenBitsPerPixel(8);
    EXPECT_EQ(tour.SetViewSize(nullptr, 80, 60), 1);
    EXPECT_EQ(tour.ScreenDepth(), 16);
    EXPECT_EQ(tour.Surface().Depth(), 16);
    EXPECT_EQ(tour.Surface().Width(), 80);
    EXPECT_EQ(shown->ViewWidth(), 80u);
    EXPECT_EQ(shown->ViewHeight(), 60u);
    // The scene that is not current keeps the 64 it was given when it was created.
    EXPECT_EQ(other->ViewWidth(), uint32_t(kViewWidth));

    // A negative size is answered with 0 before anything changes: the tour and its scene both stay
    // at 80.
    EXPECT_EQ(tour.SetViewSize(nullptr, -1, 60), 0);
    EXPECT_EQ(tour.ViewWidth(), 80);
    EXPECT_EQ(shown->ViewWidth(), 80u);
}

TEST_F(TourTest, ASurfaceThatDoesNotFitTheScenesPictureIsNotRenderedInto)
{
    CSceneNode* scene = tour.OpenScene(Picture("a.jpg"), 0, true, kProjectionCylinder);
    ASSERT_EQ(scene->Image().depth, 24u);
    // The display's depth changed after the picture was converted.
    platform::SetScreenBitsPerPixel(16);
    ASSERT_EQ(tour.SetViewSize(nullptr, 40, 30), 1);
    ASSERT_EQ(tour.Surface().Depth(), 16);
    // RenderFrame answers 1 although it skips the drawing. A 24-bit picture does not fit a 16-bit
    // surface, so the proof is that every byte is still zero.
    EXPECT_EQ(tour.RenderFrame(), 1);
    std::vector<uint8_t> bytes = test::SurfaceBytes(tour.Surface());
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 0), std::ptrdiff_t(bytes.size()));

    // A view too large for any surface leaves none to draw into.
    ASSERT_EQ(tour.SetViewSize(nullptr, 100000, 100000), 1);
    EXPECT_FALSE(tour.Surface().HasBitmap());
    EXPECT_EQ(tour.RenderFrame(), 1);
    test::LoggingDeviceContext dc;
    EXPECT_EQ(tour.Paint(dc), 1);
    EXPECT_TRUE(dc.log->empty());

    // The next switch reads the picture at the new depth and fits again.
    platform::SetScreenBitsPerPixel(16);
    // A usable surface has to exist again before the next scene is opened and rendered, as the
    // oversized view left none.
    tour.SetViewSize(nullptr, 40, 30);
    CSceneNode* other = tour.OpenScene(Picture("b.jpg"), 0, true, kProjectionCylinder);
    ASSERT_EQ(tour.CurrentScene(), other);
    EXPECT_EQ(other->Image().depth, 16u);
    tour.RenderFrame();
    bytes = test::SurfaceBytes(tour.Surface());
    // Fewer than half the bytes being zero is enough to show that the picture was drawn, without
    // tying the test to exact rendered pixels.
    EXPECT_LT(std::count(bytes.begin(), bytes.end(), 0), std::ptrdiff_t(bytes.size() / 2));
}

// ---- Switches and the history ----

TEST_F(TourTest, GoToSceneHibernatesTheSceneLeftAndRemembersOnlyWhenAsked)
{
    CSceneNode* a = tour.OpenScene(Picture("a.jpg"), 0, true, kProjectionCylinder);
    CSceneNode* b = tour.OpenScene(Picture("b.jpg"), 0, false, kProjectionCylinder);
    CSceneNode* c = tour.OpenScene(Picture("c.jpg"), 0, false, kProjectionCylinder);

    // Without the remember flag the switch still unloads the scene left, but a does not enter the
    // history.
    EXPECT_NE(tour.GoToScene(b->Key(), false), 0);
    EXPECT_EQ(tour.CurrentScene(), b);
    EXPECT_FALSE(a->IsLoaded());
    EXPECT_FALSE(a->Image().HasPixels());
    EXPECT_TRUE(b->IsLoaded());
    EXPECT_FALSE(tour.HasHistory());

    EXPECT_NE(tour.GoToScene(c->Key(), true), 0);
    // The history holds the scene that was left, b, and not the one reached.
    EXPECT_EQ(tour.History(), std::vector<CSceneNode*>{b});
    EXPECT_FALSE(b->IsLoaded());
    // The three changes are nothing to a, a to b, and b to c. The two scenes opened without
    // activation caused none.
    ASSERT_EQ(listener.changes.size(), 3u);
    EXPECT_EQ(listener.changes[2].first, b);
    EXPECT_EQ(listener.changes[2].second, c);

    // Unknown keys and the current scene change nothing.
    EXPECT_NE(tour.GoToScene("nowhere.jpg", true), 0);
    EXPECT_NE(tour.GoToScene(c->Key(), true), 0);
    EXPECT_EQ(tour.CurrentScene(), c);
    EXPECT_EQ(tour.History().size(), 1u);
    EXPECT_EQ(listener.changes.size(), 3u);
}

TEST_F(TourTest, BackReturnsToTheLatestRememberedSceneAndForgetsEveryEntryOfIt)
{
    tour.Back();
    EXPECT_FALSE(tour.HasScene());

    CSceneNode* a = tour.OpenScene(Picture("a.jpg"), 0, true, kProjectionCylinder);
    CSceneNode* b = tour.OpenScene(Picture("b.jpg"), 0, false, kProjectionCylinder);
    CSceneNode* c = tour.OpenScene(Picture("c.jpg"), 0, false, kProjectionCylinder);
    tour.Back();
    EXPECT_EQ(tour.CurrentScene(), a) << "an empty history does nothing";

    // Each switch pushes the scene it leaves: a, then b, then a again, which gives {a, b, a} with
    // c current.
    tour.GoToScene(b->Key(), true);
    tour.GoToScene(a->Key(), true);
    tour.GoToScene(c->Key(), true);
    EXPECT_EQ(tour.History(), (std::vector<CSceneNode*>{a, b, a}));

    const uint32_t before = clock.Now();
    // Back takes the last entry, a, and drops both entries of it, leaving {b}. The scene left, c,
    // is not pushed, so going back twice cannot bounce between two scenes.
    tour.Back();
    EXPECT_EQ(tour.CurrentScene(), a);
    EXPECT_EQ(tour.History(), std::vector<CSceneNode*>{b});
    EXPECT_TRUE(a->IsLoaded()) << "going back reads the picture again";
    EXPECT_FALSE(c->IsLoaded());
    // Back steps the controller once: at rest that is one idle pause.
    EXPECT_EQ(clock.Now() - before, CNavigator::kIdleSleepMs);

    tour.Back();
    EXPECT_EQ(tour.CurrentScene(), b);
    EXPECT_FALSE(tour.HasHistory());
}

TEST_F(TourTest, ASceneShownBeforeComesBackWithTheViewItLastHad)
{
    CSceneNode* a = tour.OpenScene(Picture("a.jpg"), 0, true, kProjectionCylinder);
    CSceneNode* b = tour.OpenScene(Picture("b.jpg"), 0, false, kProjectionCylinder);
    // A narrow view has room to tilt; every scene starts with it.
    CPreferences narrow = tour.Preferences();
    narrow.DefaultFov = 30;
    tour.ApplyPreferences(narrow);
    // The preference supplies the starting field of view for scenes opened or entered later; the
    // view now on screen has to be narrowed separately.
    tour.SetFov(30);
    tour.Controller()->pan = 123;
    tour.Controller()->tilt = 2;
    // The view is set on the controller alone, and rendering is what passes it to the scene. This
    // has to happen before the switch, since the rendered view is what the scene returns with.
    tour.RenderFrame();
    ASSERT_DOUBLE_EQ(a->GetRenderedTilt(), 2);
    tour.GoToScene(b->Key(), true);
    tour.Back();
    EXPECT_EQ(tour.CurrentScene(), a);
    EXPECT_DOUBLE_EQ(tour.CurrentPan(), 123);
    EXPECT_DOUBLE_EQ(tour.CurrentTilt(), 2);
    EXPECT_DOUBLE_EQ(tour.CurrentFov(), 30);
}

TEST_F(TourTest, BindControllerKeepsAPartialPanoramasPanClearOfItsEnds)
{
    // 256 x 64 is shorter than a full circle: its pan range is derived.
    CSceneNode* scene = tour.OpenScene(Picture("partial.jpg", 256, 64), 0, true, kProjectionCylinder);
    ASSERT_TRUE(scene->IsLoaded());
    ASSERT_LT(scene->GetPanRange(), 360);
    double margin = 0;
    scene->GetPanMargin(&margin);
    ASSERT_GT(margin, 0);
    EXPECT_DOUBLE_EQ(tour.CurrentPan(), margin) << "rendered pan 0 lies inside the margin";

    // Rendering at the very end of the range stores that pan in the scene. Binding then reads it
    // back and moves it inwards by the margin, the mirror of the start, where 0 became margin.
    tour.Controller()->pan = scene->GetPanRange();
    tour.RenderFrame();
    tour.BindController();
    EXPECT_NEAR(tour.CurrentPan(), scene->GetPanRange() - margin, 1e-9);
}

TEST_F(TourTest, ResetViewTakesTheScenesInitialView)
{
    const std::string path = Picture("a.jpg");
    // The 40, -3 and 50 are the initial pan, tilt and field of view, and ResetView has to bring
    // back exactly these.
    ASSERT_EQ(tour.AddScene(0, "a", "A", path, 0, 40, -3, 50, "", -1), 1);
    ASSERT_EQ(tour.StartAt(path), 1);
    tour.ResetView();
    EXPECT_DOUBLE_EQ(tour.CurrentPan(), 40);
    EXPECT_DOUBLE_EQ(tour.CurrentTilt(), -3);
    EXPECT_DOUBLE_EQ(tour.CurrentFov(), 50);
}

TEST_F(TourTest, StepWithZeroFrameTimeAdvancesByANominalFrame)
{
    CSceneNode* scene = tour.OpenScene(Picture("a.jpg"), 0, true, kProjectionCylinder);
    // The glide must start from 0 for the sums below to hold; a full circle has no margin that
    // would shift the starting pan.
    ASSERT_DOUBLE_EQ(tour.CurrentPan(), 0);
    // A glide at 10 degrees per second shows how much time a step took.
    ASSERT_EQ(tour.JumpTo(scene->Key(), -1, -1, -1, 90, -1, -1, 0, 10), 1);
    EXPECT_EQ(tour.Step(0), 1);
    EXPECT_NEAR(tour.CurrentPan(), 10 * CTourManager::kNominalFrameTime, 1e-12);
    // A nonzero time is used as given: 0.1 seconds at 10 degrees per second adds 1 degree to what
    // the nominal frame has already moved.
    tour.Step(0.1);
    EXPECT_NEAR(tour.CurrentPan(), 10 * (CTourManager::kNominalFrameTime + 0.1), 1e-12);
}

// ---- Preferences, hotspots, keys ----

TEST_F(TourTest, ApplyPreferencesSetsTheControllerAndCopiesAForeignRecord)
{
    CPreferences record;
    record.CoolPhysics = 0;
    record.SpinSpeed = 0.8;
    record.ZoomSpeed = 0.3;
    record.AAState = 0;
    record.DefaultFov = 60;
    // SetUp has already applied preferences and left its lines in the recorder, so they are
    // cleared for the exact comparison.
    debug.lines.clear();
    EXPECT_EQ(tour.ApplyPreferences(record), 1);
    EXPECT_EQ(debug.lines, (std::vector<std::string>{"Setting preference\n", "Preferences Copied\n"}));
    EXPECT_TRUE(tour.Controller()->StopsOnRelease());
    EXPECT_DOUBLE_EQ(tour.Controller()->GetPanFactor(), 0.8);
    EXPECT_DOUBLE_EQ(tour.Controller()->GetZoomFactor(), 0.3);
    EXPECT_EQ(tour.Controller()->GetSmoothingMode(), 0);
    EXPECT_EQ(tour.Preferences().DefaultFov, 60);

    record.CoolPhysics = 7;
    tour.ApplyPreferences(record);
    EXPECT_FALSE(tour.Controller()->StopsOnRelease()) << "any nonzero flag means inertia";

    debug.lines.clear();
    // Passing the tour's own record has nothing to copy from elsewhere, so the second line is
    // absent; the controller is still set from it.
    tour.ApplyPreferences(tour.Preferences());
    EXPECT_EQ(debug.lines, std::vector<std::string>{"Setting preference\n"});
}

TEST_F(TourTest, ShowHotspotsSwitchDrawsAndErasesTheCurrentScenesSprites)
{
    tour.SetShowHotspots(false);
    EXPECT_TRUE(tour.ShowsHotspots()) << "no current scene: the switch stays";

    const std::string path = Picture("a.jpg");
    tour.AddScene(0, "a", "A", path, 0, 0, 0, 60, "", -1);
    // The lambda shows the scene and copies its pixels before any hotspot exists, which gives the
    // baseline that erasing has to restore.
    const std::vector<uint8_t> clean = [&] {
        tour.StartAt(path);
        return test::Bytes(tour.CurrentScene()->Image());
    }();
    ASSERT_EQ(tour.AddLinkHotspot(path, "h", "hint", "http://example.org/", 20, 0, 0, 0, -1), 1);
    CSceneNode* scene = tour.CurrentScene();
    // Sprites are painted into the scene's picture itself and not over the surface, so hiding them
    // must put back the pixels they covered, byte for byte.
    scene->DrawHotspots();
    const std::vector<uint8_t> drawn = test::Bytes(scene->Image());
    ASSERT_NE(drawn, clean);

    // A hint is set beforehand because switching hotspots off must also clear it; otherwise the
    // label of a hidden hotspot would stay on screen.
    tour.SetHintText("hint");
    tour.SetShowHotspots(false);
    EXPECT_FALSE(tour.ShowsHotspots());
    EXPECT_EQ(test::Bytes(scene->Image()), clean);
    EXPECT_TRUE(tour.HintText().empty());
    tour.SetShowHotspots(true);
    EXPECT_EQ(test::Bytes(scene->Image()), drawn);
    EXPECT_TRUE(tour.CurrentSceneHasHotspots());
}

TEST_F(TourTest, QualityKeyTogglesToTwoAndBackToTheRememberedValue)
{
    struct Case {
        int start;
        std::vector<int> afterEachPress;
    };
    // From 0 the first press remembers 0 and sets 2, the next returns to 0. From 2 with nothing
    // remembered the first press gives 1, and after that the key alternates between 2 and 1.
    const Case cases[] = {
        {1, {2, 1, 2, 1}},
        {2, {1, 2, 1}},   // nothing remembered yet: back to 1
        {0, {2, 0, 2, 0}},
    };
    // The fixture's tour would not do here, even after a Reset, because the remembered value
    // survives it and would leak from one case into the next.
    for (const Case& c : cases) {
        // A new tour remembers nothing yet.
        CTourManager fresh;
        CPreferences record = fresh.Preferences();
        record.AAState = c.start;
        fresh.ApplyPreferences(record);
        std::vector<int> seen;
        for (size_t i = 0; i < c.afterEachPress.size(); ++i) {
            EXPECT_EQ(fresh.OnKeyUp(CTourManager::kKeyQuality), 1);
            seen.push_back(fresh.Preferences().AAState);
            EXPECT_EQ(fresh.Controller()->GetSmoothingMode(), fresh.Preferences().AAState);
        }
        EXPECT_EQ(seen, c.afterEachPress) << "from " << c.start;
    }
}

TEST_F(TourTest, TheRememberedQualityOutlivesSceneSwitchesAndANewDocument)
{
    CPreferences start = tour.Preferences();
    start.AAState = 0;
    tour.ApplyPreferences(start);
    ASSERT_NE(tour.OpenScene(Picture("first.jpg"), 0, true, kProjectionCylinder), nullptr);
    tour.OnKeyUp(CTourManager::kKeyQuality);   // 0 -> 2, remembers 0
    ASSERT_NE(tour.OpenScene(Picture("second.jpg"), 0, true, kProjectionCylinder), nullptr);
    tour.Reset();
    // Preferences applied meanwhile (the dialog) leave the memory alone.
    CPreferences record = tour.Preferences();
    // Starting the last press from 2 makes it return to the memory. The expected 0 tells the kept
    // value from a lost one, which would give 1.
    record.AAState = 2;
    tour.ApplyPreferences(record);
    tour.OnKeyUp(CTourManager::kKeyQuality);
    EXPECT_EQ(tour.Preferences().AAState, 0);
}

TEST_F(TourTest, ProjectionKeySwapsCylinderAndFlatAndAlwaysClearsTheSurface)
{
    struct Case {
        int projection;
        int after;
    };
    const Case cases[] = {
        {kProjectionCylinder, kProjectionFlat},
        {kProjectionFlat, kProjectionCylinder},
        {kProjectionObjectMovie, kProjectionObjectMovie},
        {kProjectionSphere, kProjectionSphere},
    };
    for (const Case& c : cases) {
        // Each case needs its own new scene: opening a key the tour already knows would keep that
        // scene's old projection and ignore the one asked for.
        tour.Reset();
        CSceneNode* scene = tour.OpenScene(Picture("p" + std::to_string(c.projection) + ".jpg"), 0, true,
                                           c.projection);
        ASSERT_NE(scene, nullptr);
        // The nonzero fill makes the clearing visible. The object movie and the sphere keep their
        // projection, yet the surface is cleared and one frame is requested for them too.
        tour.Surface().Fill(0xAB);
        const int requests = host.animationRequests;
        EXPECT_EQ(tour.OnKeyUp(CTourManager::kKeyProjection), 1);
        EXPECT_EQ(scene->GetProjection(), c.after) << "from " << c.projection;
        const std::vector<uint8_t> bytes = test::SurfaceBytes(tour.Surface());
        EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 0), std::ptrdiff_t(bytes.size()));
        EXPECT_EQ(host.animationRequests, requests + 1);
    }
}

TEST_F(TourTest, EveryOtherKeyOnlyAsksForAFrame)
{
    tour.OpenScene(Picture("a.jpg"), 0, true, kProjectionCylinder);
    tour.Surface().Fill(0xAB);
    const CPreferences before = tour.Preferences();
    const int requests = host.animationRequests;
    EXPECT_EQ(tour.OnKeyUp('a'), 1);
    EXPECT_EQ(tour.OnKeyUp('h'), 1);
    EXPECT_EQ(tour.OnKeyUp(0), 1);
    EXPECT_EQ(host.animationRequests, requests + 3);
    EXPECT_EQ(tour.CurrentScene()->GetProjection(), kProjectionCylinder);
    EXPECT_EQ(tour.Preferences().AAState, before.AAState);
    // The fill is still there, so these keys do not clear the surface, unlike the projection key.
    EXPECT_EQ(tour.Surface().Pixels()[0], 0xAB);
}

// ---- Caption, reports, painting, input ----

TEST_F(TourTest, CaptionGoesToTheControlBarOnEverySwitchAndHotspotAdd)
{
    tour.RefreshCaption();   // no bar: nothing to do
    test::RecordingControlBar bar;
    tour.SetControlBar(&bar);
    const std::string a = Picture("a.jpg"), b = Picture("b.jpg");
    tour.AddScene(0, "a", "Hall", a, 0, 0, 0, 60, "", -1);
    tour.AddScene(0, "b", "Tower", b, 0, 0, 0, 60, "", -1);
    tour.StartAt(a);
    tour.GoToScene(b, true);
    // Adding a hotspot to the scene on display sends its caption again, which accounts for the
    // second "Tower" in the log.
    tour.AddLinkHotspot(b, "l", "hint", "x.wav", 0, 0, 0, 1, 5);
    EXPECT_EQ(bar.log, (std::vector<std::string>{"message Hall", "layout", "message Tower", "layout",
                                                 "message Tower", "layout"}));
    bar.log.clear();
    tour.Reset();
    // Reset blanks the message but does not ask the bar for a new layout.
    EXPECT_EQ(bar.log, std::vector<std::string>{"message "});
}

TEST_F(TourTest, ReportGoesToTheReporterWhenThereIsOne)
{
    test::RecordingReporter reporter;
    tour.SetMessageReporter(&reporter);
    EXPECT_EQ(tour.Report(52, 7, "file.jpg"), 6);
    ASSERT_EQ(reporter.calls.size(), 1u);
    EXPECT_EQ(reporter.calls[0].style, 52);
    EXPECT_EQ(reporter.calls[0].index, 7);
    EXPECT_EQ(reporter.calls[0].argument, "file.jpg");
    EXPECT_TRUE(boxes.calls.empty());
}

TEST_F(TourTest, ReportWithoutReporterFallsBackToTheToursOwnMessages)
{
    struct Case {
        int index;
        std::string argument;
        std::string text;   // empty with shown false: no box
        bool shown;
    };
    // Index 1 opens a box with an empty text and ignores the argument, while 3 and -1 lie outside
    // the known messages: they open no box and answer 0.
    const Case cases[] = {
        {0, "missing.jpg", "error 0 missing.jpg", true},
        {0, "", "error 0 ", true},
        // The argument is never read as a format.
        {0, "%s%n%x %%", "error 0 %s%n%x %%", true},
        {1, "anything", "", true},
        {2, "javascript:x", "refused link javascript:x", true},
        {3, "x", "", false},
        {-1, "x", "", false},
    };
    for (const Case& c : cases) {
        boxes.calls.clear();
        // The box's answer has to be scripted before Report is called, as Report returns whatever
        // the box was answered with.
        boxes.Answer(platform::kIdRetry);
        const int answer = tour.Report(platform::kMbRetryCancel, c.index, c.argument);
        if (!c.shown) {
            EXPECT_EQ(answer, 0) << c.index;
            EXPECT_TRUE(boxes.calls.empty()) << c.index;
            continue;
        }
        EXPECT_EQ(answer, platform::kIdRetry);
        ASSERT_EQ(boxes.calls.size(), 1u);
        EXPECT_EQ(boxes.calls[0].text, c.text);
        EXPECT_EQ(boxes.calls[0].caption, "Vorlinde");
        EXPECT_EQ(boxes.calls[0].style, unsigned(platform::kMbRetryCancel));
    }
}

TEST_F(TourTest, AFallbackMessageIsCutAt1023Characters)
{
    tour.Report(0, 0, std::string(5000, 'x'));
    ASSERT_EQ(boxes.calls.size(), 1u);
    // The prefix "error 0 " and the 5000 letters make 5008 characters. The cut falls on the end,
    // so the prefix survives, followed by 1015 letters.
    EXPECT_EQ(boxes.calls[0].text.size(), CTourManager::kMaxMessageLength);
    EXPECT_EQ(boxes.calls[0].text.substr(0, 8), "error 0 ");
}

TEST_F(TourTest, PaintDrawsTheHintBesideThePointerThenCopiesTheSurface)
{
    tour.OpenScene(Picture("a.jpg"), 0, true, kProjectionCylinder);
    test::LoggingDeviceContext plain;
    EXPECT_EQ(tour.Paint(plain), 1);
    EXPECT_EQ(*plain.log, std::vector<std::string>{"copy 64x48"});

    EXPECT_EQ(tour.OnMouseMove(0, 20, 7), 0);
    tour.SetHintText("Tower");
    test::LoggingDeviceContext dc;
    EXPECT_EQ(tour.Paint(dc), 1);
    // With the pointer at 20,7 the label's box starts 10 to the right and 15 below, at 30,22, and
    // its text 3 further in each direction. The memory context shares the log of dc, so its lines
    // appear in order; the copy comes last, because a label drawn after it would not be in the
    // copied pixels.
    EXPECT_EQ(*dc.log, (std::vector<std::string>{"memory", "fill 30,22", "text 33,25 Tower", "copy 64x48"}));
}

TEST_F(TourTest, InputReachesTheControllerOnlyWithACurrentScene)
{
    tour.OpenScene(Picture("a.jpg"), 0, true, kProjectionCylinder);
    EXPECT_EQ(tour.OnLButtonDown(0, 10, 10), 1);
    EXPECT_EQ(tour.Controller()->GetState(), CNavigator::kPanning);
    EXPECT_EQ(tour.OnMouseMove(0, 30, 10), 0);
    // The drag is measured from the point of the press: 30 - 10 gives 20.
    EXPECT_DOUBLE_EQ(tour.Controller()->GetDragX(), 20);
    EXPECT_EQ(tour.OnLButtonUp(0, 30, 10), 0);
    // Letting go ends in coasting because the preferences from SetUp keep inertia on; with
    // CoolPhysics at 0 the controller stops on release.
    EXPECT_EQ(tour.Controller()->GetState(), CNavigator::kCoasting);
    EXPECT_EQ(tour.OnRButtonDown(0, 5, 5), 1);
    EXPECT_EQ(tour.OnRButtonUp(0, 5, 5), 1);
}

TEST_F(TourTest, ProgressOfSceneLoadsReachesTheProgressTarget)
{
    struct Progress final : IProgress {
        void Begin(int phase) override { log.push_back("begin " + std::to_string(phase)); }
        void Step(int percent) override { log.push_back("step " + std::to_string(percent)); }
        void End() override { log.push_back("end"); }
        std::vector<std::string> log;
    } target;
    // A call without a target must be harmless and is not stored: "begin 1" does not turn up in
    // the log once a target is set.
    tour.ProgressSink()->Begin(1);   // no target yet: dropped
    tour.SetProgressTarget(&target);
    tour.ProgressSink()->Begin(0);
    tour.ProgressSink()->Step(40);
    tour.ProgressSink()->End();
    EXPECT_EQ(target.log, (std::vector<std::string>{"begin 0", "step 40", "end"}));
}

} // namespace
} // namespace vorlinde
