#pragma once

#include "scene/ControlBarTour.h"

namespace vorlinde {

class CTourManager;

// The view control bar's way into the tour manager: each operation is the
// tour manager's own of the same name.
class CTourControlBarLink final : public IControlBarTour {
public:
    // tour must outlive the link.
    explicit CTourControlBarLink(CTourManager& tour) : tour(tour) {}

    int OnLButtonDown(int flags, int x, int y) override;
    int OnMouseMove(int flags, int x, int y) override;
    int OnLButtonUp(int flags, int x, int y) override;
    void RequestRedraw() override;
    int StartAutoSpin() override;
    bool AutoSpinning() const override;
    void StopAutoSpin() override;
    bool ShowsHotspots() const override;
    void SetShowHotspots(bool flag) override;
    void Back() override;
    bool HasHistory() const override;
    bool CurrentSceneHasHotspots() const override;
    void SetControlBar(IControlBar* bar) override;

    CTourManager& Tour() const { return tour; }

private:
    CTourManager& tour;
};

} // namespace vorlinde
