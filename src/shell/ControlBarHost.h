#pragma once

#include <memory>

#include "tour/TourControlBarLink.h"
#include "scene/ViewControlBar.h"
#include "shell/ControlBarWidgets.h"

class QWidget;

namespace vorlinde {
class CTourManager;
}

namespace vorlinde::shell {

class CResourceLibrary;

// The view control bar of one view, with its child widgets and its way into
// the tour: what the view creates in its create handler and deletes with
// itself. The bar registers with the tour on construction; destruction clears
// that registration first, then the bar and its widgets go.
class CControlBarHost {
public:
    // The product description the help box text (string 63009) is formatted with.
    static constexpr const char* kProductDescription =
        "Vorlinde is a viewer for 360-degree panoramas and virtual tours.";

    // view and tour (which may be null) must outlive the host.
    CControlBarHost(QWidget* view, CTourManager* tour, unsigned bitmapId = CViewControlBar::kButtonBitmap);
    ~CControlBarHost();
    CControlBarHost(const CControlBarHost&) = delete;
    CControlBarHost& operator=(const CControlBarHost&) = delete;

    // The help box text and caption and the seven tool texts from the
    // resource library (strings 63009, 63010 and 63016 + button id).
    void ApplyTexts(const CResourceLibrary& library);

    CViewControlBar& Bar() { return *bar; }
    CControlBarWidgets& Widgets() { return widgets; }

private:
    CTourManager* tour;
    std::unique_ptr<CTourControlBarLink> link;
    CControlBarWidgets widgets;
    std::unique_ptr<CViewControlBar> bar;
};

} // namespace vorlinde::shell
