/*
 * Test doubles that let a control bar run with no real windows, tour or drawing surface. The
 * window double keeps a model of the buttons and the strip, and logs picture loading, creation and
 * destruction in one list, so a test can check the end state as well as the order of those calls.
 * The tour double answers from public fields that a test sets and lists what it was asked to do.
 * The canvas sorts paint calls into lists by kind, so order is kept within a kind but not between
 * kinds.
 */
#pragma once

// Recording stand-ins for the control bar's windows and its tour.

#include <map>
#include <string>
#include <vector>

#include "platform/Settings.h"
#include "scene/ControlBarTour.h"
#include "scene/ControlBarWindows.h"

namespace vorlinde::test {

// Settings with a home page set up, so the bar offers every one of its buttons.
inline platform::CMemorySettings WithHomePage()
{
    platform::CMemorySettings settings;
    platform::WriteSetting(settings, platform::kHomePageAddress, "http://example.invalid/home");
    return settings;
}

// Keeps the state of every window the bar made and logs each call.
class RecordingControlBarWindows final : public IControlBarWindows {
public:
    struct Window {
        int x = 0, y = 0, width = 0, height = 0;
        bool visible = true;
        int invalidations = 0;
    };

    bool LoadPictures(unsigned bitmapId) override
    {
        // Logged and remembered before the answer, so a refused load still leaves its trace.
        log.push_back("LoadPictures " + std::to_string(bitmapId));
        loadedBitmap = bitmapId;
        return picturesAvailable;
    }
    void FreePictures() override { log.push_back("FreePictures"); }
    bool CreateButton(int id, int x, int y, int width, int height) override
    {
        log.push_back("CreateButton " + std::to_string(id));
        // Assignment replaces an entry with the same id, so creating a button again makes it
        // visible and sets its invalidation count back to 0.
        buttons[id] = Window{x, y, width, height, true, 0};
        return true;
    }
    void DestroyButton(int id) override
    {
        log.push_back("DestroyButton " + std::to_string(id));
        buttons.erase(id);
    }
    void MoveButton(int id, int x, int y, int width, int height) override
    {
        // at() throws for an id that was not created or is already destroyed, where operator[]
        // would quietly add a window and hide the mistake.
        Window& w = buttons.at(id);
        w.x = x, w.y = y, w.width = width, w.height = height;
    }
    void ShowButton(int id, bool show) override { buttons.at(id).visible = show; }
    void InvalidateButton(int id) override { ++buttons.at(id).invalidations; }
    void CaptureMouse(int id) override { captured = id; }
    void ReleaseMouse() override { captured = -1; }
    bool CreateStrip(int x, int y, int width, int height) override
    {
        log.push_back("CreateStrip");
        strip = Window{x, y, width, height, true, 0};
        hasStrip = true;
        return true;
    }
    void DestroyStrip() override
    {
        log.push_back("DestroyStrip");
        // Only the flag changes; the last position and the invalidation count can still be read
        // until the next CreateStrip.
        hasStrip = false;
    }
    void MoveStrip(int x, int y, int width, int height) override
    {
        ++stripMoves;
        strip.x = x, strip.y = y, strip.width = width, strip.height = height;
    }
    void InvalidateStrip() override { ++strip.invalidations; }
    int ParentClientHeight() override { return parentHeight; }
    // Seven pixels per character, one line of 13.
    platform::TextExtent MeasureText(std::string_view text) override { return {7 * int(text.size()), 13}; }
    void ShowMessageBox(std::string_view text, std::string_view caption) override
    {
        messageBoxes.push_back(std::string(caption) + ": " + std::string(text));
    }

    // Ids of the visible buttons, left to right.
    std::vector<int> VisibleButtons() const
    {
        // Sorted by x; buttons at the same x all stay, in order of id, because the map is walked
        // by id and equal keys keep their order of insertion. Button 7 at x 40 and button 3 at x
        // 90 give 7, 3.
        std::multimap<int, int> byX;
        for (const auto& [id, w] : buttons) {
            if (w.visible)
                byX.emplace(w.x, id);
        }
        std::vector<int> ids;
        for (const auto& [x, id] : byX)
            ids.push_back(id);
        return ids;
    }

    bool picturesAvailable = true;
    unsigned loadedBitmap = 0;
    int parentHeight = 300;
    std::map<int, Window> buttons;
    Window strip;
    bool hasStrip = false;
    int stripMoves = 0;
    // Id of the button holding the mouse, -1 for none.
    int captured = -1;
    std::vector<std::string> log;
    std::vector<std::string> messageBoxes;
};

// A tour whose answers the test sets; logs what the bar asks of it.
class FakeControlBarTour final : public IControlBarTour {
public:
    int OnLButtonDown(int flags, int x, int y) override { return Log("LDown", flags, x, y); }
    int OnMouseMove(int flags, int x, int y) override { return Log("Move", flags, x, y); }
    int OnLButtonUp(int flags, int x, int y) override { return Log("LUp", flags, x, y); }
    void RequestRedraw() override { calls.push_back("Redraw"); }
    int StartAutoSpin() override
    {
        calls.push_back("AutoSpin");
        spinning = true;
        return 1;
    }
    bool AutoSpinning() const override { return spinning; }
    void StopAutoSpin() override
    {
        calls.push_back("StopSpin");
        spinning = false;
    }
    bool ShowsHotspots() const override { return showsHotspots; }
    void SetShowHotspots(bool flag) override
    {
        // Logged even when the flag already has this value, so repeated requests can be counted.
        calls.push_back(flag ? "ShowHotspots 1" : "ShowHotspots 0");
        showsHotspots = flag;
    }
    void Back() override { calls.push_back("Back"); }
    bool HasHistory() const override { return hasHistory; }
    bool CurrentSceneHasHotspots() const override { return hasHotspots; }
    void SetControlBar(IControlBar* bar) override { controlBar = bar; }

    bool showsHotspots = true;
    bool hasHistory = false;
    bool spinning = false;
    bool hasHotspots = false;
    // Kept but not called here, so a test that wants the bar told of a change must do it itself.
    IControlBar* controlBar = nullptr;
    std::vector<std::string> calls;

private:
    int Log(const char* name, int flags, int x, int y)
    {
        // Flags 1 at 5, 7 from OnLButtonDown becomes "LDown 1 5 7".
        calls.push_back(std::string(name) + " " + std::to_string(flags) + " " + std::to_string(x) + " " +
                        std::to_string(y));
        return 1;
    }
};

// Logs what the bar paints.
class RecordingCanvas final : public IControlBarCanvas {
public:
    void DrawPicture(int row) override { rows.push_back(row); }
    void FillRect(const platform::Rect& rect, platform::Colour colour) override { fills.push_back({rect, colour}); }
    void FrameRect(const platform::Rect& rect, platform::Colour colour) override { frames.push_back({rect, colour}); }
    void DrawTransparentText(int x, int y, std::string_view text) override
    {
        // "Hall" drawn at 4, 9 becomes "4,9 Hall".
        texts.push_back(std::to_string(x) + "," + std::to_string(y) + " " + std::string(text));
    }

    struct Box {
        platform::Rect rect;
        platform::Colour colour;
    };
    std::vector<int> rows;
    std::vector<Box> fills;
    std::vector<Box> frames;
    std::vector<std::string> texts;
};

} // namespace vorlinde::test
