// FramePresent: the viewer's own paint of an already rendered 1920 x 1080
// frame into its window on Qt's offscreen platform: Qt's paint dispatch, the
// surface wrapped without a copy and drawn into the window's backing store,
// and the status panes. Compare with FrameCopy (one plain copy of the frame).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <jpeglib.h>

#include <QApplication>

#include "platform/ScreenDepth.h"
#include "platform/Settings.h"
#include "shell/MainFrame.h"
#include "shell/VorlindeApp.h"
#include "shell/VorlindeDoc.h"
#include "shell/VorlindeView.h"
#include "BenchApplication.h"

namespace {

using namespace vorlinde;

using bench::Application;

// A panorama picture with detail in every column.
bool WritePanorama(const std::string& path, int width, int height)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    jpeg_compress_struct cinfo;
    jpeg_error_mgr error;
    // The error manager has to be in place before jpeg_create_compress, which may already report
    // through it. The standard one ends the process on a fatal error, so false is returned only
    // when the file cannot be opened.
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = 3;
    // Has to be set before jpeg_set_defaults, which chooses its settings from the input colour
    // space.
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> row(size_t(width) * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Each channel wraps at 256 on its own period. At x = 100, y = 10 the pixel is red 300
            // & 255 = 44, green 20 + 12 = 32, blue 110.
            row[size_t(x) * 3 + 0] = JSAMPLE((x * 3) & 0xff);
            row[size_t(x) * 3 + 1] = JSAMPLE((y * 2 + x / 8) & 0xff);
            row[size_t(x) * 3 + 2] = JSAMPLE((x + y) & 0xff);
        }
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    // Writes the remaining data and the end marker, so it must come before the file is closed.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::fclose(file);
    return true;
}

void FramePresent(benchmark::State& state, int width, int height, int depth)
{
#ifndef VORLINDE_RES_FILE
    state.SkipWithError("built without the resource library");
    return;
#else
    // Qt needs its application object before any widget is made.
    Application();
    platform::CMemorySettings settings;  // the user's own settings stay untouched
    platform::ISettings* previousSettings = platform::SetSettings(&settings);
    settings.SetInt("Settings", "AutoSpinFlag", 0);
    platform::SetScreenBitsPerPixel(depth);
    // The ending of the name is part of the input, since the viewer takes the projection from a
    // picture's file name.
    const std::filesystem::path picture = std::filesystem::temp_directory_path() / "vorlinde-present_vtc_360.jpg";
    if (!WritePanorama(picture.string(), 4096, 1024)) {
        state.SkipWithError("cannot write the picture");
        return;
    }

    shell::AppOptions options;
    options.showAbout = false;
    options.driveIdle = false;
    options.resourceLibrary = VORLINDE_RES_FILE;
    {
        // The inner block destroys the viewer before the settings and screen depth it ran with are
        // put back below.
        shell::CVorlindeApp app(options);
        if (!app.InitInstance({"vorlinde", QString::fromStdString(picture.string())})) {
            state.SkipWithError("the viewer did not start");
        } else {
            shell::CMainFrame& frame = *app.MainFrame();
            shell::CVorlindeView& view = *frame.View();
            // The bars take their room first; the second round fits the view exactly.
            for (int attempt = 0; attempt < 2; ++attempt) {
                // Grows the frame by what the view lacks. With a frame 1000 wide around a view of
                // 980, asking for 1920 gives 1940, which keeps the 20 pixels around the view.
                frame.resize(frame.width() - view.width() + width, frame.height() - view.height() + height);
                for (int i = 0; i < 5; ++i)
                    QCoreApplication::processEvents();
            }
            // The reported name promises an exact size, so any other size is an error and not a
            // slightly different result.
            if (view.width() != width || view.height() != height) {
                state.SkipWithError("the view did not take the size");
            } else {
                // The frame is rendered once here and rendering on paint is then switched off, so
                // the loop times presentation alone.
                app.Document()->Tour().RenderFrame();
                view.SetRendersOnPaint(false);
                for (auto _ : state) {
                    // repaint paints before it returns, whereas update would only queue a paint
                    // for the event loop.
                    view.repaint();
                    benchmark::ClobberMemory();
                }
                // Uses the surface's own stride, so the bytes are those of one whole frame, as in
                // FrameCopy.
                state.SetBytesProcessed(int64_t(state.iterations()) * app.Document()->Tour().Surface().Stride() *
                                        height);
            }
        }
    }
    // The picture goes only after the viewer that opened it has been destroyed.
    std::filesystem::remove(picture);
    platform::SetScreenBitsPerPixel(0);
    platform::SetSettings(previousSettings);
#endif
}

// Name replaces the reported name that the macro would join from the function and the case label.
BENCHMARK_CAPTURE(FramePresent, 1920x1080/bpp32, 1920, 1080, 32)
    ->Name("FramePresent/1920x1080/bpp32")
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

} // namespace
