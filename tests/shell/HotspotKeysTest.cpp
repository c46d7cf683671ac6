// The hotspots from the keyboard: Tab and Shift-Tab move a focus ring through
// those in view, Enter follows the focused one as a click would, Escape
// clears it; and what assistive technology is told about hotspots and the
// control bar's buttons.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QImage>
#include <QTest>

#include "platform/MessageBox.h"
#include "resources/ResourceIds.h"
#include "scene/LinkHotspot.h"
#include "scene/ViewControlBar.h"
#include "shell/ControlBarWidgets.h"
#include "shell/HotspotKeys.h"
#include "shell/ShellResources.h"
#include "shell/ViewerRig.h"
#include "support/WorldFixtures.h"

namespace vorlinde::test {
namespace {

// A link of the world fixtures, with its own hint and pan.
HotspotDescription LinkAt(const std::string& name, const std::string& hint, const std::string& target, double pan,
                          int linkType = 0)
{
    HotspotDescription link = Link(name, linkType, target);
    link.hint = hint;
    link.pan = pan;
    link.tilt = 0;
    return link;
}

// The hall opens at pan 0 with, from left to right, the mail link (3), the
// jump (0) and the label (2) in view; the link behind the viewer (1) is not.
constexpr int kJump = 0, kBehind = 1, kLabel = 2, kMail = 3;

class HotspotKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        rig.settings.SetInt("Settings", "AutoSpinFlag", 0);
        TourDescription tour;
        tour.scenes = {SceneOf("Hall", "hall.jpg"), SceneOf("Garden", "garden.jpg")};
        tour.scenes[0].hotspots = {JumpTo("garden.jpg", 10),
                                   LinkAt("Window", "The view outside", "www.example.org", 180),
                                   LinkAt("Plaque", "Built in 1890", "", 25, 4),
                                   LinkAt("Mail us", "Write to the owners", "mailto:owners@example.org", 345, 3)};
        ASSERT_TRUE(rig.Start({rig.World("hall.vtw", tour)}));
        ASSERT_GE(rig.FramesUntilRest(), 0);
    }

    shell::CHotspotKeys& Keys() { return rig.View().HotspotKeys(); }
    int Focused() { return Keys().FocusedIndex(); }
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(&rig.View(), key, modifiers);
        rig.Frames(1);
    }
    // Tabs until hotspot `index` has the ring.
    void TabTo(int index)
    {
        for (int i = 0; i < 4 && Focused() != index; ++i)
            Press(Qt::Key_Tab);
        ASSERT_EQ(Focused(), index);
    }
    // The ring's centre in the view's logical pixels.
    QPoint RingCentre()
    {
        const std::optional<QRectF> ring = Keys().RingRect(Focused());
        EXPECT_TRUE(ring);
        return ring ? (ring->center() / rig.View().PixelRatio()).toPoint() : QPoint(-1, -1);
    }
    CHotspot* HotspotUnderRing()
    {
        const std::optional<QRectF> ring = Keys().RingRect(Focused());
        if (!ring)
            return nullptr;
        return rig.Tour().CurrentScene()->HotspotAt(int(ring->center().x()), int(ring->center().y()));
    }
    std::string Key(const std::string& name) { return (rig.folder / name).string(); }

    ViewerRig rig;
};

TEST_F(HotspotKeys, TabAndShiftTabGoThroughTheHotspotsInViewInOrderOfPanAndWrapAround)
{
    struct Case {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::vector<int> visited;
    };
    const Case cases[] = {
        {"tab", Qt::Key_Tab, Qt::NoModifier, {kMail, kJump, kLabel, kMail}},
        {"shift tab", Qt::Key_Tab, Qt::ShiftModifier, {kLabel, kJump, kMail, kLabel}},
        {"back tab", Qt::Key_Backtab, Qt::ShiftModifier, {kLabel, kJump, kMail, kLabel}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Keys().Clear();
        std::vector<int> visited;
        for (size_t i = 0; i < c.visited.size(); ++i) {
            Press(c.key, c.modifiers);
            visited.push_back(Focused());
            // The ring stands on the hotspot it names.
            EXPECT_EQ(HotspotUnderRing(), rig.Tour().CurrentScene()->Hotspot(Focused()));
        }
        EXPECT_EQ(visited, c.visited);
    }
}

TEST_F(HotspotKeys, TheRingIsPaintedOverTheFrameAndFollowsTheHotspot)
{
    const QImage plain = rig.View().grab().toImage();
    const std::vector<uint8_t> surface(rig.Tour().Surface().Pixels(),
                                       rig.Tour().Surface().Pixels() + rig.Tour().Surface().Stride() *
                                                                           size_t(rig.Tour().ViewHeight()));
    TabTo(kJump);
    const QImage ringed = rig.View().grab().toImage();
    ASSERT_EQ(ringed.size(), plain.size());
    // Only pixels of the ring change, and the picture under it does not.
    const QRect ring = Keys().RingRect(kJump)->toAlignedRect().adjusted(-2, -2, 2, 2);
    int changed = 0;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x)
            if (plain.pixel(x, y) != ringed.pixel(x, y)) {
                ++changed;
                ASSERT_TRUE(ring.contains(x, y)) << x << "," << y;
            }
    EXPECT_GT(changed, 20);
    EXPECT_TRUE(std::equal(surface.begin(), surface.end(), rig.Tour().Surface().Pixels()));

    // The view turns right: the ring moves left with the hotspot.
    const QPoint before = RingCentre();
    Press(Qt::Key_Right);
    ASSERT_GE(rig.FramesUntilRest(), 0);
    ASSERT_EQ(Focused(), kJump);
    EXPECT_LT(RingCentre().x(), before.x() - 10);
    EXPECT_EQ(HotspotUnderRing(), rig.Tour().CurrentScene()->Hotspot(kJump));
}

