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

#include "imaging/MemoryImage.h"
#include "imaging/ScenePicture.h"
#include "render/SphereRenderer.h"

namespace {

constexpr uint32_t kWidth = 8000;
constexpr uint32_t kHeight = 2000;

// A panorama-like texture: smooth gradients, stripes and fine noise, so the
// file has the entropy of a photograph rather than of a flat colour.
void TextureRow(uint32_t y, uint32_t width, std::vector<uint8_t>& row)
{
    uint32_t seed = y * 2654435761u;
    for (uint32_t x = 0; x < width; ++x) {
        seed = seed * 1664525u + 1013904223u;
        const int noise = static_cast<int>(seed >> 27) - 16;
        const double wave = std::sin(x * 0.013) * std::cos(y * 0.021) * 60.0;
        const int base = static_cast<int>(100 + wave + ((x / 40 + y / 25) % 2) * 30);
        for (int c = 0; c < 3; ++c) {
            const int v = base + noise + c * 25 - static_cast<int>(y / 20);
            row[3 * x + c] = static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
        }
    }
}

// Written once per run at quality 90, removed at exit.
class SyntheticJpeg {
public:
    SyntheticJpeg(uint32_t width, uint32_t height)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "vorlinde-bench-XXXXXX.jpg").string();
        const int fd = mkstemps(pattern.data(), 4);
        if (fd < 0)
            return;
        std::FILE* file = fdopen(fd, "wb");
        jpeg_compress_struct cinfo;
        jpeg_error_mgr err;
        cinfo.err = jpeg_std_error(&err);
        jpeg_create_compress(&cinfo);
        jpeg_stdio_dest(&cinfo, file);
        cinfo.image_width = width;
        cinfo.image_height = height;
        cinfo.input_components = 3;
        cinfo.in_color_space = JCS_RGB;
        jpeg_set_defaults(&cinfo);
        jpeg_set_quality(&cinfo, 90, TRUE);
        jpeg_start_compress(&cinfo, TRUE);
        std::vector<uint8_t> row(size_t{width} * 3);
        while (cinfo.next_scanline < height) {
            TextureRow(cinfo.next_scanline, width, row);
            JSAMPROW p = row.data();
            jpeg_write_scanlines(&cinfo, &p, 1);
        }
        jpeg_finish_compress(&cinfo);
        jpeg_destroy_compress(&cinfo);
        std::fclose(file);
        path_ = pattern;
    }
    ~SyntheticJpeg()
    {
        if (!path_.empty())
            std::remove(path_.c_str());
    }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

const std::string& JpegPath()
{
    static SyntheticJpeg jpeg(kWidth, kHeight);
    return jpeg.Path();
}

// A large sphere picture for the time to a first frame.
constexpr uint32_t kLargeWidth = 16000;
constexpr uint32_t kLargeHeight = 4000;

const std::string& LargeJpegPath()
{
    static SyntheticJpeg jpeg(kLargeWidth, kLargeHeight);
    return jpeg.Path();
}

// The baseline: the library's own decode at its defaults, one scratch row.
void JpegDecodeOnly(benchmark::State& state, const std::string& (*file)(), int64_t pixels)
{
    const std::string& path = file();
    if (path.empty()) {
        state.SkipWithError("cannot write the test picture");
        return;
    }
    for (auto _ : state) {
        std::FILE* file = std::fopen(path.c_str(), "rb");
        jpeg_decompress_struct cinfo;
        jpeg_error_mgr err;
        cinfo.err = jpeg_std_error(&err);
        jpeg_create_decompress(&cinfo);
        jpeg_stdio_src(&cinfo, file);
        jpeg_read_header(&cinfo, TRUE);
        jpeg_start_decompress(&cinfo);
        JSAMPARRAY row = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                                    cinfo.output_width * cinfo.output_components, 1);
        while (cinfo.output_scanline < cinfo.output_height)
            jpeg_read_scanlines(&cinfo, row, 1);
        benchmark::DoNotOptimize(row[0][0]);
        jpeg_finish_decompress(&cinfo);
        jpeg_destroy_decompress(&cinfo);
        std::fclose(file);
    }
    state.SetItemsProcessed(state.iterations() * pixels);
}
BENCHMARK_CAPTURE(JpegDecodeOnly, picture, JpegPath, int64_t{kWidth} * kHeight)
    ->Name("JpegDecodeOnly/8000x2000")
    ->Unit(benchmark::kMillisecond);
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

class CFrameOfPreview : public vorlinde::IPicturePreview {
public:
    explicit CFrameOfPreview(std::chrono::steady_clock::time_point began) : start(began) {}
    void ShowPreview(const vorlinde::CMemoryImage& preview, const vorlinde::PictureSetup&) override
    {
        Draw(preview);
        drawn = std::chrono::steady_clock::now() - start;
    }
    static void Draw(const vorlinde::CMemoryImage& picture)
    {
        static std::vector<uint8_t> frame(size_t{1920} * 1080 * 4);
        vorlinde::CSphereRenderer renderer;
        renderer.Attach(&picture, 360, 32);
        renderer.SetOutputSize(1920, 1080);
        renderer.Draw(frame.data(), 1920 * 4, 0, 0, 90);
        benchmark::DoNotOptimize(frame.data());
    }
    std::chrono::steady_clock::time_point start;
    std::chrono::steady_clock::duration drawn{};
};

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
        if (which == FirstFrameOf::kPreview && preview.drawn.count() == 0) {
            state.SkipWithError("no preview was shown");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(which == FirstFrameOf::kPreview ? preview.drawn : full)
                                   .count());
    }
}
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
