// The control bar as real child widgets of a view, driven by simulated mouse
// input through the window (so mouse grabs route events as they would for a
// user).

#include "shell/ControlBarWidgets.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "DialogTestSupport.h"
#include "platform/Settings.h"
#include "resources/ResourceIds.h"
#include "scene/ControlBarFakes.h"
#include "shell/ButtonPictures.h"
#include "shell/ControlBarHost.h"
#include "shell/QtDeviceContext.h"
#include "support/ScopedService.h"
#include "support/ScriptedMessageBox.h"
#include "tour/TourManager.h"

namespace vorlinde::shell {
namespace {

// A stand-in view that counts the mouse presses that reach it.
class RecordingView final : public QWidget {
public:
    int presses = 0;

protected:
    // Qt offers a press to the child under the pointer first. It gets here only where no child
    // lies or where the child passes it on.
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

constexpr int kViewWidth = 320;
// Buttons are 20 pixels square, so their strip covers rows 180 to 199 and button slot n starts at
// x = 20 n.
constexpr int kViewHeight = 200;

// A home page is set up, so the bar offers every one of its buttons.
struct HomePageSettings {
    // Members are built before this body runs, so the store is already installed when the address
    // goes in. The address must be there before a bar is made and laid out.
    HomePageSettings() { platform::WriteSetting(settings, platform::kHomePageAddress, "http://example.invalid/home"); }
    platform::CMemorySettings settings;
    // Declared after the store it installs, so it is undone before that store is destroyed.
    vorlinde::test::ScopedService<platform::ISettings, platform::SetSettings> use{settings};
};

// Each test gets a shown view with a laid-out bar whose tool texts come from the resource library.
// The helpers are public because the held-button cases call them from plain functions outside the
// class.
class ControlBarWidgetsTest : public ::testing::Test {
public:
    // First among the members, so the settings are in place before the host is built and stay
    // until it is gone.
    HomePageSettings homePage;
    ControlBarWidgetsTest()
    {
        view.resize(kViewWidth, kViewHeight);
        host = std::make_unique<CControlBarHost>(&view, &tour);
        host->ApplyTexts(test::Library());
        view.show();
        // Input is sent to the native window, which has to be on screen first. EXPECT is used
        // because ASSERT returns from the function, which a constructor does not allow.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
        Bar().Layout();
    }
    ~ControlBarWidgetsTest() override
    {
        // The host was given pointers to the view and the tour, so it has to go before both.
        host.reset();
    }

    CViewControlBar& Bar() { return host->Bar(); }
    CControlBarWidgets& Widgets() { return host->Widgets(); }
    // Null until the view has a native window, so it is of use only after show().
    QWindow* Window() { return view.windowHandle(); }
    // Pointer moves as the window system delivers them, in view pixels.
    void MoveTo(int x, int y) { QTest::mouseMove(Window(), QPoint(x, y)); }
    QString ToolText(int id) const { return test::Library().String(res::kStrToolTextFirst + unsigned(id)); }

