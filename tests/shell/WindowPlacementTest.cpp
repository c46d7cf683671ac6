// The main window comes back where the user left it: size, place and the
// height given to the story row by moving the divider.
#include <gtest/gtest.h>

#include <QSplitterHandle>
#include <QTest>

#include "shell/ViewerRig.h"

namespace vorlinde::test {
namespace {

// Moves the divider between the view and the story row by dy pixels, as a drag.
void DragDivider(shell::CViewSplitter& splitter, int dy)
{
    QSplitterHandle* handle = splitter.handle(1);
    ASSERT_NE(handle, nullptr);
    const QPoint grip(handle->width() / 2, handle->height() / 2);
    QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, grip);
    QTest::mouseMove(handle, grip + QPoint(0, dy / 2));
    QTest::mouseMove(handle, grip + QPoint(0, dy));
    QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, grip + QPoint(0, dy));
}

TEST(WindowPlacement, SizePlaceAndStoryRowAreRememberedBetweenRuns)
{
    ViewerRig rig;
    rig.settings.SetInt("Settings", "AutoSpinFlag", 0);
    TourDescription tour;
    tour.scenes = {SceneOf("Hall", "hall.jpg", "A hall.")};
    const std::string world = rig.World("hall.vtw", tour);
    ASSERT_TRUE(rig.Start());
    const QRect placed(120, 90, 640, 480);
    rig.Frame().setGeometry(placed);
    ViewerRig::Pump();
    ASSERT_TRUE(rig.App().OpenDocumentFile(world));
    ASSERT_EQ(rig.Frame().SplitterRows(), 2);
    const int opened = rig.Frame().Splitter()->sizes()[1];
    DragDivider(*rig.Frame().Splitter(), -90);
    ViewerRig::Pump();
    const int story = rig.Frame().Splitter()->sizes()[1];
    ASSERT_GT(story, opened + 40);
    const QRect left = rig.Frame().geometry();

    rig.app.reset();
    ViewerRig::Pump();
    ASSERT_TRUE(rig.Start({world}));
    EXPECT_EQ(rig.Frame().geometry(), left);
    ASSERT_EQ(rig.Frame().SplitterRows(), 2);
    EXPECT_EQ(rig.Frame().Splitter()->sizes()[1], story);
}

TEST(WindowPlacement, AFirstRunStartsWithoutAStoredPlacementAndExitStoresOne)
{
    ViewerRig rig;
    ASSERT_TRUE(rig.Start());
    EXPECT_EQ(rig.settings.GetString("QuenmarkBars", "Geometry", ""), "");
    rig.app.reset();
    // Exit stores the placement for the next run.
    EXPECT_NE(rig.settings.GetString("QuenmarkBars", "Geometry", ""), "");
}

} // namespace
} // namespace vorlinde::test
