#pragma once

// The viewer as a person meets it, on Qt's offscreen platform: the real
// application object with its resource library, main frame, view and
// document, over a fake clock, settings held in memory and scripted message
// boxes. Frames are stepped by the test, one idle call at a time, so every
// timed path runs at full speed and the same way each time.

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include <functional>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QPoint>
#include <QTimer>

#include "platform/ScreenDepth.h"
#include "platform/Settings.h"
#include "scene/Hotspot.h"
#include "scene/SceneNode.h"
#include "shell/MainFrame.h"
#include "shell/ResourceLibrary.h"
#include "shell/VorlindeApp.h"
#include "shell/VorlindeDoc.h"
#include "shell/VorlindeView.h"
#include "support/FakeClock.h"
#include "support/JpegWriter.h"
#include "support/ScriptedMessageBox.h"
#include "support/TempFolder.h"
#include "tour/TourDescription.h"
#include "tour/TourManager.h"
#include "tour/WorldWriter.h"

namespace vorlinde::test {

using ScopedSettings = ScopedService<platform::ISettings, platform::SetSettings>;

// A panorama whose every column differs from its neighbours, so that any
// change of view changes the picture.
inline std::vector<uint8_t> PanoramaJpeg(uint32_t width, uint32_t height, int hue = 0)
{
    vorlinde::test::JpegSpec spec;
    spec.width = width;
    spec.height = height;
    spec.fullChroma = true;
    const auto samples = vorlinde::test::MakeSamples(width, height, 3, [hue](uint32_t x, uint32_t y, int c) {
        const uint32_t v = c == 0 ? x * 5 + uint32_t(hue) : c == 1 ? y * 3 + x / 16 : (x + y) * 2;
        return uint8_t(v & 0xff);
    });
    return vorlinde::test::EncodeJpeg(spec, samples);
}

// Options of the application in a test: no about box, frames stepped by the test.
inline shell::AppOptions TestOptions()
{
    shell::AppOptions options;
    options.showAbout = false;
    options.driveIdle = false;
    return options;
}

class ViewerRig {
public:
    static constexpr std::uint32_t kFrameMs = 30;

    explicit ViewerRig(int screenDepth = 32) : useClock(clock), useSettings(settings)
    {
        std::error_code error;
        startFolder = std::filesystem::current_path(error);
        // A home page is set up, so the control bar offers every button.
        platform::WriteSetting(settings, platform::kHomePageAddress, "http://example.invalid/home");
        platform::SetScreenBitsPerPixel(screenDepth);
        // Sprites are converted once per process, to the depth of the time.
        CHotspot::ResetHotspotSprites();
    }

    ~ViewerRig()
    {
        app.reset();
        Pump();
        platform::SetScreenBitsPerPixel(0);
        CHotspot::ResetHotspotSprites();
        std::error_code error;
        std::filesystem::current_path(startFolder, error);
    }

    ViewerRig(const ViewerRig&) = delete;
    ViewerRig& operator=(const ViewerRig&) = delete;

    // Starts the application as `vorlinde ARGS`; true when it is up.
    bool Start(const std::vector<std::string>& arguments = {}, shell::AppOptions options = TestOptions())
    {
        app = std::make_unique<shell::CVorlindeApp>(options);
        QStringList line{"vorlinde"};
        for (const std::string& argument : arguments)
            line << QString::fromStdString(argument);
        const bool started = app->InitInstance(line);
        Pump();
        return started;
    }

    shell::CVorlindeApp& App() { return *app; }
    shell::CVorlindeDoc& Doc() { return *app->Document(); }
    CTourManager& Tour() { return app->Document()->Tour(); }
    shell::CMainFrame& Frame() { return *app->MainFrame(); }
    shell::CVorlindeView& View() { return *app->MainFrame()->View(); }
    // The started application's resource library.
    const shell::CResourceLibrary& Resources() const { return *app->Resources(); }
    // Resource string id of that library.
    std::string Text(unsigned id) const { return Resources().StringUtf8(id); }

    // Delivers what is queued: paints, resizes, deferred deletes.
    static void Pump()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    // n idle calls with the clock `ms` further each time, then the paints.
    void Frames(int n, std::uint32_t ms = kFrameMs)
    {
        for (int i = 0; i < n; ++i) {
            clock.Advance(ms);
            app->OnIdle(++idleCount);
        }
        Pump();
    }

