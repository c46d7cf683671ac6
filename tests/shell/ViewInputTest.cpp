// The panorama view under the mouse and the keyboard: drags pan and zoom,
// releases coast, keys act on release, the cursor follows the rule.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QTest>
#include <QWheelEvent>

#include "resources/ResourceIds.h"
#include "scene/ViewControlBar.h"
#include "shell/ControlBarWidgets.h"
#include "shell/ShellResources.h"
#include "shell/ViewerRig.h"

namespace vorlinde::test {
namespace {

// A full panorama on screen, at rest: no auto spin.
class ViewInput : public ::testing::Test {
protected:
    // Brings the view to a standstill before a test starts, so that a later change in pan, tilt or
    // field of view comes from the input under test.
    void SetUp() override
    {
        rig.settings.SetInt("Settings", "AutoSpinFlag", 0);
        // The picture is passed as a command line argument, so it is opened during start-up. Its
        // name asks for a cylinder with a pan range of 360, which leaves nothing to be derived
        // from the picture's size.
        ASSERT_TRUE(rig.Start({rig.Picture("pano_vtc_360.jpg", 1440, 360)}));
        ASSERT_TRUE(rig.Tour().HasScene());
        ASSERT_TRUE(rig.Tour().CurrentScene()->IsLoaded());
        // A result of -1 would mean the view still moves after 2000 frames, and exact comparisons
        // in the tests would then be worthless.
        ASSERT_GE(rig.FramesUntilRest(), 0);
        // Worked out after Start, since the view and its size do not exist before.
        center = QPoint(rig.View().width() / 2, rig.View().height() / 2);
    }

    shell::CVorlindeView& View() { return rig.View(); }
    QString PaneText(int index) { return rig.Frame().Pane(index)->text(); }
    // Builds the expected text from the same resource string as the application, so the tests
    // check the value shown and do not depend on the wording.
    QString Formatted(unsigned id, double value) const
    {
        return QString::fromStdString(shell::FormatResource(rig.Resources(), id, value));
    }