    RecordingView view;
    CTourManager tour;
    std::unique_ptr<CControlBarHost> host;
};

TEST_F(ControlBarWidgetsTest, WithoutHotspotsOrHistoryFiveButtonsLineTheBottomLeft)
{
    // Buttons 4 and 5 stay hidden for want of hotspots and history, and the rest close up: button
    // 6 takes slot 4 and stands at x = 80, not 120.
    const std::vector<int> visible{0, 1, 2, 3, 6};
    for (int id = 0; id < CViewControlBar::kButtonCount; ++id) {
        CControlBarButton* button = Widgets().Button(id);
        ASSERT_NE(button, nullptr) << id;
        EXPECT_EQ(button->parentWidget(), &view);
        EXPECT_EQ(CResourceLibrary::ControlId(button), unsigned(id));
        const bool shown = id != 4 && id != 5;
        EXPECT_EQ(button->isVisible(), shown) << "button " << id;
    }
    for (size_t slot = 0; slot < visible.size(); ++slot)
        EXPECT_EQ(Widgets().Button(visible[slot])->geometry(), QRect(int(20 * slot), kViewHeight - 20, 20, 20))
            << "button " << visible[slot];
    EXPECT_EQ(Bar().VisibleButtonCount(), 5);
}

TEST_F(ControlBarWidgetsTest, ArrowCursorOverTheVisibleButtonsOnly)
{
    for (int id : {0, 1, 2, 3, 6})
        EXPECT_EQ(Widgets().Button(id)->cursor().shape(), Qt::ArrowCursor) << id;
    // The view's rule for the rest of the bottom strip.
    EXPECT_TRUE(Bar().IsOverButtons(99, kViewHeight - 1, kViewHeight));
    // Five buttons cover x from 0 to 99, so 100 is already outside. Row 180, where the buttons
    // begin, does not count either, which is why the sweep below runs at row 195.
    EXPECT_FALSE(Bar().IsOverButtons(100, kViewHeight - 1, kViewHeight));
    EXPECT_FALSE(Bar().IsOverButtons(10, kViewHeight - 20, kViewHeight));
    // Every point the rule counts is covered by a visible button, and no other.
    for (int x = 0; x < 140; x += 7) {
        // childAt gives null where no visible child lies, so hidden buttons do not count as cover.
        // The sweep goes on past x = 100 to test the empty part as well.
        QWidget* under = view.childAt(x, kViewHeight - 5);
        EXPECT_EQ(under != nullptr, Bar().IsOverButtons(x, kViewHeight - 5, kViewHeight)) << x;
    }
}

TEST_F(ControlBarWidgetsTest, ResizingTheViewMovesTheBar)
{
    view.resize(kViewWidth, 150);
    // The resize has to be delivered before the layout is asked for; the bar then stands at 150 -
    // 20 = 130.
    QCoreApplication::processEvents();
    Bar().Layout();
    EXPECT_EQ(Widgets().Button(6)->geometry(), QRect(80, 130, 20, 20));
}

TEST_F(ControlBarWidgetsTest, HoverShowsTheToolTextAndLeavingTheCaption)
{
    Bar().SetMessage("Great hall", 0);
    CControlBarStrip* strip = Widgets().Strip();
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(CResourceLibrary::FindControl<CControlBarStrip>(&view, res::kCtlMessageStrip), strip);
    const QFontMetrics metrics(CQtDeviceContext::GuiFont());
    // The strip is as large as its text plus 6 pixels in each direction, so it changes width with
    // each text.
    EXPECT_EQ(strip->size(), QSize(metrics.horizontalAdvance("Great hall") + 6, metrics.height() + 6));
    // QRect::bottom() is the last row inside, so the strip ends at 179 and the buttons begin at
    // 180.
    EXPECT_EQ(strip->geometry().bottom(), kViewHeight - 20 - 1) << "just above the buttons";

    MoveTo(30, kViewHeight - 10);
    EXPECT_EQ(QString::fromStdString(Bar().MessageText()), ToolText(1));
    // The hovered button grabs the mouse, so that it also receives the move that leaves it. Only
    // then can it bring the caption back and let go.
    EXPECT_EQ(QWidget::mouseGrabber(), Widgets().Button(1));
    EXPECT_EQ(strip->width(), metrics.horizontalAdvance(ToolText(1)) + 6);

    MoveTo(200, 60);
    EXPECT_EQ(Bar().MessageText(), "Great hall");
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

TEST_F(ControlBarWidgetsTest, MovingAcrossTwoButtonsReturnsToTheFirstCaption)
{
    Bar().SetMessage("Hall", 0);
    MoveTo(35, kViewHeight - 10);
    ASSERT_EQ(QString::fromStdString(Bar().MessageText()), ToolText(1));
    // The first move over button 2 still goes to button 1, which holds the mouse.
    MoveTo(45, kViewHeight - 10);
    EXPECT_EQ(Bar().MessageText(), "Hall");
    // One pixel further makes a second move. Button 1 has let go by now, so this one reaches
    // button 2, whose text then appears.
    MoveTo(46, kViewHeight - 10);
    EXPECT_EQ(QString::fromStdString(Bar().MessageText()), ToolText(2));
    MoveTo(46, 20);
    EXPECT_EQ(Bar().MessageText(), "Hall");
}

// Ways a button can hold the mouse without its own tool text showing: the
// pointer's leaving must still free the mouse and leave the strip alone.
struct HeldButtonCase {
    const char* name;
    // A plain function pointer, so the case lambdas may not capture anything; what they need comes
    // in as arguments.
    void (*hold)(ControlBarWidgetsTest& test, QWindow* window);
};

class ControlBarHeldButton : public ControlBarWidgetsTest, public ::testing::WithParamInterface<HeldButtonCase> {};

// Whichever way button 3, at x 60 to 79, came to hold the mouse, one move away must release it. A
// grab left behind would swallow the click that follows, and the view would count 0 presses
// instead of 1.
TEST_P(ControlBarHeldButton, LeavingItFreesTheMouseAndTheNextClickReachesTheView)
{
    Bar().SetMessage("Hall", 0);
    GetParam().hold(*this, Window());
    ASSERT_EQ(QWidget::mouseGrabber(), Widgets().Button(3));
    MoveTo(200, 60);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    EXPECT_NE(QString::fromStdString(Bar().MessageText()), ToolText(3));
    QTest::mouseClick(Window(), Qt::LeftButton, Qt::NoModifier, QPoint(200, 60));
    EXPECT_EQ(view.presses, 1);
}

const HeldButtonCase kHeldButtonCases[] = {
    // The pointer jumped onto it from another button, which held the mouse
    // and so had that move, and clicked with no move over it.
    {"clicked without a move onto it",
     [](ControlBarWidgetsTest& test, QWindow* window) {
         test.MoveTo(30, kViewHeight - 10);
         // This move goes to button 1, which holds the mouse and lets go on it. Button 3 thus sees
         // the click without a move before it.
         test.MoveTo(65, kViewHeight - 10);
         QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, QPoint(65, kViewHeight - 10));
     }},
    // The tour put up its caption while the button showed its text.
    {"caption changed while over it",
     [](ControlBarWidgetsTest& test, QWindow*) {
         test.MoveTo(65, kViewHeight - 10);
         // The new caption replaces the tool text while button 3 still holds the mouse, so the
         // release must not depend on the text being shown.
         test.Bar().SetMessage("Garden", 0);
     }},
};

INSTANTIATE_TEST_SUITE_P(Cases, ControlBarHeldButton, ::testing::ValuesIn(kHeldButtonCases),
                         [](const auto& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so "caption changed while over it" becomes
                             // "caption_changed_while_over_it". The cast matters because isalnum
                             // is undefined for negative values.
                             std::string name = info.param.name;
                             for (char& c : name)
                                 c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

TEST_F(ControlBarWidgetsTest, EmptyCaptionLeavesNothingVisibleInTheStrip)
{
    Bar().SetMessage("", 0);
    // The 6 extra pixels are dropped for an empty text; otherwise an empty box would remain
    // visible.
    EXPECT_EQ(Widgets().Strip()->size(), QSize(0, 0));
    MoveTo(65, kViewHeight - 10);
    EXPECT_GT(Widgets().Strip()->width(), 0) << "tool texts still show";
    MoveTo(200, 20);
    EXPECT_EQ(Widgets().Strip()->size(), QSize(0, 0));
}

TEST_F(ControlBarWidgetsTest, ClicksOnButtonsStayAwayFromTheViewButStripClicksReachIt)
{
    Bar().SetMessage("Hall", 0);
    QTest::mouseClick(Window(), Qt::LeftButton, Qt::NoModifier, QPoint(10, kViewHeight - 10));
    QTest::mouseClick(Window(), Qt::RightButton, Qt::NoModifier, QPoint(10, kViewHeight - 10));
    EXPECT_EQ(view.presses, 0);
    // After a click the button may hold the mouse again. Without this release the next click would
    // go to that button and not to the strip.
    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    const QPoint inStrip = Widgets().Strip()->geometry().center();
    QTest::mouseClick(Window(), Qt::LeftButton, Qt::NoModifier, inStrip);
    EXPECT_EQ(view.presses, 1);
}

TEST_F(ControlBarWidgetsTest, HelpButtonShowsTheHelpBoxFromTheLibrary)
{
    // Has to exist before the click, so that the box is recorded and not shown, which would wait
    // for an answer.
    vorlinde::test::ScriptedMessageBox messages;
    QTest::mouseClick(Window(), Qt::LeftButton, Qt::NoModifier, QPoint(85, kViewHeight - 10));
    ASSERT_EQ(messages.calls.size(), 1u);
    EXPECT_EQ(messages.calls[0].caption, test::Library().StringUtf8(res::kStrHelpBoxCaption));
    const std::string& text = messages.calls[0].text;
    EXPECT_EQ(text.find(CControlBarHost::kProductDescription), 0u);
    // The box opens with a sentence of its own, as its other paragraphs are.
    ASSERT_FALSE(text.empty());
    EXPECT_TRUE(std::isupper(static_cast<unsigned char>(text[0]))) << text;
    // Takes the first line up to its line break, or the whole text if there is none.
    EXPECT_EQ(text.substr(0, text.find('\n')).back(), '.') << text;
}

TEST_F(ControlBarWidgetsTest, DestroyingTheHostRemovesTheWidgetsAndTheRegistration)
{
    // A QPointer turns null when its object is destroyed. The view is still alive here, so the
    // widgets must have been removed by the host and not by their parent.
    QPointer<CControlBarButton> button = Widgets().Button(0);
    QPointer<CControlBarStrip> strip = Widgets().Strip();
    host.reset();
    EXPECT_TRUE(button.isNull());
    EXPECT_TRUE(strip.isNull());
    // The tour no longer reaches the bar.
    tour.RefreshCaption();
}

// The bar over a tour whose answers the test chooses.
class ControlBarPaintTest : public ::testing::Test {
protected:
    HomePageSettings homePage;
    ControlBarPaintTest()
    {
        view.resize(200, 100);
        bar = std::make_unique<CViewControlBar>(widgets, &tour);
        // Bar and widgets refer to each other. The bar takes the widgets when it is built, so the
        // way back can only be set afterwards.
        widgets.SetBar(bar.get());
        view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
        tour.hasHotspots = true;
        tour.hasHistory = true;
        // Layout reads the two flags, so they are set first. With both true all seven buttons
        // show, from x = 0 to 139 in rows 80 to 99.
        bar->Layout();
    }
    ~ControlBarPaintTest() override
    {
        // Cleared before the bar goes, so that the widgets are not left with a pointer to a
        // destroyed bar.
        widgets.SetBar(nullptr);
        bar.reset();
    }

    // What button id shows on screen.
    QImage Shown(int id)
    {
        CControlBarButton* button = widgets.Button(id);
        button->repaint();
        return button->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    static QImage Picture(int row)
    {
        // The pictures are stacked in one column, 20 rows each: picture 3 starts at y = 60.
        return ButtonPictures().copy(0, 20 * row, 20, 20).convertToFormat(QImage::Format_RGB32);
    }

    QWidget view;
    vorlinde::test::FakeControlBarTour tour;
    CControlBarWidgets widgets{&view};
    std::unique_ptr<CViewControlBar> bar;
};

TEST_F(ControlBarPaintTest, ButtonsShowTheirPictures)
{
    // Indexed by button, giving its picture at rest. Picture numbers do not simply follow the
    // button numbers: button 5 shows 13 and button 6 shows 8.
    const int restRows[] = {0, 2, 4, 6, 10, 13, 8};
    for (int id = 0; id < CViewControlBar::kButtonCount; ++id)
        EXPECT_EQ(Shown(id), Picture(restRows[id])) << "button " << id;
}

TEST_F(ControlBarPaintTest, HiddenHotspotsShowRowTwelve)
{
    // No layout runs in between, so the button has to ask the tour each time it is painted.
    tour.showsHotspots = false;
    EXPECT_EQ(Shown(CViewControlBar::kHotspotsButton), Picture(12));
    tour.showsHotspots = true;
    EXPECT_EQ(Shown(CViewControlBar::kHotspotsButton), Picture(10));
}

TEST_F(ControlBarPaintTest, PressingShowsThePressedPictureAndDrivesTheTour)
{
    QWindow* window = view.windowHandle();
    const QPoint onZoomIn(30, 90);
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, onZoomIn);
    EXPECT_EQ(Shown(CViewControlBar::kZoomInButton), Picture(3));
    // The order counts: the tour first sees the button go down, then the movement that zooms, then
    // the request to redraw.
    EXPECT_EQ(tour.calls, (std::vector<std::string>{"LDown 4 0 0", "Move 0 0 -10", "Redraw"}));
    tour.calls.clear();
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, onZoomIn);
    EXPECT_EQ(Shown(CViewControlBar::kZoomInButton), Picture(2));
    EXPECT_EQ(tour.calls, (std::vector<std::string>{"LUp 0 0 0"}));
    // The pointer is still over the button, so the button must go on holding the mouse to notice
    // when it leaves.
    EXPECT_EQ(QWidget::mouseGrabber(), widgets.Button(CViewControlBar::kZoomInButton))
        << "captured again after the release";
    QTest::mouseMove(window, QPoint(150, 10));
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

TEST_F(ControlBarPaintTest, ReleasedOffTheButtonTheZoomStillStops)
{
    QWindow* window = view.windowHandle();
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, QPoint(45, 90));
    tour.calls.clear();
    // The pointer is far from the button, but the pressed button holds the mouse and so receives
    // the release. Without that the tour would get no LUp and go on zooming.
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, QPoint(150, 20));
    EXPECT_EQ(tour.calls, (std::vector<std::string>{"LUp 0 0 0"}));
}

TEST_F(ControlBarPaintTest, StripIsAGreyFramedBox)
{
    bar->SetMessage("Hall", 0);
    CControlBarStrip* strip = widgets.Strip();
    strip->repaint();
    const QImage shown = strip->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(QColor(shown.pixel(0, 0)), QColor(128, 128, 128));
    EXPECT_EQ(QColor(shown.pixel(shown.width() - 1, shown.height() - 1)), QColor(128, 128, 128));
    EXPECT_EQ(QColor(shown.pixel(1, 1)), QColor(192, 192, 192));
    // One pixel off the background is enough, because the exact shapes depend on the font. The
    // 3-pixel margin keeps the frame from being taken for text.
    bool hasText = false;
    for (int y = 3; y < shown.height() - 3; ++y)
        for (int x = 3; x < shown.width() - 3; ++x)
            hasText |= QColor(shown.pixel(x, y)) != QColor(192, 192, 192);
    EXPECT_TRUE(hasText);
}

TEST_F(ControlBarPaintTest, HidingAButtonThatHoldsTheMouseLetsGo)
{
    QTest::mouseMove(view.windowHandle(), QPoint(110, 90));  // button 5, back
    ASSERT_EQ(QWidget::mouseGrabber(), widgets.Button(CViewControlBar::kBackButton));
    tour.hasHistory = false;
    bar->Layout();
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    // A release normally makes the button take the mouse again. Here it arrives after the button
    // was hidden, where a new grab would hold the mouse with nothing on screen to leave.
    bar->OnButtonLButtonUp(CViewControlBar::kBackButton);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr) << "a hidden button does not take the mouse again";
}

TEST(ButtonPictures, FifteenDistinctPicturesInOneEightBitStrip)
{
    const QImage strip = ButtonPictures();
    EXPECT_EQ(strip.size(), QSize(20, 300));
    EXPECT_EQ(strip.format(), QImage::Format_Indexed8);
    EXPECT_EQ(strip.depth(), 8);
    // Each pair is compared once, 15 * 14 / 2 = 105 in all, so a picture repeated anywhere in the
    // strip is found.
    for (int a = 0; a < 15; ++a)
        for (int b = a + 1; b < 15; ++b)
            EXPECT_NE(strip.copy(0, 20 * a, 20, 20), strip.copy(0, 20 * b, 20, 20)) << a << " and " << b;
    EXPECT_EQ(strip, ButtonPictures()) << "the same on every call";
    EXPECT_EQ(ProgramBitmap(res::kBmpControlBar), strip);
    EXPECT_TRUE(ProgramBitmap(res::kBmpEmptyView).isNull());
}

TEST(ControlBarWithoutPictures, MakesNoWidgets)
{
    QWidget view;
    CTourManager tour;
    // With 999 in place of the default third argument the bar gets no pictures. Button() and
    // Strip() then return null, so callers have to be ready for that.
    CControlBarHost host(&view, &tour, 999);
    EXPECT_FALSE(host.Bar().HasWindows());
    EXPECT_EQ(host.Widgets().Button(0), nullptr);
    EXPECT_EQ(host.Widgets().Strip(), nullptr);
    EXPECT_TRUE(view.children().isEmpty());
}

} // namespace
} // namespace vorlinde::shell
