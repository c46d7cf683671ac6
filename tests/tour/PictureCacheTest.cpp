// Pictures kept ready below the tour: jump targets decoded ahead at rest,
// scenes left kept for a return, all within the budget, and what a scene
// shows is what reading its file would have made.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "imaging/ScenePicture.h"
#include "platform/Settings.h"
#include "tour/PictureCache.h"
#include "tour/TourFixtures.h"

namespace vorlinde {
namespace {

using test::TourTest;

constexpr double kKeep = -1;

// Counts the pictures read on the user-interface thread: each decode there
// begins a progress phase.
struct CountingProgress final : IProgress {
    void Begin(int) override { ++begun; }
    void Step(int) override {}
    void End() override {}
    bool Cancelled() override { return false; }
    int begun = 0;
};

class PictureCacheTest : public TourTest {
protected:
    void SetUp() override
    {
        TourTest::SetUp();
        tour.SetProgressTarget(&reads);
    }
    void TearDown() override
    {
        platform::WriteSetting(platform::GetSettings(), platform::kPrefetchBudgetMB,
                               platform::kPrefetchBudgetMB.defaultValue);
        TourTest::TearDown();
    }
    void SetBudgetMB(int megabytes)
    {
        platform::WriteSetting(platform::GetSettings(), platform::kPrefetchBudgetMB, megabytes);
    }
    CSceneNode* AddScene(const std::string& name, uint32_t width, uint32_t height, int projection)
    {
        return tour.OpenScene(Picture(name, width, height), 0, false, projection);
    }
    void Link(CSceneNode* from, CSceneNode* to)
    {
        ASSERT_EQ(tour.AddJumpHotspot(from->Key(), "to " + to->Key(), "", to->Key(), 30 * from->HotspotCount(), 0, 0,
                                      kKeep, kKeep, kKeep, 0, 0, 60),
                  1);
    }
    // A frame at rest, which asks for the targets, then the decodes.
    void RestAndDecode()
    {
        Frame();
        tour.PictureCache().WaitUntilIdle();
    }
    void JumpTo(const CSceneNode* target)
    {
        tour.calls.clear();
        ASSERT_EQ(tour.JumpTo(target->Key(), kKeep, kKeep, kKeep, 0, 0, 60, 0, 20), 1);
        RunJump();
        ASSERT_EQ(tour.CurrentScene(), target);
    }
    // The scene's picture as reading its file prepares it, sprites off.
    ::testing::AssertionResult ShowsItsFile(CSceneNode* scene)
    {
        scene->EraseHotspots();
        CMemoryImage fresh;
        PictureSetup setup{scene->ScreenDepth(), scene->NeedsPalette(), scene->GetProjection(), 0};
        if (ReadPreparedPicture(fresh, scene->Key(), setup, nullptr) != kImageOk)
            return ::testing::AssertionFailure() << "cannot read " << scene->Key();
        const CMemoryImage& shown = scene->Image();
        const bool same = shown.width == fresh.width && shown.height == fresh.height &&
                          shown.stride == fresh.stride && shown.depth == fresh.depth &&
                          std::equal(shown.Pixels(), shown.Pixels() + size_t(shown.stride) * shown.height,
                                     fresh.Pixels());
        scene->DrawHotspots();
        if (!same)
            return ::testing::AssertionFailure() << scene->Key() << " differs from its file";
        return ::testing::AssertionSuccess();
    }

