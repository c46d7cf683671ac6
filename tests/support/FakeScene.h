#pragma once

#include <algorithm>
#include <functional>
#include <tuple>
#include <utility>
#include <vector>

#include "render/RenderStatus.h"
#include "scene/HotspotEvents.h"
#include "scene/NavigableScene.h"

namespace vorlinde::test {

// A hotspot that records the events it receives. onEvent runs after the
// record, standing in for a hotspot's action (a click that starts a move).
class FakeHotspot final : public IHotspotTarget {
public:
    int OnEvent(int code) override
    {
        events.push_back(code);
        if (onEvent)
            onEvent(code);
        return 1;
    }

    std::vector<int> events;
    std::function<void(int)> onEvent;
};

// A scene with scripted view limits and recorded side effects. The limits are
// functions of fov like a renderer's: TiltLimitForFov makes the fov the
// renderer's own, and the pan margin is taken at that fov.
class FakeScene final : public INavigableScene {
public:
    struct HotspotArea {
        int x0, y0, x1, y1;   // view pixels, x1 and y1 exclusive
        IHotspotTarget* hotspot;
    };

    int GetProjection() const override { return projection; }
    double GetPanRange() const override { return panRange; }

    int GetPanRangeOfRenderer(double* degrees) override { return Answer(degrees, panRange); }
    int TiltLimitForFov(double* tiltLimit, double fov) override
    {
        if (status != kRenderOk)
            return status;
        rendererFov = fov;
        ++tiltLimitQueries;
        return Answer(tiltLimit, tiltLimitAt(fov));
    }
    // A scripted range when tiltRangeAt is set, else the symmetric default.
    int TiltRangeForFov(double* low, double* high, double fov) override
    {
        if (!tiltRangeAt)
            return INavigableScene::TiltRangeForFov(low, high, fov);
        if (status != kRenderOk)
            return status;
        rendererFov = fov;
        ++tiltLimitQueries;
        std::tie(*low, *high) = tiltRangeAt(fov);
        return kRenderOk;
    }
    int GetMaxFov(double* degrees) override { return Answer(degrees, maxFov); }
    int GetMinFov(double* degrees) override { return Answer(degrees, minFov); }
    int GetPanMargin(double* degrees) override { return Answer(degrees, panMarginAt(rendererFov)); }

    int SetRendererParameter(int code, int value) override
    {
        rendererParameters.emplace_back(code, value);
        return kRenderOk;
    }

    // Frames 0 .. frameCount - 1 without wrap; answers 1 on reaching either end.
    int StepFrame(int direction) override
    {
        frameSteps.push_back(direction);
        frame = std::clamp(direction == 1 ? frame + 1 : frame - 1, 0, std::max(frameCount - 1, 0));
        return (frame == 0 || frame == frameCount - 1) ? 1 : 0;
    }

    IHotspotTarget* HotspotAt(int x, int y) override
    {
        for (auto area = hotspots.rbegin(); area != hotspots.rend(); ++area)
            if (x >= area->x0 && x < area->x1 && y >= area->y0 && y < area->y1)
                return area->hotspot;
        return nullptr;
    }
    void DrawHotspots() override { ++drawHotspots; }
    void EraseHotspots() override { ++eraseHotspots; }

    // The scripted limits.
    int projection = kProjectionCylinder;
    double panRange = 360.0;
    double maxFov = 100.0;
    double minFov = 5.0;
    std::function<double(double)> tiltLimitAt = [](double) { return 30.0; };
    std::function<double(double)> panMarginAt = [](double) { return 0.0; };
    // Low and high tilt at fov, for a scene that covers part of the sphere's height.
    std::function<std::pair<double, double>(double)> tiltRangeAt;
    // Answer of every limit query; anything but kRenderOk writes no output.
    int status = kRenderOk;

    std::vector<HotspotArea> hotspots;   // the last is on top
    int frameCount = 8;
    int frame = 0;

    // What the controller did.
    double rendererFov = 0.0;
    int tiltLimitQueries = 0;
    int drawHotspots = 0;
    int eraseHotspots = 0;
    std::vector<std::pair<int, int>> rendererParameters;
    std::vector<int> frameSteps;

private:
    int Answer(double* out, double value) const
    {
        if (status != kRenderOk)
            return status;
        if (!out)
            return kRenderBadArgument;
        *out = value;
        return kRenderOk;
    }
};

} // namespace vorlinde::test