TEST_F(HotspotKeys, EnterOnAJumpGlidesFadesAndSwitchesSceneAndTheRingGoes)
{
    TabTo(kJump);
    Press(Qt::Key_Enter);
    EXPECT_EQ(rig.Tour().PendingTargetName(), Key("garden.jpg"));
    bool blended = false;
    for (int frames = 0; frames < 3000 && rig.Tour().CurrentScene()->Key() == Key("hall.jpg"); ++frames) {
        rig.Frames(1);
        blended = blended || rig.Tour().IsBlending();
    }
    EXPECT_TRUE(blended);
    ASSERT_EQ(rig.Tour().CurrentScene()->Key(), Key("garden.jpg"));
    EXPECT_EQ(Focused(), -1);
    EXPECT_FALSE(Keys().Activate());

    // Back in the hall, no ring comes back by itself.
    rig.Doc().OnBack();
    rig.Frames(2);
    EXPECT_EQ(rig.Tour().CurrentScene()->Key(), Key("hall.jpg"));
    EXPECT_EQ(Focused(), -1);
}

TEST_F(HotspotKeys, ReturnOnALinkAsksTheSafetyQuestionAsAClickDoes)
{
    TabTo(kMail);
    rig.boxes.Answer(platform::kIdNo);
    Press(Qt::Key_Return);
    ASSERT_EQ(rig.boxes.calls.size(), 1u);
    const std::string question = shell::FormatResource(rig.Resources(), res::kStrLinkSafety, std::string("mailto:owners@example.org"));
    EXPECT_EQ(rig.boxes.calls[0].text, question);
    EXPECT_EQ(rig.boxes.calls[0].style, unsigned(CLinkHotspot::kSafetyQuestionStyle));
    // The ring stays on the link, which is back at rest.
    EXPECT_EQ(Focused(), kMail);
    EXPECT_EQ(rig.Tour().CurrentScene()->Hotspot(kMail)->State(), CHotspot::kStateAtRest);

    // The mouse on the same hotspot asks the same.
    const QPoint spot = RingCentre();
    rig.boxes.Answer(platform::kIdNo);
    QTest::mouseMove(&rig.View(), spot);
    rig.Frames(2);
    QTest::mouseClick(&rig.View(), Qt::LeftButton, Qt::NoModifier, spot);
    rig.Frames(1);
    ASSERT_EQ(rig.boxes.calls.size(), 2u);
    EXPECT_EQ(rig.boxes.calls[1].text, question);

    // A label has nothing to follow and asks nothing.
    TabTo(kLabel);
    Press(Qt::Key_Return);
    EXPECT_EQ(rig.boxes.calls.size(), 2u);
}

TEST_F(HotspotKeys, EscapeClearsTheRingFirstAndThenLeavesTheFullScreen)
{
    rig.Frame().showFullScreen();
    ViewerRig::Pump();
    ASSERT_TRUE(rig.Frame().IsFullScreen());
    TabTo(kLabel);
    Press(Qt::Key_Escape);
    EXPECT_EQ(Focused(), -1);
    EXPECT_TRUE(rig.Frame().IsFullScreen());
    // Without a ring, Enter does nothing.
    Press(Qt::Key_Return);
    EXPECT_TRUE(rig.boxes.calls.empty());
    Press(Qt::Key_Escape);
    EXPECT_FALSE(rig.Frame().IsFullScreen());
}

