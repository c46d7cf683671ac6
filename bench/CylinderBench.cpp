// Cylinder renderer against a plain copy of one output frame, so results of one
// run compare as ratios. Source: a synthetic 8000 x 2000 panorama with fine
// detail, column-major at the benchmark's depth (8-bit pixels hold its green);
// view pan 100, tilt 5, fov 90.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "imaging/FrameBuffer.h"
#include "render/CylinderRenderer.h"

namespace {

using vorlinde::CCylinderRenderer;

constexpr int kColumns = 8000;
constexpr int kPixelsPerColumn = 2000;

// B, G, R of a deterministic pattern: smooth gradients, a checker of 16 pixels
// and a hash grain, so neighbours differ as in a photograph.
void PatternColour(int column, int row, uint8_t bgr[3])
{
    // The arithmetic is unsigned, so the products wrap modulo 2^32 and the same column and row
    // give the same grain in every run.
    uint32_t h = static_cast<uint32_t>(column) * 2654435761u ^ static_cast<uint32_t>(row) * 2246822519u;
    h ^= h >> 15;
    h *= 2246822519u;
    h ^= h >> 13;
    // Bit 4 flips every 16 pixels, and the XOR of both bits makes the squares: column 16, row 0
    // gives 48, while column 16, row 16 gives 0.
    const int checker = ((column >> 4) ^ (row >> 4)) & 1 ? 48 : 0;
    // The sum may pass 255 and then wraps: column 7999 gives 254, and with 48 and a grain of 31
    // that is 333, stored as 77. Each channel takes different bits of h, so their grains differ.
    bgr[0] = static_cast<uint8_t>((column * 255 / kColumns + checker + (h & 31)) & 255);
    bgr[1] = static_cast<uint8_t>((row * 255 / kPixelsPerColumn + checker + ((h >> 5) & 31)) & 255);
    bgr[2] = static_cast<uint8_t>(((column + row) & 255) ^ ((h >> 10) & 63));
}

// Column-major: source row c is panorama column c, bottom first.
const std::vector<uint8_t>& Source(int depth)
{
    // Each depth is built once, on its first request, and kept until exit. References into a
    // std::map stay valid when other depths are added, so callers may hold the result.
    static std::map<int, std::vector<uint8_t>> cache;
    std::vector<uint8_t>& pixels = cache[depth];
    if (!pixels.empty())
        return pixels;
    const int bytes = depth / 8;
    pixels.resize(static_cast<size_t>(kColumns) * kPixelsPerColumn * bytes);
    for (int c = 0; c < kColumns; ++c) {
        for (int p = 0; p < kPixelsPerColumn; ++p) {
            uint8_t bgr[3];
            // Pixel p = 0 takes row 1999, the bottom of the panorama, and p = 1999 takes row 0.
            PatternColour(c, kPixelsPerColumn - 1 - p, bgr);
            uint8_t* out = &pixels[(static_cast<size_t>(c) * kPixelsPerColumn + p) * bytes];
            if (bytes == 1) {
                out[0] = bgr[1];
            } else if (bytes == 2) {
                // Five bits per channel: blue in bits 0-4, green in 5-9, red in 10-14, with bit 15
                // left clear. White becomes 0x7FFF.
                const uint16_t v = static_cast<uint16_t>((bgr[0] >> 3) | (bgr[1] >> 3) << 5 | (bgr[2] >> 3) << 10);
                std::memcpy(out, &v, 2);
            } else {
                out[0] = bgr[0];
                out[1] = bgr[1];
                out[2] = bgr[2];
                if (bytes == 4)
                    out[3] = 255;
            }
        }
    }
    return pixels;
}

int FrameStride(int width, int depth)
{
    // Rounds the row up to a multiple of 4 bytes: 5 pixels at 24 bits are 15 bytes and take 16.
    return (width * (depth / 8) + 3) & ~3;
}

void FrameCopy(benchmark::State& state, int width, int height, int depth)
{
    const size_t bytes = static_cast<size_t>(FrameStride(width, depth)) * height;
    // Aligned as the viewer's frames are, both of them.
    vorlinde::FrameBuffer from = vorlinde::AllocateFrameBuffer(bytes), to = vorlinde::AllocateFrameBuffer(bytes);
    // Writing the source here brings its pages in before the timing starts.
    std::memset(from.get(), 1, bytes);
    for (auto _ : state) {
        std::memcpy(to.get(), from.get(), bytes);
        // Nothing reads the copy, so without these two calls the compiler could drop it.
        benchmark::DoNotOptimize(to.get());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

void CylinderDraw(benchmark::State& state, int width, int height, int depth, bool bilinear, bool tiled,
                  int threads)
{
    const std::vector<uint8_t>& source = Source(depth);
    const int stride = FrameStride(width, depth);
    // The viewer's frames start on a cache line (its screen surface).
    vorlinde::FrameBuffer frame = vorlinde::AllocateFrameBuffer(static_cast<size_t>(stride) * height);

    CCylinderRenderer renderer;
    // One source row is one panorama column, so the width passed is 2000 and the height 8000. Rows
    // are packed, 6000 bytes at 24 bits. The renderer gets a pointer into the cached vector, which
    // outlives it.
    if (renderer.Attach(source.data(), kPixelsPerColumn, kColumns, kPixelsPerColumn * (depth / 8), width, height,
                        depth, 360) != 0) {
        state.SkipWithError("Attach refused");
        return;
    }
    renderer.SetParameter(CCylinderRenderer::kParamMethod,
                          tiled ? CCylinderRenderer::kMethodTiled : CCylinderRenderer::kMethodDirect);
    renderer.SetParameter(CCylinderRenderer::kParamBilinear, bilinear ? 1 : 0);
    // Set only for the nearest runs, as the opposite of the bilinear flag.
    renderer.SetParameter(CCylinderRenderer::kParamForcePlain, bilinear ? 0 : 1);
    renderer.SetParameter(CCylinderRenderer::kParamThreads, threads);
    for (auto _ : state) {
        if (renderer.Draw(frame.get(), stride, 100, 5, 90) != 0) {
            // The library allows leaving the loop early only after SkipWithError, so this call has
            // to come before the return.
            state.SkipWithError("Draw refused");
            return;
        }
        benchmark::DoNotOptimize(frame.get());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * stride * height);
}

int RegisterAll()
{
    // hardware_concurrency may return 0 when the count is unknown, and that becomes 1. On one core
    // the second thread count is left out, which would otherwise register the same names twice.
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    std::vector<int> threadCounts{1};
    if (cores > 1)
        threadCounts.push_back(cores);
    const int sizes[][2] = {{1280, 720}, {1920, 1080}};
    for (const auto& size : sizes) {
        const int w = size[0], h = size[1];
        const std::string dims = std::to_string(w) + "x" + std::to_string(h);
        for (int depth : {8, 16, 24, 32}) {
            const std::string bpp = "/bpp" + std::to_string(depth);
            // The lambda captures by value because the benchmarks run after these loop variables
            // are gone.
            benchmark::RegisterBenchmark(("FrameCopy/" + dims + bpp).c_str(),
                                         [=](benchmark::State& s) { FrameCopy(s, w, h, depth); })
                ->Unit(benchmark::kMicrosecond)
                ->UseRealTime();
            for (bool bilinear : {false, true}) {
                for (bool tiled : {false, true}) {
                    for (int threads : threadCounts) {
                        // Gives names such as CylinderDraw/1280x720/bpp24/bilinear/tiled/threads8,
                        // so a filter can pick out any one dimension.
                        const std::string name = "CylinderDraw/" + dims + bpp + (bilinear ? "/bilinear" : "/nearest") +
                                                 (tiled ? "/tiled" : "/direct") + "/threads" + std::to_string(threads);
                        benchmark::RegisterBenchmark(name.c_str(),
                                                     [=](benchmark::State& s) {
                                                         CylinderDraw(s, w, h, depth, bilinear, tiled, threads);
                                                     })
                            ->Unit(benchmark::kMicrosecond)
                            ->UseRealTime();
                    }
                }
            }
        }
    }
    return 0;
}

// Initialising this constant is what runs the registration; the value itself carries nothing.
const int registered = RegisterAll();

} // namespace