    ViewerRig rig;
    QPoint center;
};

TEST_F(ViewInput, DragPansAndTheStatusPanesFollow)
{
    const double pan = rig.Tour().CurrentPan();
    const double fov = rig.Tour().CurrentFov();
    QTest::mousePress(&View(), Qt::LeftButton, Qt::NoModifier, center);
    QTest::mouseMove(&View(), center + QPoint(80, 0));
    // The button stays down while ten frames, 300 ms of fake time, pass. The movement is made in
    // the frames, not in the mouse event itself.
    rig.Frames(10);
    EXPECT_NE(rig.Tour().CurrentPan(), pan);
    EXPECT_DOUBLE_EQ(rig.Tour().CurrentFov(), fov);

    // The panes are compared with the values after the last frame, so a pane that lags a frame
    // behind a moving view would fail.
    EXPECT_EQ(PaneText(1), Formatted(res::kStrStatusPan, rig.Tour().CurrentPan()));
    EXPECT_EQ(PaneText(2), Formatted(res::kStrStatusTilt, rig.Tour().CurrentTilt()));
    EXPECT_EQ(PaneText(3), Formatted(res::kStrStatusFov, rig.Tour().CurrentFov()));
    // The rate shown is the reciprocal of the time the last frame took.
    EXPECT_EQ(PaneText(4), Formatted(res::kStrStatusFrameRate, 1.0 / rig.Doc().LastFrameTime()));

    // Dragging down tilts.
    const double tilt = rig.Tour().CurrentTilt();
    // The same drag goes on without a new press: the pointer goes from 80 pixels right of the
    // centre to 60 below it.
    QTest::mouseMove(&View(), center + QPoint(0, 60));
    rig.Frames(10);
    EXPECT_NE(rig.Tour().CurrentTilt(), tilt);
    QTest::mouseRelease(&View(), Qt::LeftButton, Qt::NoModifier, center + QPoint(0, 60));
}

// Both ways of zooming must change the field of view and leave the pan exactly as it was.
TEST_F(ViewInput, RightDragAndShiftDragZoom)
{
    struct Case {
        const char* what;
        Qt::MouseButton button;
        Qt::KeyboardModifiers modifiers;
    };
    const Case cases[] = {
        {"right drag", Qt::RightButton, Qt::NoModifier},
        {"shift drag", Qt::LeftButton, Qt::ShiftModifier},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Gives both cases the same starting field of view, with room to zoom either way.
        rig.Tour().SetFov(60);
        rig.FramesUntilRest();
        const double fov = rig.Tour().CurrentFov();
        const double pan = rig.Tour().CurrentPan();
        QTest::mousePress(&View(), c.button, c.modifiers, center);
        QTest::mouseMove(&View(), center + QPoint(0, -40));
        rig.Frames(10);
        const double zoomedIn = rig.Tour().CurrentFov();
        EXPECT_NE(zoomedIn, fov);
        EXPECT_DOUBLE_EQ(rig.Tour().CurrentPan(), pan);
        // The other way zooms the other way.
        QTest::mouseMove(&View(), center + QPoint(0, 40));
        rig.Frames(20);
        // The product is positive when the view has moved from zoomedIn back towards the starting
        // value. With 60 at the start and 50 after the first drag, a later 58 gives (58 - 50) *
        // (60 - 50) = 80, while zooming on to 45 gives -50. The check holds whichever direction
        // the first drag zooms.
        EXPECT_GT((rig.Tour().CurrentFov() - zoomedIn) * (fov - zoomedIn), 0);
        QTest::mouseRelease(&View(), c.button, c.modifiers, center + QPoint(0, 40));
        // Lets the motion left after the release die down, so that it does not run into the next
        // case.
        rig.FramesUntilRest();
    }
}

TEST_F(ViewInput, ReleaseCoastsToRestWhenInertiaIsOn)
{
    QTest::mousePress(&View(), Qt::LeftButton, Qt::NoModifier, center);
    QTest::mouseMove(&View(), center + QPoint(100, 0));
    rig.Frames(10);
    QTest::mouseRelease(&View(), Qt::LeftButton, Qt::NoModifier, center + QPoint(100, 0));
    const double released = rig.Tour().CurrentPan();
    // No mouse event is sent after the release, so a change of pan within these three frames can
    // come from the coasting alone.
    rig.Frames(3);
    EXPECT_NE(rig.Tour().CurrentPan(), released);
    EXPECT_GE(rig.FramesUntilRest(), 0);
    const double rest = rig.Tour().CurrentPan();
    // Five frames past the stop show that the view has really come to rest and does not creep on.
    rig.Frames(5);
    EXPECT_DOUBLE_EQ(rig.Tour().CurrentPan(), rest);
}

TEST_F(ViewInput, ReleaseStopsAtOnceWithoutInertia)
{
    // Works on a copy of the preferences and hands it to the document, so that the change takes
    // the same path as other applied preferences. CoolPhysics at 0 is what turns the coasting off.
    CPreferences prefs = rig.App().Preferences();
    prefs.CoolPhysics = 0;
    rig.Doc().ApplyPreferences(prefs);
    QTest::mousePress(&View(), Qt::LeftButton, Qt::NoModifier, center);
    QTest::mouseMove(&View(), center + QPoint(100, 0));
    rig.Frames(10);
    QTest::mouseRelease(&View(), Qt::LeftButton, Qt::NoModifier, center + QPoint(100, 0));
    const double released = rig.Tour().CurrentPan();
    rig.Frames(5);
    // The same drag as in the inertia test, but now the pan must hold still from the release on.
    EXPECT_NEAR(rig.Tour().CurrentPan(), released, 1e-9);
}

TEST_F(ViewInput, DragOutsideTheWindowKeepsPanning)
{
    QTest::mousePress(&View(), Qt::LeftButton, Qt::NoModifier, center);
    // Positions are relative to the view, so a negative x lies beyond its left edge. The button is
    // still held, and the drag must not end there.
    QTest::mouseMove(&View(), QPoint(-200, center.y()));
    rig.Frames(10);
    const double far = rig.Tour().CurrentPan();
    QTest::mouseMove(&View(), QPoint(-400, center.y()));
    rig.Frames(10);
    EXPECT_NE(rig.Tour().CurrentPan(), far);
    QTest::mouseRelease(&View(), Qt::LeftButton, Qt::NoModifier, QPoint(-400, center.y()));
}

// The key switches between projections 0 and 1, so a second press restores the cylinder.
TEST_F(ViewInput, KeyAFlattensTheCylinderAndBackOnRelease)
{
    CSceneNode* scene = rig.Tour().CurrentScene();
    ASSERT_EQ(scene->GetProjection(), 0);
    QTest::keyPress(&View(), Qt::Key_A);
    EXPECT_EQ(scene->GetProjection(), 0) << "keys act when released";
    QTest::keyRelease(&View(), Qt::Key_A);
    EXPECT_EQ(scene->GetProjection(), 1);
    // Changing the projection has to start the frame loop again, or the resting view would not be
    // redrawn in its new shape.
    EXPECT_TRUE(rig.App().IsAnimating());
    QTest::keyClick(&View(), Qt::Key_A);
    EXPECT_EQ(scene->GetProjection(), 0);

    // A held key's repeats do nothing.
    QKeyEvent repeat(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, "a", true);
    QApplication::sendEvent(&View(), &repeat);
    EXPECT_EQ(scene->GetProjection(), 0);
}

// The key moves AAState from 1 to 2 and back, so two presses leave the preference as it was.
TEST_F(ViewInput, KeyHTogglesTheQuality)
{
    ASSERT_EQ(rig.Tour().Preferences().AAState, 1);
    QTest::keyClick(&View(), Qt::Key_H);
    EXPECT_EQ(rig.Tour().Preferences().AAState, 2);
    QTest::keyClick(&View(), Qt::Key_H);
    EXPECT_EQ(rig.Tour().Preferences().AAState, 1);
}

TEST_F(ViewInput, TheWheelZoomsUnlessThePreferenceTurnsItOff)
{
    // Sends one wheel turn to the middle of the view, runs the zoom to its end and returns whether
    // the view took the event. Qt counts the angle in eighths of a degree, so 120 is one notch of
    // a common mouse wheel.
    auto roll = [&](int delta) {
        QWheelEvent wheel(QPointF(center), View().mapToGlobal(QPointF(center)), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&View(), &wheel);
        rig.FramesUntilRest();
        return wheel.isAccepted();
    };
    const double pan = rig.Tour().CurrentPan(), fov = rig.Tour().CurrentFov();
    EXPECT_TRUE(roll(120));
    EXPECT_LT(rig.Tour().CurrentFov(), fov - 1) << "away from the user zooms in";
    EXPECT_NEAR(rig.Tour().CurrentPan(), pan, 1e-6);
    const double closer = rig.Tour().CurrentFov();
    // Two notches back after one forward, which must widen the view again by more than one unit.
    EXPECT_TRUE(roll(-240));
    EXPECT_GT(rig.Tour().CurrentFov(), closer + 1);

    // Changed while the application runs, so the preference has to be looked up when the wheel
    // turns, not just at start-up. A refused event must also leave the field of view exactly
    // alone.
    rig.App().Desktop().wheelZoom = 0;
    const double before = rig.Tour().CurrentFov();
    EXPECT_FALSE(roll(120)) << "left to the parent";
    EXPECT_DOUBLE_EQ(rig.Tour().CurrentFov(), before);
}

TEST_F(ViewInput, ArrowsPanAndTiltAndPlusMinusZoom)
{
    struct Case {
        Qt::Key key;
        int pan, tilt, fov; // sign of the change
    };
    const Case cases[] = {
        {Qt::Key_Right, 1, 0, 0}, {Qt::Key_Left, -1, 0, 0}, {Qt::Key_Up, 0, 1, 0},
        {Qt::Key_Down, 0, -1, 0}, {Qt::Key_Plus, 0, 0, -1}, {Qt::Key_Minus, 0, 0, 1},
    };
    // Differences up to 1e-6 count as no change, so rounding is not taken for motion: 0.0000001
    // gives 0, while 3 gives 1 and -3 gives -1.
    auto sign = [](double d) { return d > 1e-6 ? 1 : d < -1e-6 ? -1 : 0; };
    // Room to move every way: a narrower field of view than the widest.
    QTest::keyClick(&View(), Qt::Key_Plus);
    rig.FramesUntilRest();
    for (const Case& c : cases) {
        // Measured anew before each key, since the cases run on from one another. The opposite
        // keys are paired, Right before Left and Up before Down, so a step is followed by one the
        // other way.
        const double pan = rig.Tour().CurrentPan(), tilt = rig.Tour().CurrentTilt(), fov = rig.Tour().CurrentFov();
        QTest::keyClick(&View(), c.key);
        rig.FramesUntilRest();
        EXPECT_EQ(sign(rig.Tour().CurrentPan() - pan), c.pan) << c.key;
        EXPECT_EQ(sign(rig.Tour().CurrentTilt() - tilt), c.tilt) << c.key;
        EXPECT_EQ(sign(rig.Tour().CurrentFov() - fov), c.fov) << c.key;
    }
}

// Needs no rig or window, since both functions are called on the class itself. Letters and digits
// give their ASCII codes, 65 for A and 48 for 0, whether or not Shift is held.
TEST(ViewKeys, VirtualKeyCodesAreTheDesktopOnes)
{
    using shell::CVorlindeView;
    EXPECT_EQ(CVorlindeView::VirtualKey(Qt::Key_A, Qt::NoModifier), 65);
    EXPECT_EQ(CVorlindeView::VirtualKey(Qt::Key_H, Qt::ShiftModifier), 72);
    EXPECT_EQ(CVorlindeView::VirtualKey(Qt::Key_Z, Qt::NoModifier), 90);
    EXPECT_EQ(CVorlindeView::VirtualKey(Qt::Key_0, Qt::NoModifier), 48);
    // The keypad modifier decides here: the 5 on the keypad has a code of its own, apart from that
    // of the 5 in the digit row.
    EXPECT_EQ(CVorlindeView::VirtualKey(Qt::Key_5, Qt::KeypadModifier), 0x65);
    EXPECT_EQ(CVorlindeView::VirtualKey(Qt::Key_Left, Qt::NoModifier), 0x25);
    EXPECT_EQ(CVorlindeView::VirtualKey(Qt::Key_F1, Qt::NoModifier), 0x70);
    EXPECT_EQ(CVorlindeView::VirtualKey(Qt::Key_Space, Qt::NoModifier), 0x20);
    // A key without a code in the table gives 0, so callers can tell it from a known one.
    EXPECT_EQ(CVorlindeView::VirtualKey(Qt::Key_Eacute, Qt::NoModifier), 0);

    // The flags add up: left button 1, right button 2, Shift 4, Control 8. Left with Shift is 1 +
    // 4 = 5, and both buttons with Control are 1 + 2 + 8 = 11.
    EXPECT_EQ(CVorlindeView::MouseFlags(Qt::LeftButton, Qt::NoModifier), 1);
    EXPECT_EQ(CVorlindeView::MouseFlags(Qt::RightButton, Qt::NoModifier), 2);
    EXPECT_EQ(CVorlindeView::MouseFlags(Qt::LeftButton, Qt::ShiftModifier), 5);
    EXPECT_EQ(CVorlindeView::MouseFlags(Qt::LeftButton | Qt::RightButton, Qt::ControlModifier), 11);
    EXPECT_EQ(CVorlindeView::MouseFlags(Qt::NoButton, Qt::ShiftModifier | Qt::ControlModifier), 12);
}

// ---- Cursor and control bar --------------------------------------------------------

TEST_F(ViewInput, FiveButtonsWithoutHotspotsOrHistoryAndTheArrowOverThem)
{
    const CViewControlBar* bar = View().ControlBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->VisibleButtonCount(), 5);
    const int bottom = View().height() - 20;
    const shell::CControlBarWidgets* widgets = View().BarWidgets();
    // Indexed by button id, with -1 for a hidden button. Hidden buttons take up no room: id 6
    // stands at 80, right after id 3 at 60, and not at 120.
    const int expectedX[] = {0, 20, 40, 60, -1, -1, 80};
    for (int id = 0; id < CViewControlBar::kButtonCount; ++id) {
        const QWidget* button = widgets->Button(id);
        ASSERT_NE(button, nullptr);
        if (expectedX[id] < 0) {
            EXPECT_FALSE(button->isVisible()) << id;
        } else {
            EXPECT_TRUE(button->isVisible()) << id;
            EXPECT_EQ(button->geometry(), QRect(expectedX[id], bottom, 20, 20)) << id;
        }
    }

