/*
 * Passes the control bar's calls straight to the tour manager and hands its results back
 * unchanged. The link holds only a reference and keeps no state of its own, so mouse input,
 * spinning, hotspot display and history all act on the tour itself, and every query reads its
 * present state.
 */
#include "tour/TourControlBarLink.h"

#include "tour/TourManager.h"

namespace vorlinde {

int CTourControlBarLink::OnLButtonDown(int flags, int x, int y)
{
    return tour.OnLButtonDown(flags, x, y);
}

int CTourControlBarLink::OnMouseMove(int flags, int x, int y)
{
    return tour.OnMouseMove(flags, x, y);
}

int CTourControlBarLink::OnLButtonUp(int flags, int x, int y)
{
    return tour.OnLButtonUp(flags, x, y);
}

void CTourControlBarLink::RequestRedraw()
{
    tour.RequestRedraw();
}

int CTourControlBarLink::StartAutoSpin()
{
    return tour.StartAutoSpin();
}

bool CTourControlBarLink::AutoSpinning() const
{
    return tour.AutoSpinning();
}

void CTourControlBarLink::StopAutoSpin()
{
    tour.StopAutoSpin();
}

bool CTourControlBarLink::ShowsHotspots() const
{
    return tour.ShowsHotspots();
}

void CTourControlBarLink::SetShowHotspots(bool flag)
{
    tour.SetShowHotspots(flag);
}

void CTourControlBarLink::Back()
{
    tour.Back();
}

bool CTourControlBarLink::HasHistory() const
{
    return tour.HasHistory();
}

bool CTourControlBarLink::CurrentSceneHasHotspots() const
{
    return tour.CurrentSceneHasHotspots();
}

// The pointer goes on to the tour and no copy stays here, so replacing the bar needs no update of
// the link.
void CTourControlBarLink::SetControlBar(IControlBar* bar)
{
    tour.SetControlBar(bar);
}

} // namespace vorlinde
