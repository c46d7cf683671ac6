#pragma once

// A tour manager on small JPEG panoramas written to a scratch folder, with a
// fake clock, recording stand-ins for the document's interfaces, and helpers
// that drive the frame loop step by step.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/DeviceContext.h"
#include "platform/ScreenDepth.h"
#include "scene/Hotspot.h"
#include "scene/SceneNode.h"
#include "support/FakeClock.h"
#include "support/JpegWriter.h"
#include "support/RecordingDebugOutput.h"
#include "support/SceneFixtures.h"
#include "support/ScriptedMessageBox.h"
#include "support/TempFolder.h"
#include "tour/TourManager.h"

namespace vorlinde::test {

struct FakeAnimationHost final : IAnimationHost {
    void RequestAnimation() override { ++animationRequests; }
    void RestartFrameTiming() override { ++timingRestarts; }
    int animationRequests = 0;
    int timingRestarts = 0;
};

struct RecordingSceneListener final : ISceneListener {
    void SceneChanged(CSceneNode* previous, CSceneNode* current) override { changes.emplace_back(previous, current); }
    std::vector<std::pair<CSceneNode*, CSceneNode*>> changes;
};

struct RecordingReporter final : IMessageReporter {
    struct Call {
        int style;
        int index;
        std::string argument;
    };
    int Report(int style, int index, const std::string& argument) override
    {
        calls.push_back({style, index, argument});
        return answer;
    }
    std::vector<Call> calls;
    int answer = 6;
};

struct RecordingControlBar final : IControlBar {
    void SetMessage(const std::string& text) override { log.push_back("message " + text); }
    void Layout() override { log.push_back("layout"); }
    std::vector<std::string> log;
};

// Records the drawing calls of the hint label and of the blit, one line each.
class LoggingDeviceContext final : public platform::IDeviceContext {
public:
    explicit LoggingDeviceContext(std::shared_ptr<std::vector<std::string>> sharedLog = nullptr)
        : log(sharedLog ? std::move(sharedLog) : std::make_shared<std::vector<std::string>>())
    {
    }
    std::unique_ptr<platform::IDeviceContext> CreateMemoryContext(const platform::PixelBlock&) override
    {
        log->push_back("memory");
        return std::make_unique<LoggingDeviceContext>(log);
    }
    platform::TextExtent MeasureText(std::string_view text) override { return {int(text.size()) * 7, 13}; }
    void FillRect(const platform::Rect& r, platform::Colour) override
    {
        log->push_back("fill " + std::to_string(r.left) + "," + std::to_string(r.top));
    }
    void FrameRect(const platform::Rect&, platform::Colour) override {}
    void DrawText(int x, int y, std::string_view text, platform::Colour, platform::Colour) override
    {
        log->push_back("text " + std::to_string(x) + "," + std::to_string(y) + " " + std::string(text));
    }
    bool CopyPixels(int x, int y, const platform::PixelBlock& source) override
    {
        log->push_back("copy " + std::to_string(source.width) + "x" + std::to_string(source.height));
        return true;
    }
    void ShowMessageBox(std::string_view, std::string_view) override {}

    std::shared_ptr<std::vector<std::string>> log;
};

// The tour with its four transition operations logged together with the
// frame they came in.
class RecordingTour final : public CTourManager {
public:
    struct Call {
        std::string name;
        int frame;
        double factor;
    };
    void BeginTransition() override
    {
        calls.push_back({"Begin", frame, 0});
        CTourManager::BeginTransition();
    }
    void SetFadeFactor(double factor) override
    {
        calls.push_back({"Fade", frame, factor});
        CTourManager::SetFadeFactor(factor);
    }
    void SwitchToTarget() override
    {
        calls.push_back({"Switch", frame, 0});
        CTourManager::SwitchToTarget();
    }
    void EndTransition() override
    {
        calls.push_back({"End", frame, 0});
        CTourManager::EndTransition();
    }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const Call& call : calls)
            names.push_back(call.name);
        return names;
    }
    const Call* Last(const std::string& name) const
    {
        for (auto it = calls.rbegin(); it != calls.rend(); ++it)
            if (it->name == name)
                return &*it;
        return nullptr;
    }

    int frame = 0;
    std::vector<Call> calls;
};