    // Frames until the frame loop stops by itself; the frames it took, or -1
    // when it still ran after `limit` frames.
    int FramesUntilRest(int limit = 2000)
    {
        for (int i = 0; i < limit; ++i) {
            if (!app->IsAnimating()) {
                Pump();
                return i;
            }
            clock.Advance(kFrameMs);
            app->OnIdle(++idleCount);
        }
        Pump();
        return -1;
    }

    // Writes a panorama picture into the scratch folder; its full path.
    std::string Picture(const std::string& name, uint32_t width = 720, uint32_t height = 180, int hue = 0)
    {
        return folder.Write(name, PanoramaJpeg(width, height, hue));
    }

    // Writes a world file (and the pictures its scenes name) into the scratch folder.
    std::string World(const std::string& name, const TourDescription& tour)
    {
        // Picture names are relative to the world's own folder.
        const std::filesystem::path path = folder / name;
        const std::filesystem::path relative = std::filesystem::path(name).parent_path();
        std::filesystem::create_directories(path.parent_path());
        for (const SceneDescription& scene : tour.scenes)
            if (!std::filesystem::exists(path.parent_path() / scene.picture))
                Picture((relative / scene.picture).string(), 720, 180, int(scene.name.size()) * 40);
        SaveWorld(path.string(), tour);
        return path.string();
    }

    // A world of two scenes, Hall and Garden, with a jump to the garden in
    // sight when the hall opens.
    std::string JumpWorld();

    // A view pixel that lies on a hotspot of the current scene; (-1, -1) when none does.
    QPoint FindHotspot()
    {
        Frames(1);
        CSceneNode* scene = Tour().CurrentScene();
        const int width = View().width(), height = View().height();
        for (int y = 2; scene && y < height - 24; y += 2)
            for (int x = 2; x < width - 2; x += 2)
                if (scene->HotspotAt(x, y))
                    return QPoint(x, y);
        return QPoint(-1, -1);
    }

    // Texts of the messages shown so far.
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> texts;
        for (const auto& call : boxes.calls)
            texts.push_back(call.text);
        return texts;
    }

    FakeClock clock{1000};
    ScopedClock useClock;
    platform::CMemorySettings settings;
    ScopedSettings useSettings;
    vorlinde::test::ScriptedMessageBox boxes;
    vorlinde::test::TempFolder folder;
    std::unique_ptr<shell::CVorlindeApp> app;

private:
    std::filesystem::path startFolder;
    int idleCount = 0;
};

// Runs `act` on the modal dialog the next command opens (which `act` closes).
// With `opened`, records whether one opened; without, a missing dialog fails.
inline void OnNextDialog(std::function<void(QWidget& dialog)> act, bool* opened = nullptr)
{
    QTimer::singleShot(0, [act, opened] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (opened)
            *opened = dialog != nullptr;
        else if (!dialog)
            ADD_FAILURE() << "no dialog opened";
        if (dialog)
            act(*dialog);
    });
}

// Clicks button id of a dialog.
inline void Press(QWidget& dialog, unsigned id)
{
    auto* button = shell::CResourceLibrary::FindControl<QAbstractButton>(&dialog, id);
    ASSERT_NE(button, nullptr) << id;
    button->click();
}

// A scene of a world description.
inline SceneDescription SceneOf(const std::string& name, const std::string& picture, const std::string& story = "")
{
    SceneDescription scene;
    scene.projection = 0;
    scene.name = name;
    scene.caption = name + " caption";
    scene.picture = picture;
    scene.panRange = 360;
    scene.initialPan = 180;
    scene.initialTilt = 0;
    scene.initialFov = 90;
    scene.storyText = story;
    return scene;
}

// A jump hotspot to the scene keyed target, in sight when the scene opens
// (a scene first shows pan 0).
inline HotspotDescription JumpTo(const std::string& target, double pan = 10, double tilt = 0)
{
    HotspotDescription jump;
    jump.kind = HotspotDescription::Kind::Jump;
    jump.name = "to " + target;
    jump.hint = "Go to " + target;
    jump.target = target;
    jump.pan = pan;
    jump.tilt = tilt;
    jump.approachPan = pan;
    jump.approachTilt = tilt;
    jump.approachFov = 60;
    jump.destinationPan = 90;
    jump.destinationTilt = 0;
    jump.destinationFov = 90;
    return jump;
}

inline std::string ViewerRig::JumpWorld()
{
    TourDescription tour;
    tour.scenes = {SceneOf("Hall", "hall.jpg"), SceneOf("Garden", "garden.jpg")};
    tour.scenes[0].hotspots = {JumpTo("garden.jpg")};
    return World("jump.vtw", tour);
}

} // namespace vorlinde::test
