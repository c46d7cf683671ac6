/*
 * Exercises the button bar and its caption strip against fakes, so no real window, tour or browser
 * is needed. The tests set state on the fake windows and tour, call the bar as window events
 * would, and then read back what the fakes recorded. Control also runs the other way: the bar
 * registers a face with the tour, through which the tour sets captions and asks for a new layout.
 * Button ids 0 to 6 are shared by layout, drawing, hover and clicks, and ids 4 and 5 appear only
 * when the tour has hotspots or history. A change in tour state or settings moves the windows only
 * at the next Layout.
 */
#include "scene/ViewControlBar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ControlBarFakes.h"
#include "platform/Settings.h"
#include "support/RecordingShellOpener.h"
#include "support/ScopedService.h"

namespace vorlinde {
namespace {

using test::FakeControlBarTour;
using test::RecordingCanvas;
using test::RecordingControlBarWindows;
using ScopedSettings = test::ScopedService<platform::ISettings, platform::SetSettings>;

// Each test builds its own bar as a local, so the bar is destroyed before the windows and tour it
// was given. A bar kept in the fixture would have to be declared after them.
class ViewControlBarTest : public ::testing::Test {
protected:
    platform::CMemorySettings settings = test::WithHomePage();
    // Declared after the settings it refers to, because members are destroyed in reverse order and
    // the guard has to go first.
    ScopedSettings useSettings{settings};
    RecordingControlBarWindows windows;
    FakeControlBarTour tour;
};

TEST_F(ViewControlBarTest, ConstructionMakesSevenButtonsInARowWithHotspotsAndBackHidden)
{
    CViewControlBar bar(windows, &tour);
    EXPECT_EQ(windows.loadedBitmap, 103u);
    EXPECT_EQ(tour.controlBar, &bar.TourFace());
    ASSERT_EQ(windows.buttons.size(), 7u);
    for (const auto& [id, w] : windows.buttons) {
        // At construction a button's place comes from its id, hidden ones included: button 6
        // starts at x 120 and moves up to 80 only when Layout closes the gap left by 4 and 5.
        EXPECT_EQ(w.x, 20 * id);
        EXPECT_EQ(w.y, 0);
        EXPECT_EQ(w.width, 20);
        EXPECT_EQ(w.height, 20);
        EXPECT_EQ(w.visible, id != 4 && id != 5) << "button " << id;
        EXPECT_EQ(bar.FindButton(id)->toolText, "help_" + std::to_string(id));
    }
    ASSERT_TRUE(windows.hasStrip);
    // The strip starts at a fixed size; the first caption or Layout fits it to the text.
    EXPECT_EQ(windows.strip.width, 100);
    EXPECT_EQ(windows.strip.height, 100);
    EXPECT_EQ(bar.ButtonCount(), 7);
    EXPECT_EQ(bar.MessageText(), "");
    EXPECT_EQ(bar.HelpText(), "Help msg here");
    EXPECT_EQ(bar.HelpCaption(), "Help");
}

TEST_F(ViewControlBarTest, DestructionRemovesEveryWindowAndThePictures)
{
    {
        CViewControlBar bar(windows, &tour);
        windows.log.clear();
    }
    EXPECT_TRUE(windows.buttons.empty());
    EXPECT_FALSE(windows.hasStrip);
    // The pictures go last, after the windows that are painted from them. The log was cleared
    // above, so this entry comes from the destructor.
    EXPECT_EQ(windows.log.back(), "FreePictures");
}

TEST_F(ViewControlBarTest, WithoutPicturesNoWindowsAreMadeAndNothingActs)
{
    windows.picturesAvailable = false;
    {
        CViewControlBar bar(windows, &tour);
        EXPECT_EQ(tour.controlBar, &bar.TourFace()) << "the bar still registers";
        EXPECT_TRUE(windows.buttons.empty());
        EXPECT_FALSE(windows.hasStrip);
        // Layout returns 0 when there are no windows to place and 1 when it has placed them.
        EXPECT_EQ(bar.Layout(), 0);
        bar.SetMessage("Hall", 0);
        // Without pictures the caption is dropped rather than kept for later, so the text stays
        // empty.
        EXPECT_EQ(bar.MessageText(), "");
        EXPECT_EQ(windows.stripMoves, 0);
        RecordingCanvas canvas;
        EXPECT_EQ(bar.DrawButton(1, canvas, CViewControlBar::kDrawEntire, 0), 0);
        EXPECT_TRUE(canvas.rows.empty());
        EXPECT_EQ(bar.SetToolText(2, "Zoom out"), 1) << "the records exist without windows";
    }
    // The bar is already destroyed here, so a single entry shows that the destructor skips the
    // steps whose counterparts never took place.
    EXPECT_EQ(windows.log, (std::vector<std::string>{"LoadPictures 103"})) << "nothing to destroy or free";
}

// One combination of the two tour flags with the ids expected on screen. An id's index in the list
// is its slot, so with history alone button 5 is in slot 4, at x 80.
struct LayoutCase {
    bool hotspots;
    bool history;
    std::vector<int> visible;  // left to right, 20 pixels apart from x = 0
};

TEST_F(ViewControlBarTest, LayoutPlacesTheVisibleButtonsWithoutGaps)
{
    const LayoutCase cases[] = {
        {false, false, {0, 1, 2, 3, 6}},
        {true, false, {0, 1, 2, 3, 4, 6}},
        {false, true, {0, 1, 2, 3, 5, 6}},
        {true, true, {0, 1, 2, 3, 4, 5, 6}},
    };
    CViewControlBar bar(windows, &tour);
    // Run in a cycle so that buttons shown by one case are hidden again by the next.
    for (int round = 0; round < 2; ++round) {
        for (const LayoutCase& c : cases) {
            SCOPED_TRACE(testing::Message() << "hotspots " << c.hotspots << " history " << c.history);
            tour.hasHotspots = c.hotspots;
            tour.hasHistory = c.history;
            // The height differs between rounds, 240 and then 241, so the buttons must move from y
            // 220 to 221. A position remembered from the first round would fail.
            windows.parentHeight = 240 + round;
            ASSERT_EQ(bar.Layout(), 1);
            EXPECT_EQ(windows.VisibleButtons(), c.visible);
            for (size_t slot = 0; slot < c.visible.size(); ++slot) {
                const auto& w = windows.buttons.at(c.visible[slot]);
                EXPECT_EQ(w.x, int(20 * slot));
                EXPECT_EQ(w.y, windows.parentHeight - 20);
                EXPECT_EQ(w.width, 20);
                EXPECT_EQ(w.height, 20);
            }
            EXPECT_EQ(bar.VisibleButtonCount(), int(c.visible.size()));
        }
    }
}

TEST_F(ViewControlBarTest, LayoutWithoutATourHidesHotspotsAndBack)
{
    CViewControlBar bar(windows, nullptr);
    windows.parentHeight = 100;
    ASSERT_EQ(bar.Layout(), 1);
    EXPECT_EQ(windows.VisibleButtons(), (std::vector<int>{0, 1, 2, 3, 6}));
    // The count is asked of the tour's state and not of the windows: five buttons are visible
    // here, yet the result is 0.
    EXPECT_EQ(bar.VisibleButtonCount(), 0) << "no tour, no count";
}

TEST_F(ViewControlBarTest, LayoutInvalidatesEveryPlacedButton)
{
    CViewControlBar bar(windows, &tour);
    bar.Layout();
    // Exactly one invalidation for a placed button also means that construction adds none. Hidden
    // buttons are left alone.
    for (const auto& [id, w] : windows.buttons)
        EXPECT_EQ(w.invalidations, (id == 4 || id == 5) ? 0 : 1) << "button " << id;
}

TEST_F(ViewControlBarTest, ButtonAreaFollowsTheVisibleButtons)
{
    CViewControlBar bar(windows, &tour);
    const int h = 200;
    struct Probe {
        int x, y;
        bool over;
    };
    // Five visible buttons: x 0..99 of the bottom 20 rows (y 181..199; y 180 is above them).
    for (const Probe& p : {Probe{0, 199, true}, Probe{99, 181, true}, Probe{100, 190, false},
                           Probe{50, 180, false}, Probe{-1, 190, true}}) {
        // There is no lower limit on x, so -1 still counts as over the buttons. On the right, five
        // buttons of 20 pixels make 100 the first x outside.
        EXPECT_EQ(bar.IsOverButtons(p.x, p.y, h), p.over) << p.x << "," << p.y;
    }
    // Layout is deliberately not called: six buttons now reach to x 119, though the window of
    // button 5 has not been shown yet.
    tour.hasHistory = true;
    EXPECT_TRUE(bar.IsOverButtons(100, 190, h)) << "the back button widens the area at once";
    CViewControlBar detached(windows, nullptr);
    // With no tour the visible count is 0, so even the corner pixel of the first button is not in
    // the area.
    EXPECT_FALSE(detached.IsOverButtons(0, 199, h));
}

TEST_F(ViewControlBarTest, StripFitsTheCaptionJustAboveTheButtons)
{
    CViewControlBar bar(windows, &tour);
    windows.parentHeight = 300;
    bar.SetMessage("Great hall", 0);
    // Ten characters of 7 pixels, one line of 13, three pixels around.
    EXPECT_EQ(windows.strip.width, 76);
    EXPECT_EQ(windows.strip.height, 19);
    EXPECT_EQ(windows.strip.x, 0);
    // This gives 261, so the strip ends at 280, exactly where the buttons begin.
    EXPECT_EQ(windows.strip.y, 300 - 19 - 20);
    // The message rectangle is in the strip's own coordinates and so starts at 0,0 wherever the
    // strip lies in the view.
    EXPECT_EQ(bar.MessageRect(), (platform::Rect{0, 0, 76, 19}));
    EXPECT_GT(windows.strip.invalidations, 0);

    windows.parentHeight = 150;
    bar.Layout();
    EXPECT_EQ(windows.strip.y, 150 - 19 - 20) << "Layout follows the view's height";
}

TEST_F(ViewControlBarTest, EmptyCaptionMakesTheStripEmpty)
{
    CViewControlBar bar(windows, &tour);
    bar.SetMessage("Hall", 0);
    bar.SetMessage("", 0);
    // An empty text gets no margins either: the width is 0 and not the 6 pixels that the margins
    // alone would take.
    EXPECT_EQ(windows.strip.width, 0);
    EXPECT_EQ(windows.strip.height, 0);
    EXPECT_EQ(windows.strip.y, windows.parentHeight - 20);
    EXPECT_EQ(bar.MessageRect(), (platform::Rect{0, 0, 0, 0}));
    // A new layout must not bring the margins back for an empty caption.
    bar.Layout();
    EXPECT_EQ(windows.strip.width, 0);
}

TEST_F(ViewControlBarTest, SameTextOnlyChangesTheSource)
{
    CViewControlBar bar(windows, &tour);
    bar.SetMessage("Hall", 0);
    const int moves = windows.stripMoves;
    // The source is updated even when the text is equal, since it records who set the text. Only
    // the window move is skipped.
    bar.SetMessage("Hall", 13);
    EXPECT_EQ(windows.stripMoves, moves);
    EXPECT_EQ(bar.MessageSource(), 13);
    bar.SetMessage("Hall!", 13);
    EXPECT_EQ(windows.stripMoves, moves + 1);
}

TEST_F(ViewControlBarTest, TourShowsCaptionsThroughItsFace)
{
    CViewControlBar bar(windows, &tour);
    bar.SetMessage("tool", 12);
    // The tour reaches the bar through the face registered at construction. Its caption replaces
    // the tool text and also resets the source, which was 12.
    tour.controlBar->SetMessage("Garden");
    EXPECT_EQ(bar.MessageText(), "Garden");
    EXPECT_EQ(bar.MessageSource(), CViewControlBar::kCaptionSource);
    tour.hasHotspots = true;
    tour.controlBar->Layout();
    EXPECT_TRUE(windows.buttons.at(4).visible);
}

TEST_F(ViewControlBarTest, HoveringShowsToolTextAndLeavingBringsTheCaptionBack)
{
    CViewControlBar bar(windows, &tour);
    bar.SetToolText(1, "Zoom in");
    bar.SetMessage("Hall", 0);

    bar.OnButtonMouseMove(1, 5, 5);
    EXPECT_EQ(bar.MessageText(), "Zoom in");
    // The source tells tool text from a caption: 11 while button 1 is hovered, 0 for the caption
    // set above.
    EXPECT_EQ(bar.MessageSource(), 11);
    EXPECT_EQ(bar.SavedMessage(), "Hall");
    // The hovered button takes the mouse capture so that it also receives the move that leaves it;
    // otherwise the tool text would stay on the strip.
    EXPECT_EQ(windows.captured, 1);

    // Moves inside keep the tool text; the edges 0 and 19 are inside.
    for (auto [x, y] : {std::pair{0, 0}, std::pair{19, 19}, std::pair{10, 3}}) {
        bar.OnButtonMouseMove(1, x, y);
        EXPECT_EQ(bar.MessageText(), "Zoom in") << x << "," << y;
        EXPECT_EQ(windows.captured, 1);
    }

    // The button is 20 pixels high, so y 20 is the first row outside. Leaving restores both text
    // and source and lets the capture go.
    bar.OnButtonMouseMove(1, 5, 20);
    EXPECT_EQ(bar.MessageText(), "Hall");
    EXPECT_EQ(bar.MessageSource(), 0);
    EXPECT_EQ(windows.captured, -1);
}

TEST_F(ViewControlBarTest, EveryEdgeOfTheButtonEndsTheHover)
{
    CViewControlBar bar(windows, &tour);
    bar.SetMessage("Hall", 0);
    // One point just past each side. Every pass enters again, which works only if the pass before
    // restored the caption and released the capture.
    for (auto [x, y] : {std::pair{-1, 5}, std::pair{20, 5}, std::pair{5, -1}, std::pair{5, 20}}) {
        bar.OnButtonMouseMove(3, 5, 5);
        ASSERT_EQ(bar.MessageText(), "help_3");
        bar.OnButtonMouseMove(3, x, y);
        EXPECT_EQ(bar.MessageText(), "Hall") << x << "," << y;
        EXPECT_EQ(windows.captured, -1);
    }
}

TEST_F(ViewControlBarTest, MovingBetweenAdjacentButtonsReturnsToTheFirstCaption)
{
    CViewControlBar bar(windows, &tour);
    bar.SetToolText(1, "Zoom in");
    bar.SetToolText(2, "Zoom out");
    bar.SetMessage("Hall", 0);

    bar.OnButtonMouseMove(1, 18, 10);
    // Button 1 holds the capture: the move onto button 2 reaches it at x 20 first.
    bar.OnButtonMouseMove(1, 20, 10);
    EXPECT_EQ(bar.MessageText(), "Hall");
    bar.OnButtonMouseMove(2, 0, 10);
    EXPECT_EQ(bar.MessageText(), "Zoom out");
    EXPECT_EQ(windows.captured, 2);
    // Still the original caption and not "Zoom in": button 1 put "Hall" back before button 2 saved
    // the current text.
    EXPECT_EQ(bar.SavedMessage(), "Hall");
    bar.OnButtonMouseMove(2, 8, 25);
    EXPECT_EQ(bar.MessageText(), "Hall");
}

TEST_F(ViewControlBarTest, ReleasingAButtonCapturesTheMouseAgain)
{
    CViewControlBar bar(windows, &tour);
    bar.OnButtonMouseMove(3, 5, 5);
    windows.captured = -1;  // the button's own release handling let go
    bar.OnButtonLButtonDown(3);
    bar.OnButtonLButtonUp(3);
    // The hover is still on after a click, so the capture has to be taken back. Without it the
    // move to x 40 would not reach button 3.
    EXPECT_EQ(windows.captured, 3);
    bar.OnButtonMouseMove(3, 40, 5);
    EXPECT_EQ(windows.captured, -1) << "leaving is still noticed";
}

TEST_F(ViewControlBarTest, SetToolTextRefusesIndexesOutsideTheButtons)
{
    CViewControlBar bar(windows, &tour);
    EXPECT_EQ(bar.SetToolText(6, "Help"), 1);
    EXPECT_EQ(bar.FindButton(6)->toolText, "Help");
    // Valid indexes run from 0 to 6, so 7 is the first one refused; a refusal is reported as 0.
    EXPECT_EQ(bar.SetToolText(7, "x"), 0);
    EXPECT_EQ(bar.SetToolText(-1, "x"), 0);
    EXPECT_EQ(bar.FindButton(7), nullptr);
}

// One draw request and the picture row it must choose. Rows do not follow the ids: button 6 uses 8
// and 9, ahead of button 4 with 10 to 12 and button 5 with 13 and 14.
struct RowCase {
    int id;
    int action;
    unsigned state;
    bool showsHotspots;
    int row;
};

TEST_F(ViewControlBarTest, DrawButtonChoosesThePictureRow)
{
    // A button is pressed only when the action is the selection one and bit 1 of the state is set,
    // so state 3 counts. For button 4 pressed wins over hidden hotspots: row 11 in both cases, and
    // row 12 only when unpressed.
    const int entire = CViewControlBar::kDrawEntire, select = CViewControlBar::kDrawSelect;
    const RowCase cases[] = {
        {0, entire, 0, true, 0},   {0, select, 1, true, 1},   {1, entire, 0, true, 2},
        {1, select, 1, true, 3},   {2, entire, 0, true, 4},   {2, select, 1, true, 5},
        {3, entire, 0, true, 6},   {3, select, 1, true, 7},   {6, entire, 0, true, 8},
        {6, select, 1, true, 9},   {4, entire, 0, true, 10},  {4, select, 1, true, 11},
        {4, entire, 0, false, 12}, {4, select, 1, false, 11}, {4, select, 0, false, 12},
        {5, entire, 0, true, 13},  {5, select, 1, true, 14},
        // Pressed only for the selection action with the selected bit.
        {1, entire, 1, true, 2},   {1, select, 0, true, 2},   {1, select, 3, true, 3},
        {0, 4, 1, true, 0},
        // Only button 4 has another picture when hotspots are hidden.
        {5, entire, 0, false, 13},
    };
    CViewControlBar bar(windows, &tour);
    for (const RowCase& c : cases) {
        tour.showsHotspots = c.showsHotspots;
        // A fresh canvas for each case, so the comparison also proves that just one row was drawn.
        RecordingCanvas canvas;
        ASSERT_EQ(bar.DrawButton(c.id, canvas, c.action, c.state), 1);
        EXPECT_EQ(canvas.rows, (std::vector<int>{c.row}))
            << "button " << c.id << " action " << c.action << " state " << c.state << " shows " << c.showsHotspots;
    }
}

TEST_F(ViewControlBarTest, DrawButtonRefusesIdsThatAreNotButtons)
{
    CViewControlBar bar(windows, &tour);
    RecordingCanvas canvas;
    for (int id : {7, 100, -1})
        EXPECT_EQ(bar.DrawButton(id, canvas, CViewControlBar::kDrawEntire, 0), 0);
    EXPECT_TRUE(canvas.rows.empty());
}

TEST_F(ViewControlBarTest, StripPaintsAGreyFramedBoxWithTheText)
{
    CViewControlBar bar(windows, &tour);
    bar.SetMessage("Hall", 0);
    RecordingCanvas canvas;
    bar.PaintStrip(canvas);
    // Four characters of 7 pixels plus 3 on each side give 34; one line of 13 plus the same
    // margins gives 19. The text therefore starts at 3,3.
    const platform::Rect box{0, 0, 34, 19};
    ASSERT_EQ(canvas.fills.size(), 1u);
    EXPECT_EQ(canvas.fills[0].rect, box);
    EXPECT_EQ(canvas.fills[0].colour, (platform::Colour{192, 192, 192}));
    ASSERT_EQ(canvas.frames.size(), 1u);
    EXPECT_EQ(canvas.frames[0].rect, box);
    EXPECT_EQ(canvas.frames[0].colour, (platform::Colour{128, 128, 128}));
    EXPECT_EQ(canvas.texts, (std::vector<std::string>{"3,3 Hall"}));
}

// The tour calls expected from pressing and from releasing one button, in order. An empty list
// means that half of the click must not touch the tour.
struct ActionCase {
    int id;
    std::vector<std::string> onDown;
    std::vector<std::string> onUp;
};

TEST_F(ViewControlBarTest, ButtonsDriveTheTour)
{
    // Buttons 1 and 2 open a drag on press, move it by 10 one way or the other, and close it on
    // release. Button 4 acts on press, buttons 3 and 5 on release. Button 0 is left out because it
    // opens a page and is tested with a shell opener below.
    const ActionCase cases[] = {
        {1, {"LDown 4 0 0", "Move 0 0 -10", "Redraw"}, {"LUp 0 0 0"}},
        {2, {"LDown 4 0 0", "Move 0 0 10", "Redraw"}, {"LUp 0 0 0"}},
        {3, {}, {"AutoSpin", "Redraw"}},
        {4, {"ShowHotspots 0", "Redraw"}, {}},
        {5, {}, {"Back", "Redraw"}},
        {6, {}, {}},
    };
    CViewControlBar bar(windows, &tour);
    for (const ActionCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "button " << c.id);
        tour.calls.clear();
        bar.OnButtonLButtonDown(c.id);
        EXPECT_EQ(tour.calls, c.onDown);
        tour.calls.clear();
        bar.OnButtonLButtonUp(c.id);
        EXPECT_EQ(tour.calls, c.onUp);
    }
    // The spin button is a toggle: pressed again while spinning, it stops.
    tour.calls.clear();
    // Relies on the loop above having started the spin with button 3 and on no later case having
    // stopped it.
    bar.OnButtonLButtonUp(CViewControlBar::kAutoSpinButton);
    EXPECT_EQ(tour.calls, (std::vector<std::string>{"StopSpin", "Redraw"}));
}

TEST_F(ViewControlBarTest, HotspotsButtonTogglesBothWays)
{
    CViewControlBar bar(windows, &tour);
    bar.OnButtonLButtonDown(4);
    EXPECT_FALSE(tour.showsHotspots);
    bar.OnButtonLButtonDown(4);
    EXPECT_TRUE(tour.showsHotspots);
}

TEST_F(ViewControlBarTest, HelpButtonShowsTheHelpBox)
{
    CViewControlBar bar(windows, &tour);
    // A release with no press before it is enough to show the box, here with the default caption
    // and text.
    bar.OnButtonLButtonUp(6);
    bar.SetHelpBox("Looks around in panoramas.", "About the buttons");
    bar.OnButtonLButtonDown(6);
    bar.OnButtonLButtonUp(6);
    EXPECT_EQ(windows.messageBoxes,
              (std::vector<std::string>{"Help: Help msg here", "About the buttons: Looks around in panoramas."}));
}

TEST_F(ViewControlBarTest, WithoutAHomePageTheHomeButtonIsNotOffered)
{
    platform::CMemorySettings empty;
    // Replaces the fixture's settings, which have a home page, for the rest of this test. It must
    // be in place before the bar is built, since the constructor already decides whether button 0
    // is shown.
    ScopedSettings useEmpty(empty);
    tour.hasHotspots = true;
    tour.hasHistory = true;
    CViewControlBar bar(windows, &tour);
    EXPECT_FALSE(windows.buttons.at(CViewControlBar::kHomeButton).visible);
    bar.Layout();
    EXPECT_FALSE(windows.buttons.at(CViewControlBar::kHomeButton).visible);
    EXPECT_EQ(bar.VisibleButtonCount(), 6);
    // The others close up from the left edge.
    EXPECT_EQ(windows.buttons.at(1).x, 0);
    // Six buttons remain, so button 6 is in slot 5, at 5 times 20.
    EXPECT_EQ(windows.buttons.at(6).x, 100);
    // Once an address is set, the button comes back at its place.
    platform::WriteSetting(empty, platform::kHomePageAddress, "http://example.invalid/home");
    // Layout reads the setting afresh, so the same bar can offer the button without being built
    // again.
    bar.Layout();
    EXPECT_TRUE(windows.buttons.at(CViewControlBar::kHomeButton).visible);
    EXPECT_EQ(windows.buttons.at(1).x, 20);
    EXPECT_EQ(bar.VisibleButtonCount(), 7);
}

TEST_F(ViewControlBarTest, HomeButtonOpensTheConfiguredHomePage)
{
    // Hides the fixture member of the same name, so this test starts without an address.
    platform::CMemorySettings settings;
    ScopedSettings useSettings(settings);
    test::RecordingShellOpener opener;
    // Requests to open a page are recorded by the opener instead of reaching the system.
    test::ScopedShellOpener useOpener(opener);
    CViewControlBar bar(windows, &tour);

    bar.OnButtonLButtonUp(0);
    EXPECT_TRUE(opener.calls.empty()) << "no address configured, nothing opened";

    platform::WriteSetting(settings, platform::kHomePageAddress, "http://example.invalid/home");
    bar.OnButtonLButtonDown(0);
    EXPECT_TRUE(opener.calls.empty()) << "the page opens on release";
    // The bar was built before the address was written, so the address must be looked up at the
    // click.
    bar.OnButtonLButtonUp(0);
    ASSERT_EQ(opener.calls.size(), 1u);
    EXPECT_EQ(opener.calls[0].target, "http://example.invalid/home");
    EXPECT_TRUE(tour.calls.empty());
}

TEST_F(ViewControlBarTest, ActionsWithoutATourDoNothing)
{
    CViewControlBar bar(windows, nullptr);
    // These are the ids whose actions need a tour. Getting through the loop with a null tour is
    // itself part of the check.
    for (int id = 1; id <= 5; ++id) {
        bar.OnButtonLButtonDown(id);
        bar.OnButtonLButtonUp(id);
    }
    EXPECT_TRUE(windows.messageBoxes.empty());
    bar.OnButtonLButtonUp(6);
    EXPECT_EQ(windows.messageBoxes.size(), 1u) << "the help box needs no tour";
}

TEST_F(ViewControlBarTest, EventsForUnknownButtonsAreIgnored)
{
    CViewControlBar bar(windows, &tour);
    bar.SetMessage("Hall", 0);
    // Ids on both sides of the range are tried. An unknown one must neither take the capture nor
    // replace the caption, as there is no button whose leaving would undo it.
    bar.OnButtonMouseMove(9, 1, 1);
    bar.OnButtonLButtonDown(-3);
    bar.OnButtonLButtonUp(7);
    EXPECT_EQ(bar.MessageText(), "Hall");
    EXPECT_EQ(windows.captured, -1);
    EXPECT_TRUE(tour.calls.empty());
}

} // namespace
} // namespace vorlinde
