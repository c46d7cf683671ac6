// JPEG loading against the bare library decode of the same file.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include <benchmark/benchmark.h>
#include <jpeglib.h>

#include "SyntheticJpeg.h"
#include "imaging/MemoryImage.h"
#include "imaging/ScenePicture.h"
#include "render/SphereRenderer.h"

namespace {

constexpr uint32_t kWidth = 8000;
constexpr uint32_t kHeight = 2000;

using vorlinde::bench::SyntheticJpeg;

// The picture is written on the first call and not at start-up, so a run that selects none of its
// benchmarks does not pay for it. The static object keeps the returned reference valid; callers
// take an empty path as failure.
const std::string& JpegPath()
{
    static SyntheticJpeg jpeg(kWidth, kHeight);
    return jpeg.Path();
}

// A large sphere picture for the time to a first frame.
constexpr uint32_t kLargeWidth = 16000;
constexpr uint32_t kLargeHeight = 4000;

// Created on first use like JpegPath, with 64 million pixels against 16 million there.
const std::string& LargeJpegPath()
{
    static SyntheticJpeg jpeg(kLargeWidth, kLargeHeight);
    return jpeg.Path();
}

// The baseline: the library's own decode at its defaults, one scratch row.
void JpegDecodeOnly(benchmark::State& state, const std::string& (*file)(), int64_t pixels)
{
    // The path comes through a function pointer, so the file is made when the benchmark runs, not
    // when it is registered, and before timing begins.
    const std::string& path = file();
    if (path.empty()) {
        state.SkipWithError("cannot write the test picture");
        return;
    }
    for (auto _ : state) {
        std::FILE* file = std::fopen(path.c_str(), "rb");
        jpeg_decompress_struct cinfo;
        jpeg_error_mgr err;
        // Must precede jpeg_create_decompress, which may already report errors through it.
        cinfo.err = jpeg_std_error(&err);
        jpeg_create_decompress(&cinfo);
        jpeg_stdio_src(&cinfo, file);
        jpeg_read_header(&cinfo, TRUE);
        jpeg_start_decompress(&cinfo);
        // The row is sized from the output fields, which are final once decompression has started.
        // It lives in the image pool, so the library frees it.
        JSAMPARRAY row = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                                    cinfo.output_width * cinfo.output_components, 1);
        // One row is overwritten again and again. The loop follows the library's own line counter,
        // so it does not depend on how many lines a call delivers.
        while (cinfo.output_scanline < cinfo.output_height)
            jpeg_read_scanlines(&cinfo, row, 1);
        // Has to come before jpeg_finish_decompress, which releases the image pool and this row
        // with it.
        benchmark::DoNotOptimize(row[0][0]);
        jpeg_finish_decompress(&cinfo);
        jpeg_destroy_decompress(&cinfo);
        std::fclose(file);
    }
    // Items are pixels, so the rate reads as pixels per second and compares with the loading
    // benchmarks below.
    state.SetItemsProcessed(state.iterations() * pixels);
}
BENCHMARK_CAPTURE(JpegDecodeOnly, picture, JpegPath, int64_t{kWidth} * kHeight)
    ->Name("JpegDecodeOnly/8000x2000")
    ->Unit(benchmark::kMillisecond);
// Measured in wall time because the FirstFrame cases it is set against report wall time too. The
// width is widened first, so the product is formed in 64 bits.
BENCHMARK_CAPTURE(JpegDecodeOnly, large, LargeJpegPath, int64_t{kLargeWidth} * kLargeHeight)
    ->Name("JpegDecodeOnly/16000x4000")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// What the viewer does: LoadFile into a fresh image.
void JpegLoad(benchmark::State& state)
{
    const std::string& path = JpegPath();
    if (path.empty()) {
        state.SkipWithError("cannot write the test picture");
        return;
    }
    for (auto _ : state) {
        // A new image each time, so every iteration pays for allocating and freeing the pixels.
        vorlinde::CMemoryImage image;
        if (image.LoadFile(path.c_str(), nullptr) != vorlinde::kImageOk) {
            state.SkipWithError("LoadFile failed");
            break;
        }
        benchmark::DoNotOptimize(image.Pixels()[0]);
    }
    state.SetItemsProcessed(state.iterations() * int64_t{kWidth} * kHeight);
}
BENCHMARK(JpegLoad)->Name("JpegLoad/8000x2000")->Unit(benchmark::kMillisecond);