    const int h = View().height();
    struct Case {
        QPoint at;
        Qt::CursorShape shape;
    };
    // The arrow area follows the five visible buttons, 5 * 20 = 100 pixels, so x = 99 is still
    // inside and x = 100 is not. Upwards it reaches h - 19; the row h - 20 counts as picture,
    // although the buttons' geometry starts there.
    const Case cases[] = {
        {{5, h - 5}, Qt::ArrowCursor},     {{99, h - 1}, Qt::ArrowCursor},
        {{100, h - 5}, Qt::SizeAllCursor}, {{5, h - 20}, Qt::SizeAllCursor},
        {{5, h - 19}, Qt::ArrowCursor},    {center, Qt::SizeAllCursor},
        {{0, 0}, Qt::SizeAllCursor},
    };
    for (const Case& c : cases)
        EXPECT_EQ(View().CursorShapeAt(c.at), c.shape) << c.at.x() << "," << c.at.y();

    // The pointer itself: over the picture, then onto a button.
    QTest::mouseMove(&View(), center);
    EXPECT_EQ(View().cursor().shape(), Qt::SizeAllCursor);
    // The button is a widget of its own, so this move goes to the button, and yet the view's
    // cursor must change. The casts are needed because the button is reached through a const
    // object and QTest wants a plain QWidget pointer.
    QTest::mouseMove(const_cast<QWidget*>(static_cast<const QWidget*>(widgets->Button(1))), QPoint(10, 10));
    EXPECT_EQ(View().cursor().shape(), Qt::ArrowCursor);
    QTest::mouseMove(&View(), center);
    EXPECT_EQ(View().cursor().shape(), Qt::SizeAllCursor);
}

// Starts a rig of its own without a picture, since the fixture would open one.
TEST(ViewCursor, WithoutASceneTheArrowEverywhere)
{
    ViewerRig rig;
    ASSERT_TRUE(rig.Start());
    const int w = rig.View().width(), h = rig.View().height();
    // One point over the control bar, one in the middle and one in the top right corner. With a
    // panorama open, the middle would show the four-way cursor.
    for (const QPoint at : {QPoint(5, h - 5), QPoint(w / 2, h / 2), QPoint(w - 1, 0)})
        EXPECT_EQ(rig.View().CursorShapeAt(at), Qt::ArrowCursor);
    QTest::mouseMove(&rig.View(), QPoint(w / 2, h / 2));
    EXPECT_EQ(rig.View().cursor().shape(), Qt::ArrowCursor);
}

} // namespace
} // namespace vorlinde::test