// A panorama whose every pixel differs from its neighbours and that has no
// uniform band at the bottom (which loading would trim).
inline std::vector<uint8_t> PanoramaJpeg(uint32_t width, uint32_t height)
{
    test::JpegSpec spec;
    spec.width = width;
    spec.height = height;
    spec.fullChroma = true;
    return test::EncodeJpeg(spec, test::MakeSamples(width, height, 3, [](uint32_t x, uint32_t y, int c) {
                                   return uint8_t(c == 0 ? x * 3 : c == 1 ? y * 4 : (x + y) * 5);
                               }));
}

// Rows of a surface without their padding.
inline std::vector<uint8_t> SurfaceBytes(const CDibSurface& surface)
{
    std::vector<uint8_t> bytes;
    if (!surface.HasBitmap())
        return bytes;
    const size_t rowBytes = size_t(surface.Width()) * surface.Depth() / 8;
    for (int row = 0; row < surface.Height(); ++row) {
        const uint8_t* p = surface.Pixels() + size_t(row) * surface.Stride();
        bytes.insert(bytes.end(), p, p + rowBytes);
    }
    return bytes;
}

class TourTest : public ::testing::Test {
protected:
    static constexpr int kViewWidth = 64;
    static constexpr int kViewHeight = 48;

    void SetUp() override
    {
        platform::SetScreenBitsPerPixel(24);
        LoadSprites(24);
        tour.SetAnimationHost(&host);
        tour.SetSceneListener(&listener);
        tour.SetViewSize(nullptr, kViewWidth, kViewHeight);
        // Scenes that spin by themselves would move every view under test.
        CPreferences still;
        still.AutoSpinFlag = 0;
        tour.ApplyPreferences(still);
    }
    void TearDown() override
    {
        CHotspot::ResetHotspotSprites();
        platform::SetScreenBitsPerPixel(0);
    }

    // A JPEG panorama file in the scratch folder; 5:1 and longer is a full circle.
    std::string Picture(const std::string& name, uint32_t width = 320, uint32_t height = 64)
    {
        return folder.Write(name, PanoramaJpeg(width, height));
    }

    // Steps the frame loop once with a nominal frame, `ms` of fake time later.
    int Frame(uint32_t ms = 100)
    {
        clock.Advance(ms);
        ++tour.frame;
        return tour.Step(0.03);
    }

    // Frames until the jump is over (or a bound is reached); answers the frames run.
    int RunJump(uint32_t msPerFrame = 100, int maxFrames = 200)
    {
        int frames = 0;
        while (frames < maxFrames) {
            Frame(msPerFrame);
            tour.RenderFrame();
            ++frames;
            if (!tour.calls.empty() && tour.calls.back().name == "End")
                break;
        }
        return frames;
    }

    // Every scene that holds pixels is the current one or the jump's target.
    ::testing::AssertionResult OnlyCurrentAndTargetHoldPixels() const
    {
        int index = 0;
        for (CSceneNode* scene = tour.FirstScene(); scene; scene = tour.NextScene(scene), ++index) {
            const bool allowed = scene == tour.CurrentScene() || scene == tour.PendingTarget();
            if (!allowed && (scene->IsLoaded() || scene->Image().HasPixels()))
                return ::testing::AssertionFailure() << "scene " << index << " (" << scene->Key() << ") holds pixels";
        }
        return ::testing::AssertionSuccess();
    }

    test::TempFolder folder;
    FakeClock clock{1000};
    ScopedClock useClock{clock};
    RecordingDebugOutput debug;
    ScopedDebugOutput useDebug{debug};
    test::ScriptedMessageBox boxes;
    FakeAnimationHost host;
    RecordingSceneListener listener;
    RecordingTour tour;
};

} // namespace vorlinde::test
