// Sphere view of a large equirectangular picture, single-threaded and with
// every core, at full-HD output.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "imaging/FrameBuffer.h"
#include "imaging/MemoryImage.h"
#include "platform/MemoryAdvice.h"
#include "render/SphereRenderer.h"

namespace {

using vorlinde::CMemoryImage;
using vorlinde::CSphereRenderer;

// At four bytes a pixel the source takes 128,000,000 bytes.
constexpr uint32_t kSourceWidth = 8000;
constexpr uint32_t kSourceHeight = 4000;
constexpr int kOutWidth = 1920;
constexpr int kOutHeight = 1080;

// A textured 32-bit picture, built once: a fine checker over smooth gradients
// so that neighbouring samples differ as in a photograph.
const CMemoryImage& Source()
{
    // Runs at the first call and keeps the picture for all later benchmarks, outside their timed
    // loops.
    static const std::unique_ptr<CMemoryImage> image = [] {
        auto picture = std::make_unique<CMemoryImage>();
        picture->width = kSourceWidth;
        picture->height = kSourceHeight;
        picture->depth = 32;
        // No padding between rows; the fill loop below relies on this, as its pointer runs on from
        // one row to the next.
        picture->stride = kSourceWidth * 4;
        // Allocated as the loaders allocate a picture, huge pages where offered.
        const size_t bytes = size_t{kSourceWidth} * kSourceHeight * 4;
        picture->pixels = vorlinde::AllocatePixels(bytes);
        // Given before the fill, so that the pages are first touched with the advice already in
        // effect.
        vorlinde::platform::AdviseLargeBuffer(picture->pixels.get(), bytes);
        uint8_t* p = picture->pixels.get();
        for (uint32_t y = 0; y < kSourceHeight; ++y) {
            for (uint32_t x = 0; x < kSourceWidth; ++x, p += 4) {
                const uint8_t checker = ((x >> 4) ^ (y >> 4)) & 1 ? 40 : 0;
                p[0] = static_cast<uint8_t>((x * 255 / kSourceWidth) ^ checker);
                // Can pass 255 and wraps: 254 + 40 = 294 is stored as 38. The XOR in the line
                // above cannot leave the byte range.
                p[1] = static_cast<uint8_t>((y * 255 / kSourceHeight) + checker);
                p[2] = static_cast<uint8_t>((x + y) * 7);
                p[3] = 255;
            }
        }
        return picture;
    }();
    return *image;
}

void SphereDraw(benchmark::State& state, int threads, bool bilinear, bool cropped)
{
    const CMemoryImage& source = Source();
    CSphereRenderer renderer;
    // Cropped: the picture as half the turn and the middle half of the height.
    renderer.Attach(&source, cropped ? 180 : 360, 32);
    if (cropped)
        renderer.SetCoverage(45, -45);
    renderer.SetOutputSize(kOutWidth, kOutHeight);
    renderer.SetParameter(CSphereRenderer::kParamThreads, threads);
    renderer.SetParameter(CSphereRenderer::kParamBilinear, bilinear ? 1 : 0);
    // The viewer's frames start on a cache line (its screen surface).
    vorlinde::FrameBuffer frame = vorlinde::AllocateFrameBuffer(size_t{kOutWidth} * kOutHeight * 4);
    double pan = 0;
    for (auto _ : state) {
        renderer.Draw(frame.get(), kOutWidth * 4, pan, cropped ? 0 : 25, 90);
        benchmark::DoNotOptimize(frame.get());
        benchmark::ClobberMemory();
        pan += 1.5;
        if (pan >= (cropped ? 180 : 360)) {
            pan -= cropped ? 180 : 360;
        }
    }
}

const bool registered = [] {
    std::vector<int> counts{1};
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    if (cores > 1) {
        counts.push_back(cores);
    }
    for (bool bilinear : {false, true}) {
        for (int n : counts) {
            const std::string name = std::string("SphereDraw/1920x1080/bpp32/") + (bilinear ? "bilinear/" : "") +
                                     "threads" + std::to_string(n);
            benchmark::RegisterBenchmark(name.c_str(), SphereDraw, n, bilinear, false)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
    }
    for (bool bilinear : {false, true}) {
        const std::string name = std::string("SphereDraw/1920x1080/bpp32/cropped/") + (bilinear ? "bilinear/" : "") +
                                 "threads1";
        benchmark::RegisterBenchmark(name.c_str(), SphereDraw, 1, bilinear, true)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    return true;
}();

} // namespace
