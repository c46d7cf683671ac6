// OpenOnScreen: the viewer opens the large benchmark picture (the very file
// JpegDecodeOnly/16000x4000 decodes) into its 1920 x 1080 view on Qt's
// offscreen platform. Timed from the open to the end of the view's first
// paint of a scene frame (the preview's, while the full picture still
// decodes), and to the end of the first paint of the full picture; the last,
// also with the preview turned off. Ratios against JpegDecodeOnly/16000x4000
// from the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>

#include <QApplication>
#include <QEvent>

#include "platform/ScreenDepth.h"
#include "platform/Settings.h"
#include "scene/SceneNode.h"
#include "shell/MainFrame.h"
#include "shell/VorlindeApp.h"
#include "shell/VorlindeDoc.h"
#include "shell/VorlindeView.h"
#include "BenchApplication.h"
#include "SyntheticJpeg.h"

namespace {

using namespace vorlinde;
using Clock = std::chrono::steady_clock;

using bench::Application;

// The end of the view's first paint of a scene frame after `start`.
class FirstPaint : public QObject {
public:
    FirstPaint(QWidget& view, shell::CVorlindeDoc& doc) : view(view), doc(doc) { view.installEventFilter(this); }
    ~FirstPaint() override { view.removeEventFilter(this); }
    void Restart()
    {
        start = Clock::now();
        painted = false;
    }
    bool painted = false;
    Clock::time_point start;
    Clock::duration after{};

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != &view || event->type() != QEvent::Paint || painted || inside || !doc.HasScene())
            return false;
        // Only a frame: the preview's, or the full picture's once it is loaded.
        const CSceneNode* scene = doc.Tour().CurrentScene();
        if (!scene->IsLoaded() && doc.Preview().FramesShown() == shownBefore)
            return false;
        inside = true;
        static_cast<QObject&>(view).event(event);
        inside = false;
        painted = true;
        after = Clock::now() - start;
        return true;
    }

public:
    int shownBefore = 0;

private:
    QWidget& view;
    shell::CVorlindeDoc& doc;
    bool inside = false;
};

enum class Measure { kFirstFrame, kFullFrame, kFullFrameAlone };

void OpenOnScreen(benchmark::State& state, Measure measure, const char* marker)
{
#ifndef VORLINDE_RES_FILE
    state.SkipWithError("built without the resource library");
    return;
#else
    Application();
    const std::string& file = bench::LargeJpegPath();
    if (file.empty()) {
        state.SkipWithError("cannot write the test picture");
        return;
    }
    // The projection comes from the name: a link with the marker to the same file.
    std::filesystem::path path = file;
    if (*marker) {
        path = std::filesystem::path(file).replace_extension().string() + marker + ".jpg";
        std::error_code error;
        std::filesystem::remove(path, error);
        std::filesystem::create_symlink(file, path, error);
    }
    platform::CMemorySettings settings;
    platform::ISettings* previousSettings = platform::SetSettings(&settings);
    settings.SetInt("Settings", "AutoSpinFlag", 0);
    platform::SetScreenBitsPerPixel(32);
    shell::AppOptions options;
    options.showAbout = false;
    options.driveIdle = false;
    options.resourceLibrary = VORLINDE_RES_FILE;
    {
        shell::CVorlindeApp app(options);
        if (!app.InitInstance({"vorlinde"})) {
            state.SkipWithError("the viewer did not start");
        } else {
            shell::CMainFrame& frame = *app.MainFrame();
            shell::CVorlindeView& view = *frame.View();
            for (int attempt = 0; attempt < 2; ++attempt) {
                frame.resize(frame.width() - view.width() + 1920, frame.height() - view.height() + 1080);
                for (int i = 0; i < 5; ++i)
                    QCoreApplication::processEvents();
            }
            shell::CVorlindeDoc& doc = *app.Document();
            if (measure == Measure::kFullFrameAlone)
                doc.Tour().SetPicturePreview(nullptr);
            FirstPaint paint(view, doc);
            for (auto _ : state) {
                paint.shownBefore = doc.Preview().FramesShown();
                paint.Restart();
                if (!app.OpenDocumentFile(path.string())) {
                    state.SkipWithError("the picture did not open");
                    break;
                }
                const Clock::duration first = paint.after;
                const bool early = paint.painted;
                if (measure == Measure::kFirstFrame && !early) {
                    state.SkipWithError("no frame was painted during the load");
                    break;
                }
                // The full picture's first frame, as the frame loop's first step paints it.
                paint.painted = false;
                view.repaint();
                const Clock::duration full = paint.after;
                state.SetIterationTime(
                    std::chrono::duration<double>(measure == Measure::kFirstFrame ? first : full).count());
            }
        }
    }
    if (*marker)
        std::filesystem::remove(path);
    platform::SetScreenBitsPerPixel(0);
    platform::SetSettings(previousSettings);
#endif
}

BENCHMARK_CAPTURE(OpenOnScreen, first, Measure::kFirstFrame, "")
    ->Name("OpenOnScreen/16000x4000/first-frame")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK_CAPTURE(OpenOnScreen, full, Measure::kFullFrame, "")
    ->Name("OpenOnScreen/16000x4000/full-frame")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK_CAPTURE(OpenOnScreen, alone, Measure::kFullFrameAlone, "")
    ->Name("OpenOnScreen/16000x4000/full-frame/without-preview")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK_CAPTURE(OpenOnScreen, sphereFirst, Measure::kFirstFrame, "_vts_360")
    ->Name("OpenOnScreen/16000x4000/sphere/first-frame")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK_CAPTURE(OpenOnScreen, sphereFull, Measure::kFullFrame, "_vts_360")
    ->Name("OpenOnScreen/16000x4000/sphere/full-frame")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK_CAPTURE(OpenOnScreen, sphereAlone, Measure::kFullFrameAlone, "_vts_360")
    ->Name("OpenOnScreen/16000x4000/sphere/full-frame/without-preview")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

} // namespace