// A cylinder scene's picture made ready as the viewer does it: load, band
// trim, conversion to the screen depth, column-major turn, pan range.
void PictureReady(benchmark::State& state)
{
    const std::string& path = JpegPath();
    if (path.empty()) {
        state.SkipWithError("cannot write the test picture");
        return;
    }
    for (auto _ : state) {
        vorlinde::CMemoryImage image;
        vorlinde::PictureSetup setup;
        // The depth the picture is converted to, which makes that conversion part of the measured
        // time.
        setup.screenDepth = 32;
        if (vorlinde::ReadPreparedPicture(image, path, setup, nullptr) != vorlinde::kImageOk) {
            state.SkipWithError("ReadPreparedPicture failed");
            break;
        }
        benchmark::DoNotOptimize(image.Pixels()[0]);
    }
    state.SetItemsProcessed(state.iterations() * int64_t{kWidth} * kHeight);
}
BENCHMARK(PictureReady)->Name("PictureReady/8000x2000/bpp32")->Unit(benchmark::kMillisecond);

// Opening a large sphere picture until a 1920 x 1080 frame of it is drawn:
// from the preview (1/8 scale, while the full decode goes on), from the full
// picture with the preview beside it, and from the full picture alone.
enum class FirstFrameOf { kPreview, kFull, kFullAlone };

// Receives the preview while ReadPreparedPicture is still at work, draws a frame of it and notes
// the time since the load began. The same Draw serves the full picture, so both cases pay for
// equal drawing work.
class CFrameOfPreview : public vorlinde::IPicturePreview {
public:
    explicit CFrameOfPreview(std::chrono::steady_clock::time_point began) : start(began) {}
    void ShowPreview(const vorlinde::CMemoryImage& preview, const vorlinde::PictureSetup&) override
    {
        Draw(preview);
        // Read after the draw, so the time includes the finished frame. A further preview would
        // replace it.
        drawn = std::chrono::steady_clock::now() - start;
    }
    static void Draw(const vorlinde::CMemoryImage& picture)
    {
        // Shared by every call and allocated once, 8,294,400 bytes, so only the first draw pays
        // for it.
        static std::vector<uint8_t> frame(size_t{1920} * 1080 * 4);
        // Built anew per call, so attaching and sizing count towards the first frame.
        vorlinde::CSphereRenderer renderer;
        renderer.Attach(&picture, 360, 32);
        renderer.SetOutputSize(1920, 1080);
        renderer.Draw(frame.data(), 1920 * 4, 0, 0, 90);
        benchmark::DoNotOptimize(frame.data());
    }
    std::chrono::steady_clock::time_point start;
    // Zero means that no preview has arrived, which FirstFrame checks for.
    std::chrono::steady_clock::duration drawn{};
};

// Each case loads the whole picture and draws it; they differ in whether a preview is asked for
// and which moment is reported.
void FirstFrame(benchmark::State& state, FirstFrameOf which)
{
    const std::string& path = LargeJpegPath();
    if (path.empty()) {
        state.SkipWithError("cannot write the test picture");
        return;
    }
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        CFrameOfPreview preview(start);
        vorlinde::PreviewRequest request;
        // Without a sink the request keeps its defaults, which is the case measured without a
        // preview.
        if (which != FirstFrameOf::kFullAlone)
            request.sink = &preview;
        vorlinde::CMemoryImage image;
        vorlinde::PictureSetup setup;
        setup.screenDepth = 32;
        setup.projection = 3;
        if (vorlinde::ReadPreparedPicture(image, path, setup, nullptr, request) != vorlinde::kImageOk) {
            state.SkipWithError("ReadPreparedPicture failed");
            break;
        }
        CFrameOfPreview::Draw(image);
        const auto full = std::chrono::steady_clock::now() - start;
        // Without this check a missing preview would be reported as a time of zero.
        if (which == FirstFrameOf::kPreview && preview.drawn.count() == 0) {
            state.SkipWithError("no preview was shown");
            break;
        }
        // The preview case still waits for the full load but reports only the earlier moment: with
        // a preview drawn at 40 ms and the full frame at 300 ms, the result is 40.
        state.SetIterationTime(std::chrono::duration<double>(which == FirstFrameOf::kPreview ? preview.drawn : full)
                                   .count());
    }
}
// Manual time makes the library use the value from SetIterationTime instead of the length of the
// iteration.
BENCHMARK_CAPTURE(FirstFrame, preview, FirstFrameOf::kPreview)
    ->Name("FirstFrame/16000x4000/preview")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK_CAPTURE(FirstFrame, full, FirstFrameOf::kFull)
    ->Name("FirstFrame/16000x4000/full")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK_CAPTURE(FirstFrame, alone, FirstFrameOf::kFullAlone)
    ->Name("FirstFrame/16000x4000/full/without-preview")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

} // namespace
