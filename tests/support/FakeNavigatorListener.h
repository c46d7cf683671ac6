/*
 * Tallies a navigation controller's notifications in public fields: both hotspot callbacks feed
 * one counter, so a move and a selection look alike, while a caller can compare viewChanges before
 * and after a step to see whether that step reported a view.
 */
#pragma once

#include "scene/NavigatorListener.h"

namespace vorlinde::test {

// Counts the controller's reports and keeps the latest view.
class FakeNavigatorListener final : public INavigatorListener {
public:
    void HotspotMoved(IHotspotTarget*, double, double) override { ++hotspotReports; }
    void HotspotSelected(IHotspotTarget*, IHotspotTarget*) override { ++hotspotReports; }
    void ViewChanged(double panValue, double tiltValue, double fovValue) override
    {
        ++viewChanges;
        pan = panValue;
        tilt = tiltValue;
        fov = fovValue;
    }
    void NeedFrames() override { ++needFrames; }

    int hotspotReports = 0;
    int viewChanges = 0;
    int needFrames = 0;
    double pan = 0.0, tilt = 0.0, fov = 0.0;
};

} // namespace vorlinde::test
