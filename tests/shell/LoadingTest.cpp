// A picture loads on the user-interface thread, but the window stays alive:
// it repaints and shows the progress throughout, holds the user's input back,
// and Escape (or closing the window) stops the load, which then leaves the
// document empty as a failed open does.
#include <gtest/gtest.h>

#include <functional>

#include <QKeyEvent>
#include <QProgressBar>
#include <QTest>
#include <QTimer>

#include "shell/ViewerRig.h"

namespace vorlinde::test {
namespace {

// Counts the paints of the view and of the progress bar while a load runs.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(ViewerRig& rig) : rig(rig) { qApp->installEventFilter(this); }
    ~PaintCounter() override { qApp->removeEventFilter(this); }

    int viewPaints = 0;
    int progressPaints = 0;
    int highestProgress = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        QProgressBar* progress = rig.Frame().ProgressBar();
        if (event->type() == QEvent::Paint && progress) {
            if (watched == &rig.View())
                ++viewPaints;
            if (watched == progress) {
                ++progressPaints;
                highestProgress = std::max(highestProgress, progress->value());
            }
        }
        return false;
    }

private:
    ViewerRig& rig;
};

TEST(Loading, TheWindowRepaintsAndShowsProgressThroughoutALoad)
{
    ViewerRig rig;
    ASSERT_TRUE(rig.Start());
    const std::string path = rig.Picture("wide.jpg", 2400, 400);
    PaintCounter counter(rig);
    // What a closed file dialog leaves behind: the window system asks for a
    // part of the window again, and the request comes while the load runs.
    QTimer::singleShot(0, &rig.View(), [&] { rig.View().update(); });
    ASSERT_TRUE(rig.App().OpenDocumentFile(path));
    EXPECT_GE(counter.viewPaints, 1);
    EXPECT_GE(counter.progressPaints, 2);
    EXPECT_GT(counter.highestProgress, 50);
    EXPECT_EQ(rig.Frame().ProgressBar(), nullptr);
    EXPECT_TRUE(rig.Doc().HasScene());
}

struct CancelCase {
    const char* name;
    std::function<void(ViewerRig&)> act;
};

const CancelCase kCancelCases[] = {
    {"escape", [](ViewerRig& rig) { QTest::keyClick(&rig.View(), Qt::Key_Escape); }},
    {"close", [](ViewerRig& rig) { rig.Frame().close(); }},
};

class LoadingCancel : public ::testing::TestWithParam<CancelCase> {};

