/*
 * ReferenceDraw asks DescribeMember for the traits of the requested loop, builds a RefSampler over
 * the frame, and turns each output column's start and end table entries into a fixed-point walk
 * down the rows, with 16 fractional bits. Each step passes its position to Sample, which copies
 * one source pixel or blends four and writes the result into the frame buffer. Source pixels lie
 * column after column, so x picks a column and y a pixel within it.
 */
#pragma once

// A deliberately plain model of the cylinder pixel loops for the tests: one
// pixel at a time, the seam phases as literal loops, the samplers written out
// from their formulas. The production loops must match it byte for byte.

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "render/CylinderLoops.h"

namespace vorlinde::test {

enum class RefSampling { kNearest, kFormA, kFormB, kFormC };

struct RefMember {
    bool tiled;
    int bytes;
    RefSampling sampling;
    bool strictEdge;  // nearest only when x > (N1 - 1) << 16
};

// The member table, in CylinderLoop order.
inline RefMember DescribeMember(CylinderLoop loop)
{
    switch (loop) {
    case CylinderLoop::kDirect8: return {false, 1, RefSampling::kNearest, false};
    case CylinderLoop::kDirect16: return {false, 2, RefSampling::kNearest, false};
    case CylinderLoop::kDirect24: return {false, 3, RefSampling::kNearest, false};
    case CylinderLoop::kDirect32: return {false, 4, RefSampling::kNearest, false};
    case CylinderLoop::kDirect32FormC: return {false, 4, RefSampling::kFormC, false};
    case CylinderLoop::kTiled8: return {true, 1, RefSampling::kNearest, false};
    case CylinderLoop::kTiled16: return {true, 2, RefSampling::kNearest, false};
    case CylinderLoop::kTiled16FormB: return {true, 2, RefSampling::kFormB, false};
    case CylinderLoop::kTiled24: return {true, 3, RefSampling::kNearest, false};
    case CylinderLoop::kTiled24FormA: return {true, 3, RefSampling::kFormA, true};
    case CylinderLoop::kTiled32: return {true, 4, RefSampling::kNearest, false};
    case CylinderLoop::kTiled32FormA: return {true, 4, RefSampling::kFormA, false};
    case CylinderLoop::kTiled32FormC: return {true, 4, RefSampling::kFormC, false};
    default: return {false, 0, RefSampling::kNearest, false};
    }
}

class RefSampler {
public:
    RefSampler(const CylinderLoopFrame& f, const RefMember& m) : frame(f), member(m) {}