    CountingProgress reads;
};

// Ten scenes in a row, each jumping on to the next and back to the one
// before, pictures of 0.75 MB each under a budget of 2 MB: the next scene is
// always decoded ahead, the one left is kept, and nothing beyond the current
// picture and the jump's target ever exceeds the budget.
TEST_F(PictureCacheTest, AWalkThroughTenLargeScenesReadsNoFileAndHoldsTheBudget)
{
    SetBudgetMB(2);
    constexpr size_t kBudget = size_t(2) << 20;
    std::vector<CSceneNode*> scenes;
    for (int i = 0; i < 10; ++i)
        scenes.push_back(AddScene("scene" + std::to_string(i) + ".jpg", 1024, 256, kProjectionCylinder));
    for (int i = 0; i < 10; ++i) {
        if (i + 1 < 10)
            Link(scenes[i], scenes[i + 1]);
        if (i > 0)
            Link(scenes[i], scenes[i - 1]);
    }
    ASSERT_EQ(tour.GoToScene(scenes[0]->Key(), false), 1);
    ASSERT_EQ(reads.begun, 1);

    for (int i = 1; i < 10; ++i) {
        RestAndDecode();
        ASSERT_TRUE(tour.PictureCache().Holds(scenes[i]->Key())) << i;
        JumpTo(scenes[i]);
        EXPECT_EQ(reads.begun, 1) << "scene " << i << " was read on the interface thread";
        EXPECT_LE(tour.PictureCache().HeldBytes(), kBudget);
        EXPECT_TRUE(OnlyCurrentAndTargetHoldPixels());
    }
    EXPECT_TRUE(ShowsItsFile(scenes[9]));
    // Back along the way: the scene just left is kept.
    for (int i = 8; i >= 5; --i) {
        RestAndDecode();
        tour.Back();
        ASSERT_EQ(tour.CurrentScene(), scenes[i]);
        EXPECT_EQ(reads.begun, 1) << "scene " << i << " was read again";
    }
    EXPECT_TRUE(ShowsItsFile(scenes[5]));
    tour.PictureCache().WaitUntilIdle();
    const CPictureCache::Counters counters = tour.PictureCache().Count();
    // The nine ahead, and on the way back (each Back rests, and so asks for
    // the scene before) 7, 6, 5 and 4 again, pushed out long before.
    EXPECT_EQ(counters.decoded, 13);
    EXPECT_EQ(counters.taken, 13);
    EXPECT_LE(tour.PictureCache().PeakBytes(), kBudget);
    EXPECT_GT(tour.PictureCache().PeakBytes(), kBudget / 2);

    tour.Reset();
    EXPECT_EQ(tour.PictureCache().HeldCount(), 0);
    EXPECT_EQ(tour.PictureCache().HeldBytes(), 0u);
}

// A picture comes back as its file would make it, whichever way it was
// kept: decoded ahead, or given up by a scene that showed its sprites.
TEST_F(PictureCacheTest, AKeptPictureIsWhatReadingTheFileMakes)
{
    struct Case {
        const char* name;
        int projection;
        uint32_t width, height;
    };
    const Case cases[] = {
        {"cylinder", kProjectionCylinder, 600, 120},
        {"sphere", kProjectionSphere, 400, 200},
        {"flat", kProjectionFlat, 300, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tour.Reset();
        CSceneNode* home = AddScene(std::string(c.name) + "-home.jpg", 320, 64, kProjectionCylinder);
        CSceneNode* away = AddScene(std::string(c.name) + ".jpg", c.width, c.height, c.projection);
        Link(home, away);
        Link(away, home);
        ASSERT_EQ(tour.GoToScene(home->Key(), false), 1);
        const int before = reads.begun;
        RestAndDecode();
        JumpTo(away);
        EXPECT_TRUE(ShowsItsFile(away));
        RestAndDecode();
        tour.Back();
        ASSERT_EQ(tour.CurrentScene(), home);
        EXPECT_EQ(reads.begun, before);
        EXPECT_TRUE(ShowsItsFile(home));
    }
}

// What the budget lets through: none at all reads every jump's file, one
// that a picture does not fit never decodes it, and the targets of one scene
// do not push one another out.
TEST_F(PictureCacheTest, TheBudgetDecidesWhatIsDecodedAhead)
{
    struct Case {
        int budgetMB;
        int targets;
        int held;
    };
    // Pictures of 0.75 MB.
    const Case cases[] = {{0, 3, 0}, {1, 3, 1}, {2, 3, 2}, {4, 3, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.budgetMB);
        tour.Reset();
        SetBudgetMB(c.budgetMB);
        CSceneNode* home = AddScene("home.jpg", 320, 64, kProjectionCylinder);
        std::vector<CSceneNode*> targets;
        for (int i = 0; i < c.targets; ++i) {
            targets.push_back(AddScene("t" + std::to_string(i) + ".jpg", 1024, 256, kProjectionCylinder));
            Link(home, targets.back());
        }
        ASSERT_EQ(tour.GoToScene(home->Key(), false), 1);
        RestAndDecode();
        EXPECT_EQ(tour.PictureCache().HeldCount(), c.held);
        for (int i = 0; i < c.targets; ++i)
            EXPECT_EQ(tour.PictureCache().Holds(targets[i]->Key()), i < c.held) << i;
        EXPECT_LE(tour.PictureCache().PeakBytes(), size_t(c.budgetMB) << 20);
        const int before = reads.begun;
        JumpTo(targets[0]);
        EXPECT_EQ(reads.begun, before + (c.held > 0 ? 0 : 1));
        tour.ReleasePictureCache();
        EXPECT_EQ(tour.PictureCache().HeldBytes(), 0u);
    }
}

// A jump hotspot to a picture not yet in the tour: decoded ahead as the
// cylinder the jump creates, with the pan range derived the same way.
TEST_F(PictureCacheTest, ATargetTheJumpCreatesIsDecodedAheadToo)
{
    CSceneNode* home = AddScene("home.jpg", 320, 64, kProjectionCylinder);
    const std::string fresh = Picture("fresh.jpg", 256, 64);
    ASSERT_EQ(tour.AddJumpHotspot(home->Key(), "to fresh", "", fresh, 30, 0, 0, kKeep, kKeep, kKeep, 0, 0, 60), 1);
    ASSERT_EQ(tour.GoToScene(home->Key(), false), 1);
    RestAndDecode();
    ASSERT_TRUE(tour.PictureCache().Holds(fresh));
    const int before = reads.begun;
    // The click, with the hotspot's own target pan range.
    tour.calls.clear();
    ASSERT_EQ(home->Hotspot(0)->OnUp(), 1);
    RunJump();
    CSceneNode* target = tour.FindScene(fresh);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(tour.CurrentScene(), target);
    EXPECT_EQ(reads.begun, before);
    // 256 x 64 is too short for a full circle.
    EXPECT_GT(target->GetPanRange(), 10);
    EXPECT_LT(target->GetPanRange(), 360);
    EXPECT_TRUE(ShowsItsFile(target));
}

// Releasing is one call, whether the decode asked for has started or not:
// nothing is held afterwards, and the thread is joined with the cache.
TEST_F(PictureCacheTest, ReleaseDropsADecodeUnderWay)
{
    const std::string path = Picture("large.jpg", 2048, 512);
    auto cache = std::make_unique<CPictureCache>();
    cache->SetBudget(size_t(64) << 20);
    cache->Prefetch({{path, PictureSetup{24, false, kProjectionCylinder, 0}}});
    cache->Release();
    cache->WaitUntilIdle();
    EXPECT_EQ(cache->HeldCount(), 0);
    EXPECT_EQ(cache->HeldBytes(), 0u);
    cache->Prefetch({{path, PictureSetup{24, false, kProjectionCylinder, 0}}});
    cache.reset();
}

} // namespace
} // namespace vorlinde