TEST_P(LoadingCancel, StopsTheLoadAndLeavesTheDocumentEmpty)
{
    const CancelCase& c = GetParam();
    ViewerRig rig;
    ASSERT_TRUE(rig.Start());
    const std::string first = rig.Picture("first.jpg");
    ASSERT_TRUE(rig.App().OpenDocumentFile(first));
    const std::string path = rig.Picture("wide.jpg", 2400, 400);
    // Runs at the first progress step, while the picture is being read.
    bool acted = false;
    QTimer::singleShot(0, &rig.Frame(), [&] {
        acted = rig.Frame().ProgressBar() != nullptr;
        c.act(rig);
    });
    EXPECT_FALSE(rig.App().OpenDocumentFile(path)) << c.name;
    EXPECT_TRUE(acted) << c.name;
    EXPECT_FALSE(rig.Doc().HasScene()) << c.name;
    EXPECT_EQ(rig.Tour().SceneCount(), 0) << c.name;
    EXPECT_TRUE(rig.Messages().empty()) << c.name;
    EXPECT_EQ(rig.Frame().ProgressBar(), nullptr) << c.name;
    EXPECT_TRUE(rig.Frame().isVisible()) << c.name;
    EXPECT_TRUE(rig.Frame().windowTitle().startsWith("Untitled")) << c.name;
    // The next load is not stopped by the last one's cancel.
    EXPECT_TRUE(rig.App().OpenDocumentFile(path)) << c.name;
    EXPECT_TRUE(rig.Doc().HasScene()) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, LoadingCancel, ::testing::ValuesIn(kCancelCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Presses Escape once, the moment a load's progress bar is first painted: the
// key waits in the queue, as a user's does, until the load next lets events in.
class EscapeWhileLoading : public QObject {
public:
    explicit EscapeWhileLoading(ViewerRig& rig) : rig(rig) { qApp->installEventFilter(this); }
    ~EscapeWhileLoading() override { qApp->removeEventFilter(this); }
    bool pressed = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!pressed && event->type() == QEvent::Paint && watched == rig.Frame().ProgressBar()) {
            pressed = true;
            QCoreApplication::postEvent(&rig.View(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
            QCoreApplication::postEvent(&rig.View(),
                                        new QKeyEvent(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier));
        }
        return false;
    }

private:
    ViewerRig& rig;
};

// Counts the progress bars that show, one or more per picture read.
class ProgressBarsShown : public QObject {
public:
    explicit ProgressBarsShown(ViewerRig& rig) : rig(rig) { qApp->installEventFilter(this); }
    ~ProgressBarsShown() override { qApp->removeEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched == rig.Frame().ProgressBar())
            ++count;
        return false;
    }

private:
    ViewerRig& rig;
};

TEST(Loading, AnEscapeDuringAJumpEndsTheJumpAndDoesNotStopTheLoadsThatFollow)
{
    ViewerRig rig;
    rig.settings.SetInt("Settings", "AutoSpinFlag", 0);
    // Nothing decoded ahead: the jump itself has to read the garden.
    rig.settings.SetInt("Settings", "PrefetchBudgetMB", 0);
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(rig.App().OpenDocumentFile(rig.JumpWorld()));
    const QPoint spot = rig.FindHotspot();
    ASSERT_GE(spot.x(), 0) << "the hotspot is not in view";
    QTest::mouseMove(&rig.View(), spot);
    rig.Frames(2);
    // The garden's picture is read for the jump; Escape comes as soon as its progress shows.
    EscapeWhileLoading escape(rig);
    QTest::mouseClick(&rig.View(), Qt::LeftButton, Qt::NoModifier, spot);
    const auto Key = [&](const std::string& name) { return (rig.folder / name).string(); };
    CSceneNode* garden = rig.Tour().FindScene(Key("garden.jpg"));
    ASSERT_NE(garden, nullptr);
    ASSERT_TRUE(escape.pressed);
    // The stopped read ends the jump: the view stays in the hall and the
    // garden's picture is not read again for a switch.
    ProgressBarsShown reads(rig);
    EXPECT_GE(rig.FramesUntilRest(), 0);
    EXPECT_EQ(reads.count, 0);
    ASSERT_EQ(rig.Tour().CurrentScene()->Key(), Key("hall.jpg"));
    EXPECT_FALSE(garden->IsLoaded());
    EXPECT_EQ(rig.Tour().PendingTarget(), nullptr);
    EXPECT_FALSE(rig.Tour().IsBlending());
    // The next jump reads the garden, not stopped by the old Escape.
    const QPoint again = rig.FindHotspot();
    ASSERT_GE(again.x(), 0);
    QTest::mouseMove(&rig.View(), again + QPoint(1, 0));
    QTest::mouseMove(&rig.View(), again);
    rig.Frames(2);
    QTest::mouseClick(&rig.View(), Qt::LeftButton, Qt::NoModifier, again);
    rig.FramesUntilRest();
    ASSERT_EQ(rig.Tour().CurrentScene(), garden);
    EXPECT_TRUE(garden->IsLoaded());
    EXPECT_GT(reads.count, 0);
    // Qt keeps the last pointer place per process: leave the spot, or a later
    // test's move onto it would be dropped as no move.
    QTest::mouseMove(&rig.View(), QPoint(1, 1));
}

TEST(Loading, InputDuringALoadIsHeldBack)
{
    ViewerRig rig;
    ASSERT_TRUE(rig.Start());
    const std::string path = rig.Picture("wide.jpg", 2400, 400);
    int opened = 0;
    rig.App().SetFileChooser([&](const std::string&, const std::string&) {
        ++opened;
        return std::string();
    });
    // Ctrl+O during the load would open the file dialog from inside the load.
    QTimer::singleShot(0, &rig.Frame(),
                       [&] { QTest::keyClick(&rig.View(), Qt::Key_O, Qt::ControlModifier); });
    ASSERT_TRUE(rig.App().OpenDocumentFile(path));
    EXPECT_EQ(opened, 0);
    EXPECT_TRUE(rig.Doc().HasScene());
}

} // namespace
} // namespace vorlinde::test