    void Sample(int64_t x, int64_t y, uint8_t* out) const
    {
        // Blending reads column col + 1, so sampling falls back to nearest close to the last
        // column. With lastColumn 799 the edge is 798 << 16; exactly there a strict member still
        // blends, but with fx zero, so only the two rows mix.
        const int64_t edge = (frame.lastColumn - 1) << 16;
        const bool nearest = member.sampling == RefSampling::kNearest ||
                             (member.strictEdge ? x > edge : x >= edge);
        const int64_t col = x >> 16, row = y >> 16;
        if (nearest) {
            std::memcpy(out, Pixel(col, row), member.bytes);
            return;
        }
        const uint8_t* a = Pixel(col, row);
        const uint8_t* b = Pixel(col, row + 1);
        const uint8_t* c = Pixel(col + 1, row);
        const uint8_t* d = Pixel(col + 1, row + 1);
        const int64_t fx = x & 0xFFFF, fy = y & 0xFFFF;
        if (member.sampling == RefSampling::kFormA) {
            for (int ch = 0; ch < 3; ++ch) {
                const int64_t top = a[ch] * (65536 - fx) + c[ch] * fx;
                const int64_t bottom = b[ch] * (65536 - fx) + d[ch] * fx;
                // The row sums lose their fraction before the second blend and only the last shift
                // rounds: 10 and 11 at half weight each give 10, not 10.5.
                out[ch] = static_cast<uint8_t>(((top >> 16) * (65536 - fy) + (bottom >> 16) * fy + 0x8000) >> 16);
            }
            if (member.bytes == 4)
                out[3] = 255;
        } else if (member.sampling == RefSampling::kFormB) {
            const int va = a[0] | a[1] << 8, vb = b[0] | b[1] << 8, vc = c[0] | c[1] << 8, vd = d[0] | d[1] << 8;
            int result = 0;
            for (int shift : {0, 5, 10}) {
                const int mask = shift == 10 ? 0x3F : 0x1F;  // red keeps bit 15
                const int64_t fa = (va >> shift) & mask, fb = (vb >> shift) & mask;
                const int64_t fc = (vc >> shift) & mask, fd = (vd >> shift) & mask;
                const int64_t top = fa * 65536 - (fa - fc) * fx;
                const int64_t bottom = fb * 65536 - (fb - fd) * fx;
                // The row difference is rounded to whole units before fy scales it, so rearranging
                // this algebra would change results.
                const int64_t v = (top - ((top - bottom + 0x8000) >> 16) * fy + 0x8000) >> 16;
                result |= static_cast<int>(v) << shift;
            }
            out[0] = static_cast<uint8_t>(result);
            out[1] = static_cast<uint8_t>(result >> 8);
        } else {
            const int64_t f = fx >> 2, g = fy >> 2;
            auto mul = [](int64_t v, int64_t w) { return (4 * v * w) >> 16; };
            for (int ch = 0; ch < 4; ++ch) {
                // The 14-bit weights sum to 16383, not 16384, and every product truncates, so
                // bright flat areas darken: 255 at a whole position becomes 254 after the first
                // blend and 253 after the second.
                const int64_t row0 = mul(c[ch], f) + mul(a[ch], 16383 - f);
                const int64_t row1 = mul(d[ch], f) + mul(b[ch], 16383 - f);
                out[ch] = static_cast<uint8_t>(std::clamp<int64_t>(mul(row1, g) + mul(row0, 16383 - g), 0, 255));
            }
        }
    }

private:
    // The linear pixel number, held inside the buffer (the loops' safety rule).
    const uint8_t* Pixel(int64_t col, int64_t row) const
    {
        const int64_t length = frame.lastRow + 1;
        const int64_t last = (frame.lastColumn + 1) * length - 1;
        // At row lastRow, row + 1 is the first pixel of the next column; only the two ends of the
        // buffer are clamped.
        const int64_t i = std::clamp<int64_t>(col * length + row, 0, last);
        return frame.source + i * member.bytes;
    }

    const CylinderLoopFrame& frame;
    RefMember member;
};

// Draws every column of the frame as one continuous walk.
inline void ReferenceDraw(CylinderLoop loop, const CylinderLoopFrame& f)
{
    const RefMember m = DescribeMember(loop);
    const RefSampler sampler(f, m);
    const int64_t seam = f.lastColumn << 16;
    const int64_t h = f.outHeight;
    for (int c = 0; c < f.outWidth; ++c) {
        int64_t sx = f.panOffset + f.startTable[c].x, sy = f.startTable[c].y;
        int64_t ex = f.panOffset + f.endTable[c].x, ey = f.endTable[c].y;
        // Both ends move together, which keeps their distance, so one may become negative; that is
        // the seam crossing handled below. A tiled walk may stay exactly on the seam, a direct one
        // may not.
        while (m.tiled ? (sx > seam || ex > seam) : (sx >= seam || ex >= seam)) {
            sx -= seam;
            ex -= seam;
        }
        const int64_t stepX = (ex - sx) / h, stepY = (ey - sy) / h;
        // The division drops a remainder. Tiled walks are anchored at the end, direct ones at the
        // start: from 0 to 10 over 4 rows the step is 2, so tiled begins at 2 and direct at 0.
        int64_t x = m.tiled ? ex - h * stepX : sx;
        int64_t y = m.tiled ? ey - h * stepY : sy;
        int64_t k = 0;
        auto emit = [&] {
            sampler.Sample(x, y, f.buffer + k * f.stride + c * m.bytes);
            x += stepX;
            y += stepY;
            ++k;
        };
        // The walk ends left of zero: it draws while x is not negative, then continues one seam
        // further right.
        if (ex < 0) {
            while (k < h && x >= 0)
                emit();
            x += seam;
        } else if (x < 0) {
            // The walk starts left of zero and ends right of it: the first part is drawn one seam
            // to the right, then the shift is undone.
            x += seam;
            while (k < h && x <= seam - 1)
                emit();
            x -= seam;
        }
        while (k < h)
            emit();
    }
}

} // namespace vorlinde::test
