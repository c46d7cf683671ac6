/*
 * Ties the view control bar to its child widgets and, when there is a tour, to that tour, and
 * hands the resource strings to both the bar and its buttons.
 */
#include "shell/ControlBarHost.h"

#include "shell/ResourceLibrary.h"
#include "tour/TourManager.h"

namespace vorlinde::shell {

CControlBarHost::CControlBarHost(QWidget* view, CTourManager* tour, unsigned bitmapId)
    : tour(tour), link(tour ? std::make_unique<CTourControlBarLink>(*tour) : nullptr), widgets(view)
{
    bar = std::make_unique<CViewControlBar>(widgets, link.get(), bitmapId);
    widgets.SetBar(bar.get());
}

CControlBarHost::~CControlBarHost()
{
    if (tour)
        tour->SetControlBar(nullptr);
    // The widgets lose their pointer before the bar is deleted, so a paint or mouse event that
    // arrives while the bar is going finds null instead of a half-destroyed object.
    widgets.SetBar(nullptr);
    bar.reset();
}

void CControlBarHost::ApplyTexts(const CResourceLibrary& library)
{
    bar->SetHelpBox(library.Format(res::kStrHelpBoxText, QString::fromUtf8(kProductDescription)).toStdString(),
                    library.StringUtf8(res::kStrHelpBoxCaption));
    for (int i = 0; i < bar->ButtonCount(); ++i) {
        bar->SetToolText(i, library.StringUtf8(res::kStrToolTextFirst + unsigned(i)));
        // Assistive technology names each button and reads its tool text as the hint.
        if (CControlBarButton* button = widgets.Button(i)) {
            button->setAccessibleName(library.String(res::kStrButtonNameFirst + unsigned(i)));
            button->setAccessibleDescription(library.String(res::kStrToolTextFirst + unsigned(i)));
        }
    }
}

} // namespace vorlinde::shell
