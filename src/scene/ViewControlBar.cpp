/*
 * Runs a row of picture buttons and a text strip at the bottom of a view, turning button events
 * into calls on a tour. The constructor fills the button records from a constant table and then
 * creates the windows, and Layout later decides which optional buttons show and where. Mouse
 * events look a button up by id and run its table action, while painting picks a picture row from
 * the button and the tour's state. The strip's text is shared between the tour's caption and the
 * buttons' tool texts, with messageSource recording whose text is showing.
 */
#include "scene/ViewControlBar.h"

#include "platform/Settings.h"
#include "scene/ControlBarTour.h"
#include "scene/ControlBarWindows.h"
#include "scene/ShellUtils.h"

namespace vorlinde {

namespace {

// Rows index the pictures in the button bitmap and don't follow button order: help comes last but
// uses 8 and 9. No alternative is -1 because 0 is a real row, and a null action means that press
// or release does nothing. Actions are called with the tour pointer as it is, so each one that
// uses the tour must check it for null.
struct ButtonDefinition {
    int restRow;
    int pressedRow;
    int alternativeRow;
    CViewControlBar::Action onDown;
    CViewControlBar::Action onUp;
};

// Indexed by button id.
constexpr ButtonDefinition kButtonDefinitions[CViewControlBar::kButtonCount] = {
    {0, 1, -1, nullptr, &CViewControlBar::OpenHomePage},
    {2, 3, -1, &CViewControlBar::ZoomInStart, &CViewControlBar::ZoomStop},
    {4, 5, -1, &CViewControlBar::ZoomOutStart, &CViewControlBar::ZoomStop},
    {6, 7, -1, nullptr, &CViewControlBar::AutoSpin},
    {10, 11, 12, &CViewControlBar::ToggleHotspots, nullptr},
    {13, 14, -1, nullptr, &CViewControlBar::GoBack},
    {8, 9, -1, nullptr, &CViewControlBar::ShowHelpBox},
};

} // namespace

CViewControlBar::CViewControlBar(IControlBarWindows& windows, IControlBarTour* tour, unsigned bitmapId)
    : windows(windows), tour(tour), helpText("Help msg here"), helpCaption("Help")
{
    // A Layout or SetMessage arriving through the face during this call does nothing, because
    // windowsCreated is still false.
    if (tour)
        tour->SetControlBar(&tourFace);

    picturesLoaded = windows.LoadPictures(bitmapId);
    buttonCount = kButtonCount;
    for (int i = 0; i < buttonCount; ++i) {
        // The records are filled even when the pictures failed to load, so FindButton and
        // SetToolText work on a bar without windows.
        Button& button = buttons[i];
        const ButtonDefinition& definition = kButtonDefinitions[i];
        button.id = i;
        button.restRow = definition.restRow;
        button.pressedRow = definition.pressedRow;
        button.alternativeRow = definition.alternativeRow;
        button.onDown = definition.onDown;
        button.onUp = definition.onUp;
        button.toolText = "help_" + std::to_string(i);
    }
    if (!picturesLoaded)
        return;

    for (Button& button : buttons)
        button.hasWindow = windows.CreateButton(button.id, kButtonSize * button.id, 0, kButtonSize, kButtonSize);
    // Hotspots and back start hidden whatever the tour's state, home only when no address is set;
    // Layout shows them later.
    for (int id : {kHotspotsButton, kBackButton, kHomeButton}) {
        if (buttons[id].hasWindow && (id != kHomeButton || !HomePageSet()))
            windows.ShowButton(id, false);
    }
    // The size is provisional: PlaceStrip fits the strip to its text.
    windows.CreateStrip(0, 0, 100, 100);
    windowsCreated = true;
}

CViewControlBar::~CViewControlBar()
{
    // The tour's reference to the bar is cleared by whoever owns the bar,
    // before it goes: the tour may already be gone here.
    if (windowsCreated) {
        for (Button& button : buttons) {
            if (button.hasWindow)
                windows.DestroyButton(button.id);
            button.hasWindow = false;
        }
        windows.DestroyStrip();
    }
    // Tested apart from windowsCreated, since the pictures are a resource of their own; they go
    // only after the windows that show them.
    if (picturesLoaded)
        windows.FreePictures();
}

CViewControlBar::Button* CViewControlBar::MutableButton(int id)
{
    for (int i = 0; i < buttonCount; ++i) {
        if (buttons[i].id == id)
            return &buttons[i];
    }
    return nullptr;
}

const CViewControlBar::Button* CViewControlBar::FindButton(int id) const
{
    return const_cast<CViewControlBar*>(this)->MutableButton(id);
}

// The setting is read on every call, so an address filled in later takes effect at the next
// Layout.
bool CViewControlBar::HomePageSet()
{
    return !platform::ReadSetting(platform::GetSettings(), platform::kHomePageAddress).empty();
}

bool CViewControlBar::HiddenByTour(int id) const
{
    // A button that would open nothing is not offered.
    if (id == kHomeButton)
        return !HomePageSet();
    if (id == kHotspotsButton)
        return !tour || !tour->CurrentSceneHasHotspots();
    if (id == kBackButton)
        return !tour || !tour->HasHistory();
    return false;
}

int CViewControlBar::Layout()
{
    if (!windowsCreated || buttonCount == 0)
        return 0;
    const int height = windows.ParentClientHeight();
    int x = 0;
    for (int i = 0; i < buttonCount; ++i) {
        Button& button = buttons[i];
        const bool optional = button.id == kHotspotsButton || button.id == kBackButton || button.id == kHomeButton;
        if (optional && HiddenByTour(button.id)) {
            if (button.hasWindow)
                windows.ShowButton(button.id, false);
            // Skipping the advance of x closes the gap. With home and back hidden, zoom in lands
            // at 0, zoom out at 20, auto-spin at 40, hotspots at 60 and help at 80.
            continue;
        }
        if (button.hasWindow) {
            windows.MoveButton(button.id, x, height - kButtonSize, kButtonSize, kButtonSize);
            windows.InvalidateButton(button.id);
            if (optional)
                windows.ShowButton(button.id, true);
        }
        x += kButtonSize;
    }
    PlaceStrip(height);
    return 1;
}

// An empty message gives a strip of size 0 by 0. A text measuring 50 x 13 gives 56 x 19, and in a
// view 300 high its top is 300 - 19 - 20 = 261, so its lower edge meets the buttons.
void CViewControlBar::PlaceStrip(int parentHeight)
{
    int width = 0;
    int height = 0;
    if (!messageText.empty()) {
        const platform::TextExtent extent = windows.MeasureText(messageText);
        width = extent.cx + 2 * kStripMargin;
        height = extent.cy + 2 * kStripMargin;
    }
    messageRect = {0, 0, width, height};
    windows.MoveStrip(0, parentHeight - height - kButtonSize, width, height);
    windows.InvalidateStrip();
}

void CViewControlBar::SetMessage(const std::string& text, int source)
{
    if (!windowsCreated)
        return;
    // The source is stored before the text is compared, so ownership changes hands even when both
    // texts are equal; OnButtonMouseMove depends on that.
    messageSource = source;
    if (text == messageText)
        return;
    messageText = text;
    PlaceStrip(windows.ParentClientHeight());
}

int CViewControlBar::SetToolText(int index, const std::string& text)
{
    if (index < 0 || index >= buttonCount)
        return 0;
    buttons[index].toolText = text;
    return 1;
}

void CViewControlBar::SetHelpBox(const std::string& text, const std::string& caption)
{
    helpText = text;
    helpCaption = caption;
}

// Tests the same three conditions as HiddenByTour, and the two must stay in step: IsOverButtons
// multiplies this count by the button width, so five visible buttons cover x below 100.
int CViewControlBar::VisibleButtonCount() const
{
    if (!tour)
        return 0;
    int count = kButtonCount;
    if (!HomePageSet())
        --count;
    if (!tour->CurrentSceneHasHotspots())
        --count;
    if (!tour->HasHistory())
        --count;
    return count;
}

bool CViewControlBar::IsOverButtons(int x, int y, int clientHeight) const
{
    return y > clientHeight - kButtonSize && x < kButtonSize * VisibleButtonCount();
}

int CViewControlBar::PictureRow(int id, int action, unsigned state) const
{
    const Button* button = FindButton(id);
    if (!button)
        return -1;
    int row = button->restRow;
    if (button->alternativeRow >= 0 && tour && !tour->ShowsHotspots())
        row = button->alternativeRow;
    // Checked last so that pressed wins over the alternative: the hotspots button rests on row 10,
    // or 12 while hotspots are off, and shows 11 when pressed either way.
    if (action == kDrawSelect && (state & kStateSelected))
        row = button->pressedRow;
    return row;
}

int CViewControlBar::DrawButton(int id, IControlBarCanvas& dc, int action, unsigned state)
{
    if (!windowsCreated)
        return 0;
    const int row = PictureRow(id, action, state);
    if (row < 0)
        return 0;
    dc.DrawPicture(row);
    return 1;
}

// Capture is what reports the pointer leaving: moves outside 0..19 still reach this button, so the
// saved text is put back before another button takes over the strip.
void CViewControlBar::OnButtonMouseMove(int id, int x, int y)
{
    Button* button = MutableButton(id);
    if (!button)
        return;
    const int ownSource = kToolTextSource + id;
    if (x < 0 || x >= kButtonSize || y < 0 || y >= kButtonSize) {
        // Off the button: the mouse goes free whether or not its tool text
        // showed (a click holds the mouse too, and the tour may have put up
        // its caption meanwhile); only its own text is taken down.
        windows.ReleaseMouse();
        if (messageSource == ownSource)
            SetMessage(savedMessage, kCaptionSource);
    } else if (messageSource != ownSource) {
        // The pointer has just come onto this button.
        savedMessage = messageText;
        // The old text must be saved before this call, which overwrites messageText.
        SetMessage(button->toolText, ownSource);
        windows.CaptureMouse(id);
    }
}

void CViewControlBar::OnButtonLButtonDown(int id)
{
    Button* button = MutableButton(id);
    if (button && button->onDown)
        button->onDown(tour, *this);
}

void CViewControlBar::OnButtonLButtonUp(int id)
{
    Button* button = MutableButton(id);
    if (!button)
        return;
    if (button->onUp)
        button->onUp(tour, *this);
    // Capture again so that leaving the button is still noticed.
    windows.CaptureMouse(id);
}

void CViewControlBar::PaintStrip(IControlBarCanvas& dc) const
{
    // The fill comes first, as it would cover the frame and text.
    dc.FillRect(messageRect, kStripFill);
    dc.FrameRect(messageRect, kStripFrame);
    dc.DrawTransparentText(kStripMargin, kStripMargin, messageText);
}

void CViewControlBar::ZoomInStart(IControlBarTour* tour, CViewControlBar&)
{
    if (!tour)
        return;
    // Imitates a drag: a press at the origin, then a move 10 pixels up. The press has to come
    // first, and the drag stays held until ZoomStop sends the release.
    tour->OnLButtonDown(kShiftFlag, 0, 0);
    tour->OnMouseMove(0, 0, -kZoomDragOffset);
    tour->RequestRedraw();
}

void CViewControlBar::ZoomOutStart(IControlBarTour* tour, CViewControlBar&)
{
    if (!tour)
        return;
    tour->OnLButtonDown(kShiftFlag, 0, 0);
    tour->OnMouseMove(0, 0, kZoomDragOffset);
    tour->RequestRedraw();
}

void CViewControlBar::ZoomStop(IControlBarTour* tour, CViewControlBar&)
{
    if (tour)
        tour->OnLButtonUp(0, 0, 0);
}

void CViewControlBar::AutoSpin(IControlBarTour* tour, CViewControlBar&)
{
    if (!tour)
        return;
    // A toggle, as the menu's command: pressed while the view spins, it lets the view settle.
    if (tour->AutoSpinning())
        tour->StopAutoSpin();
    else
        tour->StartAutoSpin();
    tour->RequestRedraw();
}

void CViewControlBar::ToggleHotspots(IControlBarTour* tour, CViewControlBar&)
{
    if (!tour)
        return;
    // The bar keeps no copy of the switch, so a change made elsewhere can't leave it out of step.
    tour->SetShowHotspots(!tour->ShowsHotspots());
    tour->RequestRedraw();
}

void CViewControlBar::GoBack(IControlBarTour* tour, CViewControlBar&)
{
    if (!tour)
        return;
    tour->Back();
    tour->RequestRedraw();
}

void CViewControlBar::ShowHelpBox(IControlBarTour*, CViewControlBar& bar)
{
    bar.windows.ShowMessageBox(bar.helpText, bar.helpCaption);
}

// Works without a tour. The ping takes its address from a separate setting and runs on its own
// thread, so it doesn't delay the button.
void CViewControlBar::OpenHomePage(IControlBarTour*, CViewControlBar&)
{
    const std::string address = platform::ReadSetting(platform::GetSettings(), platform::kHomePageAddress);
    OpenWithShell(address.c_str());
    StartUsagePing();
}

} // namespace vorlinde
