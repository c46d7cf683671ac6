// On a display scaled by a device pixel ratio the view renders at the
// screen's device pixels: sharp, not enlarged. CTest also runs these tests
// with QT_SCALE_FACTOR=2 (HighDpi.ScaleTwo), where the ratio must be 2.
#include <gtest/gtest.h>

#include <cmath>

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QMouseEvent>
#include <QTest>

#include "scene/ViewControlBar.h"
#include "shell/HeadlessFrame.h"
#include "shell/ViewerRig.h"

namespace vorlinde::test {
namespace {

// The device pixel ratio the run asks for through QT_SCALE_FACTOR; 1 without.
double ExpectedRatio()
{
    bool ok = false;
    const double factor = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&ok);
    return ok && factor > 0 ? factor : 1.0;
}

TEST(HighDpi, TheViewIsPaintedAtTheDevicePixelsAndEqualsTheCoreFrame)
{
    ViewerRig rig;
    rig.settings.SetInt("Settings", "AutoSpinFlag", 0);
    const std::string path = rig.Picture("hall_vtc_360.jpg", 1440, 360);
    ASSERT_TRUE(rig.Start({path}));
    shell::CVorlindeView& view = rig.View();
    const double ratio = view.devicePixelRatioF();
    ASSERT_DOUBLE_EQ(ratio, ExpectedRatio());
    const int width = int(std::lround(view.width() * ratio));
    const int height = int(std::lround(view.height() * ratio));
    ASSERT_EQ(rig.Tour().Surface().Width(), width);
    ASSERT_EQ(rig.Tour().Surface().Height(), height);
    ASSERT_GE(rig.FramesUntilRest(), 0);

    const QImage shown = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), QSize(width, height));
    const QImage expected = RenderHeadless(path, rig.Tour(), rig.App().Preferences());
    ASSERT_EQ(expected.size(), shown.size());
    // Everything above the control bar's row is the frame, pixel for pixel.
    const int rows = height - int(std::lround(CViewControlBar::kButtonSize * ratio));
    int differing = 0;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < width; ++x)
            differing += shown.pixel(x, y) != expected.pixel(x, y);
    EXPECT_EQ(differing, 0);
    // Neighbouring device pixels differ somewhere: not a picture of doubled pixels.
    int sharp = 0;
    for (int y = 0; y < rows; y += 2)
        for (int x = 0; x + 1 < width; x += 2)
            sharp += shown.pixel(x, y) != shown.pixel(x + 1, y);
    EXPECT_GT(sharp, 0);
}

// A pointer move without buttons, delivered straight to the view: QTest moves
// the cursor for those, which the offscreen platform places in device pixels
// on a scaled display.
void HoverTo(QWidget& view, QPoint pos)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(pos), view.mapToGlobal(QPointF(pos)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&view, &move);
}

TEST(HighDpi, HotspotsAreHitAndDragsMeasuredWhereThePointerIs)
{
    ViewerRig rig;
    rig.settings.SetInt("Settings", "AutoSpinFlag", 0);
    ASSERT_TRUE(rig.Start({rig.JumpWorld()}));
    shell::CVorlindeView& view = rig.View();
    const double ratio = view.devicePixelRatioF();
    ASSERT_DOUBLE_EQ(ratio, ExpectedRatio());
    rig.Frames(1);
    // A logical pixel whose whole device block lies on the hotspot.
    CSceneNode* scene = rig.Tour().CurrentScene();
    QPoint spot(-1, -1);
    for (int y = 1; spot.x() < 0 && y < view.height() - 24; ++y)
        for (int x = 1; x < view.width() - 1; ++x) {
            const int dx = int(x * ratio), dy = int(y * ratio);
            if (scene->HotspotAt(dx, dy) && scene->HotspotAt(int((x + 1) * ratio) - 1, int((y + 1) * ratio) - 1)) {
                spot = QPoint(x, y);
                break;
            }
        }
    ASSERT_GE(spot.x(), 0) << "the hotspot is not in view";
    HoverTo(view, spot);
    rig.Frames(2);
    EXPECT_EQ(rig.Tour().HintText(), "Go to garden.jpg");
    // The hint label reads as large as on an unscaled display.
    const QImage shown = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    int top = -1, bottom = -1, left = -1;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (shown.pixel(x, y) == qRgb(255, 255, 0)) {
                top = top < 0 ? y : top;
                left = left < 0 ? x : left;
                bottom = y;
                break;
            }
    ASSERT_GE(top, 0) << "no hint label";
    // Yellow rows: the text's height at the ratio, plus the box's 3 logical
    // pixels of margin above and below, less its frame.
    const double text = QFontMetrics(shell::CQtDeviceContext::GuiFont()).height() * ratio;
    EXPECT_NEAR(bottom - top + 1, text + 6 * ratio - 2, 2 * ratio);
    // The label stands as far below and right of the pointer as on an unscaled
    // display (10 and 15 logical pixels to its frame), clear of the larger pointer.
    const QPoint pointer(int(spot.x() * ratio), int(spot.y() * ratio));
    EXPECT_NEAR(left, pointer.x() + 10 * ratio + 1, 1);
    EXPECT_NEAR(top, pointer.y() + 15 * ratio + 1, 1);
    // Off the hotspot, the view rests again.
    HoverTo(view, QPoint(view.width() - 4, 4));
    rig.FramesUntilRest();

    // A drag of 40 logical pixels is a drag of 40, whatever the ratio.
    const QPoint from(view.width() / 2, view.height() / 2);
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(&view, from + QPoint(40, -10));
    EXPECT_DOUBLE_EQ(rig.Tour().Controller()->GetDragX(), 40);
    EXPECT_DOUBLE_EQ(rig.Tour().Controller()->GetDragY(), 10);
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, from + QPoint(40, -10));
}

} // namespace
} // namespace vorlinde::test
