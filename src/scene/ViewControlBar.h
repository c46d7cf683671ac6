#pragma once

#include <array>
#include <string>

#include "platform/DeviceContext.h"
#include "scene/ControlBarTour.h"

namespace vorlinde {

class IControlBarCanvas;
class IControlBarTour;
class IControlBarWindows;

// The row of seven owner-drawn buttons along the bottom-left edge of the
// panorama view, with a message strip just above them: home page, zoom in,
// zoom out, auto-spin, show/hide hotspots, back, help. The strip shows the
// current scene's caption and, while the pointer rests on a button, that
// button's tool text.
//
// The bar is child windows of the view, reached through IControlBarWindows;
// their mouse events and paints come back here (OnButton..., DrawButton,
// PaintStrip). Buttons 4 (hotspots) and 5 (back) show only when the current
// scene has hotspots and when there is a scene to go back to; hidden buttons
// leave no gap. Which of them show is decided at Layout only.
class CViewControlBar {
public:
    static constexpr int kButtonCount = 7;
    static constexpr int kButtonSize = 20;
    // The program's bitmap of button pictures: 20 x 300, fifteen pictures of
    // 20 x 20, picture k at y = 20 * k.
    static constexpr unsigned kButtonBitmap = 103;
    static constexpr int kPictureCount = 15;
    // Button ids (also their indexes).
    static constexpr int kHomeButton = 0;
    static constexpr int kZoomInButton = 1;
    static constexpr int kZoomOutButton = 2;
    static constexpr int kAutoSpinButton = 3;
    static constexpr int kHotspotsButton = 4;
    static constexpr int kBackButton = 5;
    static constexpr int kHelpButton = 6;
    // messageSource: the caption, or kToolTextSource + id while button id's tool text shows.
    static constexpr int kCaptionSource = 0;
    static constexpr int kToolTextSource = 10;
    // Owner-draw item action and state bits as the view passes them on.
    static constexpr int kDrawEntire = 1;
    static constexpr int kDrawSelect = 2;
    static constexpr unsigned kStateSelected = 1;
    // The zoom buttons drag the controller this far up (in) or down (out).
    static constexpr int kZoomDragOffset = 10;
    // Mouse flag of the zoom drag.
    static constexpr int kShiftFlag = 4;
    // Strip colours: the light grey and grey stock brushes.
    static constexpr platform::Colour kStripFill{192, 192, 192};
    static constexpr platform::Colour kStripFrame{128, 128, 128};
    // Space around the text in the strip.
    static constexpr int kStripMargin = 3;

    // What a button does on press or release.
    using Action = void (*)(IControlBarTour* tour, CViewControlBar& bar);

    struct Button {
        bool hasWindow = false;
        int id = 0;
        int restRow = 0;
        int pressedRow = 0;
        int alternativeRow = -1;  // -1: none
        Action onDown = nullptr;
        Action onUp = nullptr;
        std::string toolText;
    };

    // Loads the pictures and, only when they are there, creates the seven
    // buttons at (20 * i, 0) (4 and 5 hidden) and the strip; then registers
    // with the tour (which may be null). windows and tour must outlive the bar.
    CViewControlBar(IControlBarWindows& windows, IControlBarTour* tour, unsigned bitmapId = kButtonBitmap);
    virtual ~CViewControlBar();
    CViewControlBar(const CViewControlBar&) = delete;
    CViewControlBar& operator=(const CViewControlBar&) = delete;

    // Places the buttons along the bottom of the view and the strip above
    // them. 1, or 0 when there are no button windows.
    int Layout();
    // Shows text in the strip; source is kCaptionSource or kToolTextSource + id.
    // The strip is sized again only when the text changed.
    void SetMessage(const std::string& text, int source);
    // 1, or 0 (ignored) for an index that is not a button.
    int SetToolText(int index, const std::string& text);
    void SetHelpBox(const std::string& text, const std::string& caption);
    int ButtonCount() const { return buttonCount; }
    // 7 less the hidden hotspots and back buttons; 0 without a tour.
    int VisibleButtonCount() const;
    // Whether view pixel (x, y) of a view clientHeight high lies on the
    // visible buttons (the view's cursor rule keeps the arrow there).
    bool IsOverButtons(int x, int y, int clientHeight) const;
    // Paints button id for an owner-draw request. 1, or 0 for an id that is
    // not a button (or without pictures).
    int DrawButton(int id, IControlBarCanvas& dc, int action, unsigned state);
    // The picture row DrawButton copies for that request; -1 for no button.
    int PictureRow(int id, int action, unsigned state) const;

    // The buttons' mouse events, in button pixels (captured moves may lie
    // outside 0..19).
    void OnButtonMouseMove(int id, int x, int y);
    void OnButtonLButtonDown(int id);
    void OnButtonLButtonUp(int id);
    // The strip's paint: grey box with a frame, text at (3, 3).
    void PaintStrip(IControlBarCanvas& dc) const;

    // The face the tour sees (SetMessage shows a caption, Layout).
    IControlBar& TourFace() { return tourFace; }
    IControlBarTour* Tour() const { return tour; }
    bool HasWindows() const { return windowsCreated; }
    const Button* FindButton(int id) const;
    const std::string& MessageText() const { return messageText; }
    int MessageSource() const { return messageSource; }
    const std::string& SavedMessage() const { return savedMessage; }
    const platform::Rect& MessageRect() const { return messageRect; }
    const std::string& HelpText() const { return helpText; }
    const std::string& HelpCaption() const { return helpCaption; }

    // The button actions.
    static void ZoomInStart(IControlBarTour* tour, CViewControlBar& bar);
    static void ZoomOutStart(IControlBarTour* tour, CViewControlBar& bar);
    static void ZoomStop(IControlBarTour* tour, CViewControlBar& bar);
    static void AutoSpin(IControlBarTour* tour, CViewControlBar& bar);
    static void ToggleHotspots(IControlBarTour* tour, CViewControlBar& bar);
    static void GoBack(IControlBarTour* tour, CViewControlBar& bar);
    static void ShowHelpBox(IControlBarTour* tour, CViewControlBar& bar);
    static void OpenHomePage(IControlBarTour* tour, CViewControlBar& bar);

private:
    class CTourFace final : public IControlBar {
    public:
        explicit CTourFace(CViewControlBar& bar) : bar(bar) {}
        void SetMessage(const std::string& text) override { bar.SetMessage(text, kCaptionSource); }
        void Layout() override { bar.Layout(); }

    private:
        CViewControlBar& bar;
    };

    Button* MutableButton(int id);
    // Whether Layout hides button id for the tour's current state.
    bool HiddenByTour(int id) const;
    // The home-page button shows only once its address setting is filled in.
    static bool HomePageSet();
    // Sizes the strip to messageText and puts it just above the buttons.
    void PlaceStrip(int parentHeight);

    IControlBarWindows& windows;
    IControlBarTour* tour;
    bool picturesLoaded = false;
    bool windowsCreated = false;
    int buttonCount = 0;
    std::array<Button, kButtonCount> buttons{};
    std::string messageText;
    int messageSource = kCaptionSource;
    std::string savedMessage;
    platform::Rect messageRect;
    std::string helpText;
    std::string helpCaption;
    CTourFace tourFace{*this};
};

} // namespace vorlinde
