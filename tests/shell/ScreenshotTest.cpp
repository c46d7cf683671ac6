// What the window shows is what the core renders: the view's grabbed pixels
// against a tour rendered without any window, the way the headless renderer
// does it, for the same picture, view and screen depth.
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>

#include "scene/ViewControlBar.h"
#include "shell/HeadlessFrame.h"
#include "shell/ViewerRig.h"

namespace vorlinde::test {
namespace {

class Screenshot : public ::testing::TestWithParam<int> {};

TEST_P(Screenshot, TheViewShowsExactlyTheCoreFrame)
{
    const int depth = GetParam();
    ViewerRig rig(depth);
    rig.settings.SetInt("Settings", "AutoSpinFlag", 0);
    const std::string path = rig.Picture("hall_vtc_360.jpg", 1440, 360);
    ASSERT_TRUE(rig.Start({path}));
    ASSERT_EQ(rig.Tour().ScreenDepth(), depth);
    // Somewhere off the starting view, then at rest.
    shell::CVorlindeView& view = rig.View();
    const QPoint center(view.width() / 2, view.height() / 2);
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, center);
    QTest::mouseMove(&view, center + QPoint(70, 25));
    rig.Frames(8);
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, center + QPoint(70, 25));
    ASSERT_GE(rig.FramesUntilRest(), 0);
    // The pointer away from the picture, so that no hint label is drawn.
    ASSERT_TRUE(rig.Tour().HintText().empty());

    const QImage shown = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage expected = RenderHeadless(path, rig.Tour(), rig.App().Preferences());
    ASSERT_FALSE(expected.isNull());
    ASSERT_EQ(shown.size(), expected.size());
    ASSERT_EQ(shown.width(), view.width());

    // Everything above the control bar's row is the frame, pixel for pixel.
    const int rows = shown.height() - CViewControlBar::kButtonSize;
    int differing = 0;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < shown.width(); ++x)
            differing += shown.pixel(x, y) != expected.pixel(x, y);
    EXPECT_EQ(differing, 0);
    // And it is a picture, not a blank.
    EXPECT_NE(expected.pixel(10, 10), expected.pixel(shown.width() / 2, rows / 2));
}

INSTANTIATE_TEST_SUITE_P(Depths, Screenshot, ::testing::Values(16, 24, 32));

} // namespace
} // namespace vorlinde::test
