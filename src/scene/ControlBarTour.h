#pragma once

#include <string>

namespace vorlinde {

// The on-screen view control bar, as far as the tour drives it.
class IControlBar {
public:
    virtual ~IControlBar() = default;
    // The text shown in the bar's message strip (the current scene's caption).
    virtual void SetMessage(const std::string& text) = 0;
    // Places the buttons again; which ones show may have changed.
    virtual void Layout() = 0;
};

// The tour, as far as the view control bar drives it and asks it. The tour
// manager is reached through an adapter (CTourControlBarLink); tests fake it.
// Mouse flags and positions are those of the view's relays.
class IControlBarTour {
public:
    virtual ~IControlBarTour() = default;

    // Relays of view mouse events to the navigation controller.
    virtual int OnLButtonDown(int flags, int x, int y) = 0;
    virtual int OnMouseMove(int flags, int x, int y) = 0;
    virtual int OnLButtonUp(int flags, int x, int y) = 0;
    // Starts the frame loop.
    virtual void RequestRedraw() = 0;
    virtual int StartAutoSpin() = 0;
    // Whether the view turns by itself, and letting it settle.
    virtual bool AutoSpinning() const = 0;
    virtual void StopAutoSpin() = 0;
    // The show-hotspots switch.
    virtual bool ShowsHotspots() const = 0;
    virtual void SetShowHotspots(bool flag) = 0;
    // Back to the most recently remembered scene.
    virtual void Back() = 0;
    virtual bool HasHistory() const = 0;
    virtual bool CurrentSceneHasHotspots() const = 0;
    // The bar the tour shows captions in and lays out again (null: none).
    virtual void SetControlBar(IControlBar* bar) = 0;
};

} // namespace vorlinde
