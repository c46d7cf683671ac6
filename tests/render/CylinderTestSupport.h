#pragma once

// Small fixtures for the cylinder tests: synthetic column-major panoramas and
// views whose edge tables come from a real renderer.

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "render/CylinderLoops.h"
#include "render/CylinderRenderer.h"

namespace vorlinde::test {

// Deterministic bytes with no structure: any wrong neighbour or weight shows.
inline uint8_t NoiseByte(uint64_t i)
{
    uint64_t h = i * 0x9E3779B97F4A7C15ull;
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 32;
    return static_cast<uint8_t>(h);
}

// A column-major panorama: pixel(column, position) gives the bytes of each pixel.
struct Panorama {
    int columns = 0;
    int pixelsPerColumn = 0;
    int bytes = 0;
    std::vector<uint8_t> pixels;  // exactly columns * pixelsPerColumn * bytes

    const uint8_t* At(int column, int position) const
    {
        return &pixels[(static_cast<size_t>(column) * pixelsPerColumn + position) * bytes];
    }
};

inline Panorama MakePanorama(int columns, int pixelsPerColumn, int bytes,
                             const std::function<void(int column, int position, uint8_t* pixel)>& fill)
{
    Panorama p{columns, pixelsPerColumn, bytes, {}};
    p.pixels.resize(static_cast<size_t>(columns) * pixelsPerColumn * bytes);
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < pixelsPerColumn; ++r)
            fill(c, r, &p.pixels[(static_cast<size_t>(c) * pixelsPerColumn + r) * bytes]);
    return p;
}

inline Panorama NoisePanorama(int columns, int pixelsPerColumn, int bytes)
{
    return MakePanorama(columns, pixelsPerColumn, bytes, [&](int c, int r, uint8_t* px) {
        for (int b = 0; b < bytes; ++b)
            px[b] = NoiseByte((static_cast<uint64_t>(c) * pixelsPerColumn + r) * 4 + b);
    });
}

inline Panorama UniformPanorama(int columns, int pixelsPerColumn, int bytes, uint8_t value)
{
    return MakePanorama(columns, pixelsPerColumn, bytes,
                        [&](int, int, uint8_t* px) { std::memset(px, value, bytes); });
}

// 32-bit pixels that name their own column, for reading the walk back.
inline Panorama ColumnIdPanorama(int columns, int pixelsPerColumn)
{
    return MakePanorama(columns, pixelsPerColumn, 4, [](int c, int, uint8_t* px) {
        const uint32_t v = static_cast<uint32_t>(c);
        std::memcpy(px, &v, 4);
    });
}

// 32-bit pixels holding their own linear pixel number.
inline Panorama IndexPanorama(int columns, int pixelsPerColumn)
{
    return MakePanorama(columns, pixelsPerColumn, 4, [&](int c, int r, uint8_t* px) {
        const uint32_t v = static_cast<uint32_t>(static_cast<uint64_t>(c) * pixelsPerColumn + r);
        std::memcpy(px, &v, 4);
    });
}

struct ViewParams {
    int outWidth;
    int outHeight;
    double pan;
    double tilt;
    double fov;
    double panRange = 360;
    int rowOrder = 0;
};

// Edge tables and pan offset of a view, as the renderer computes them, plus an
// output buffer. Frame() describes them for the loops.
struct View {
    const Panorama* panorama = nullptr;
    ViewParams params{};
    std::vector<CCylinderRenderer::EdgeEntry> start, end;
    int64_t panOffset = 0;
    int stride = 0;

    CylinderLoopFrame Frame(uint8_t* buffer) const
    {
        CylinderLoopFrame f;
        f.source = panorama->pixels.data();
        f.lastColumn = panorama->columns - 1;
        f.lastRow = panorama->pixelsPerColumn - 1;
        f.outWidth = params.outWidth;
        f.outHeight = params.outHeight;
        f.startTable = start.data();
        f.endTable = end.data();
        f.panOffset = panOffset;
        f.buffer = buffer;
        f.stride = stride;
        return f;
    }

    std::vector<uint8_t> Buffer(uint8_t fill = 0xCD) const
    {
        return std::vector<uint8_t>(static_cast<size_t>(stride) * params.outHeight, fill);
    }
};

// Runs the renderer once (single-threaded) to obtain the view's tables.
inline bool MakeView(const Panorama& p, const ViewParams& params, View& view)
{
    CCylinderRenderer r;
    if (r.Attach(p.pixels.data(), p.pixelsPerColumn, p.columns, p.pixelsPerColumn * p.bytes, params.outWidth,
                 params.outHeight, p.bytes * 8, params.panRange) != 0)
        return false;
    r.SetParameter(CCylinderRenderer::kParamThreads, 1);
    r.SetParameter(CCylinderRenderer::kParamRowOrder, params.rowOrder);
    view.panorama = &p;
    view.params = params;
    view.stride = (params.outWidth * p.bytes + 3) & ~3;
    std::vector<uint8_t> scratch(static_cast<size_t>(view.stride) * params.outHeight);
    if (r.Draw(scratch.data(), view.stride, params.pan, params.tilt, params.fov) != 0)
        return false;
    view.start.assign(r.StartTable(), r.StartTable() + params.outWidth);
    view.end.assign(r.EndTable(), r.EndTable() + params.outWidth);
    view.panOffset = r.PanOffset();
    return true;
}

inline const CylinderLoop kAllLoops[] = {
    CylinderLoop::kDirect8,      CylinderLoop::kDirect16,      CylinderLoop::kDirect24,
    CylinderLoop::kDirect32,     CylinderLoop::kDirect32FormC, CylinderLoop::kTiled8,
    CylinderLoop::kTiled16,      CylinderLoop::kTiled16FormB,  CylinderLoop::kTiled24,
    CylinderLoop::kTiled24FormA, CylinderLoop::kTiled32,       CylinderLoop::kTiled32FormA,
    CylinderLoop::kTiled32FormC,
};

} // namespace vorlinde::test