TEST_F(HotspotKeys, WithNoHotspotInViewTabSetsNoRing)
{
    TabTo(kJump);
    // Seven eighths of a field of view to the right (to pan 105 or so, between
    // the hotspots ahead and the one behind): every hotspot is out of view.
    rig.Tour().NudgeView(7, 0, 0);
    ASSERT_GE(rig.FramesUntilRest(), 0);
    EXPECT_EQ(Focused(), -1);
    for (int index : {kJump, kBehind, kLabel, kMail})
        EXPECT_FALSE(Keys().RingRect(index)) << index;
    Press(Qt::Key_Tab);
    EXPECT_EQ(Focused(), -1);
    EXPECT_FALSE(Keys().Activate());
}

// ---- Assistive technology ------------------------------------------------------

// The view's accessible children that stand for no widget: its hotspots.
std::vector<QAccessibleInterface*> HotspotChildren(QAccessibleInterface& view)
{
    std::vector<QAccessibleInterface*> hotspots;
    for (int i = 0; i < view.childCount(); ++i)
        if (QAccessibleInterface* child = view.child(i); child && !child->object())
            hotspots.push_back(child);
    return hotspots;
}

TEST_F(HotspotKeys, EachHotspotHasItsNameAndHintForAssistiveTechnology)
{
    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(&rig.View());
    ASSERT_NE(view, nullptr);
    const std::vector<QAccessibleInterface*> hotspots = HotspotChildren(*view);
    ASSERT_EQ(hotspots.size(), 4u);
    struct Expected {
        const char* name;
        const char* hint;
        QAccessible::Role role;
        bool inView;
    };
    const Expected expected[] = {
        {"to garden.jpg", "Go to garden.jpg", QAccessible::Button, true},
        {"Window", "The view outside", QAccessible::Link, false},
        {"Plaque", "Built in 1890", QAccessible::StaticText, true},
        {"Mail us", "Write to the owners", QAccessible::Link, true},
    };
    for (size_t i = 0; i < hotspots.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        QAccessibleInterface* hotspot = hotspots[i];
        EXPECT_TRUE(hotspot->isValid());
        EXPECT_EQ(hotspot->text(QAccessible::Name), QString(expected[i].name));
        EXPECT_EQ(hotspot->text(QAccessible::Description), QString(expected[i].hint));
        EXPECT_EQ(hotspot->role(), expected[i].role);
        EXPECT_EQ(hotspot->state().invisible, !expected[i].inView);
        EXPECT_EQ(hotspot->rect().isEmpty(), !expected[i].inView);
        EXPECT_EQ(hotspot->parent(), view);
        EXPECT_EQ(view->indexOfChild(hotspot), view->childCount() - 4 + int(i));
    }

    // The ring is the focus assistive technology sees.
    TabTo(kLabel);
    EXPECT_TRUE(hotspots[kLabel]->state().focused);
    EXPECT_EQ(view->focusChild(), hotspots[kLabel]);
    EXPECT_EQ(view->childAt(hotspots[kLabel]->rect().center().x(), hotspots[kLabel]->rect().center().y()),
              hotspots[kLabel]);

    // Pressing a hotspot follows it.
    QAccessibleActionInterface* action = hotspots[kJump]->actionInterface();
    ASSERT_NE(action, nullptr);
    EXPECT_TRUE(action->actionNames().contains(QAccessibleActionInterface::pressAction()));
    action->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(rig.Tour().PendingTargetName(), Key("garden.jpg"));
    for (int frames = 0; frames < 3000 && rig.Tour().CurrentScene()->Key() == Key("hall.jpg"); ++frames)
        rig.Frames(1);
    // The garden has no hotspots.
    EXPECT_TRUE(HotspotChildren(*view).empty());
    EXPECT_FALSE(hotspots[kJump]->isValid());
}

TEST_F(HotspotKeys, EachControlBarButtonHasItsNameAndHint)
{
    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(&rig.View());
    ASSERT_NE(view, nullptr);
    int buttons = 0;
    for (int i = 0; i < view->childCount(); ++i) {
        auto* button = qobject_cast<shell::CControlBarButton*>(view->child(i)->object());
        if (!button)
            continue;
        ++buttons;
        SCOPED_TRACE(button->Id());
        const QString name = QString::fromStdString(rig.Text(res::kStrButtonNameFirst + button->Id()));
        EXPECT_FALSE(name.isEmpty());
        EXPECT_EQ(view->child(i)->text(QAccessible::Name), name);
        EXPECT_EQ(view->child(i)->text(QAccessible::Description),
                  QString::fromStdString(rig.Text(res::kStrToolTextFirst + button->Id())));
    }
    EXPECT_EQ(buttons, CViewControlBar::kButtonCount);
}

} // namespace
} // namespace vorlinde::test
