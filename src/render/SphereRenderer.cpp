#include "render/SphereRenderer.h"

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

#include "imaging/MemoryImage.h"
#include "render/RendererOutput.h"
#include "render/SaturatingCast.h"
#include "platform/WorkerPool.h"

namespace vorlinde {

namespace {

constexpr int kRowGrain = 8;

struct SphereTables {
    int32_t atan[CSphereRenderer::kAtanEntries];
    int32_t sqrt[CSphereRenderer::kSqrtEntries];
};

// Built once, on first use, by whichever constructor gets there first; the
// function-local static makes that safe when scenes are built on several threads.
const SphereTables& Tables()
{
    static const SphereTables tables = [] {
        SphereTables t{};
        for (int k = 0; k < CSphereRenderer::kAtanEntries; ++k) {
            t.atan[k] = static_cast<int32_t>(std::atan(k / static_cast<double>(4096 - k)) * 1048576.0);
        }
        for (int k = 0; k < CSphereRenderer::kSqrtEntries - 1; ++k) {
            const double ratio = k / 2048.0;
            t.sqrt[k] = static_cast<int32_t>(std::sqrt(1.0 + ratio * ratio) * 256.0);
        }
        t.sqrt[CSphereRenderer::kSqrtEntries - 1] = 362;
        return t;
    }();
    return tables;
}

int32_t FixAtan2With(const int32_t* table, int64_t a, int64_t b)
{
    // a / (a + b) maps the angle's tangent a / b onto [0, 1); the table holds
    // atan(k / (4096 - k)) for that ratio scaled to 4096 steps.
    if (b > 0) {
        if (a > 0) {
            return table[(a * 4096) / (a + b)];
        }
        return -table[-((a * 4096) / (b - a))];
    }
    if (b == 0) {
        return a > 0 ? CSphereRenderer::kFixHalfPi : -CSphereRenderer::kFixHalfPi;
    }
    if (a < 0) {
        return table[(a * 4096) / (a + b)] - CSphereRenderer::kFixPi;
    }
    return CSphereRenderer::kFixPi - table[-((a * 4096) / (b - a))];
}

// Brings a column into [0, w): one turn added or taken away; what is still
// outside lands on column 0.
inline int64_t WrapColumn(int64_t c, int64_t w)
{
    if (c >= w) {
        c -= w;
    } else if (c < 0) {
        c += w;
        if (c < 0) {
            c = 0;
        }
    }
    return c >= w ? 0 : c;
}

// Everything a row needs, fixed once per frame.
struct SphereFrame {
    const uint8_t* source;
    ptrdiff_t sourceStride;
    int64_t width;   // W
    int64_t height;  // H
    uint8_t* buffer;
    ptrdiff_t stride;
    int outWidth;
    int halfWidth;
    int pairs;  // samples per half row
    int32_t stepX;  // E
    int64_t panColumns;  // D, 16.16
    int64_t kx;
    int64_t ky;
    const int32_t* atan;
    const int32_t* sqrt;
};

template <int Bpp>
void DrawSphereRows(const SphereFrame& f, const int32_t* rowP, const int32_t* rowQ, int begin, int end)
{
    const int64_t w = f.width;
    const int64_t h = f.height;
    const int64_t centreRow = h / 2;
    for (int k = begin; k < end; ++k) {
        uint8_t* out = f.buffer + static_cast<ptrdiff_t>(k) * f.stride;
        const int32_t q = rowQ[k];
        const int32_t p8 = rowP[k] >> 8;
        const int64_t b = std::abs(q >> 8);
        int32_t x = 0;
        for (int j = 0; j < f.pairs; ++j, x += f.stepX) {
            // Longitude of the ray (x, p, q) and its offset in 16.16 columns:
            // lambda / 4096 is radians x 256, kx is columns per radian x 256.
            const int32_t lambda = FixAtan2With(f.atan, x, q);
            const int64_t off = static_cast<int64_t>(lambda / 4096) * f.kx;

            // Horizontal length of the ray, sqrt(x^2 + q^2), in 8.8.
            const int64_t a = std::abs(x >> 8);
            int64_t r;
            if (b > a) {
                r = b * f.sqrt[(a << 11) / b];
            } else if (a == 0) {
                r = 0;
            } else {
                r = a * f.sqrt[(b << 11) / a];
            }
            r >>= 8;

            // Latitude, then the image row counted upward from the middle.
            const int32_t mu = FixAtan2With(f.atan, p8, r);
            int64_t row = ((static_cast<int64_t>(mu / 4096) * f.ky) >> 16) + centreRow;
            if (row >= h) {
                row -= h;
            } else if (row < 0) {
                row += h;
                if (row < 0) {
                    row = 0;
                }
            }
            if (row >= h) {
                row = h - 1;
            }

            const int64_t right = WrapColumn((f.panColumns + off) >> 16, w);
            const int64_t left = WrapColumn((f.panColumns - off) >> 16, w);

            const uint8_t* line = f.source + (h - 1 - row) * f.sourceStride;
            std::memcpy(out + static_cast<ptrdiff_t>(f.halfWidth + j) * Bpp, line + right * Bpp, Bpp);
            std::memcpy(out + static_cast<ptrdiff_t>(f.halfWidth - j) * Bpp, line + left * Bpp, Bpp);
        }
        // The mirrored halves leave column 0 (and the last one of an odd
        // width) unwritten; repeat the neighbour there.
        if (f.outWidth >= 2) {
            std::memcpy(out, out + Bpp, Bpp);
            if (f.outWidth % 2 == 1) {
                std::memcpy(out + static_cast<ptrdiff_t>(f.outWidth - 1) * Bpp,
                            out + static_cast<ptrdiff_t>(f.outWidth - 2) * Bpp, Bpp);
            }
        }
    }
}

} // namespace

CSphereRenderer::CSphereRenderer()
{
    Tables();
}

CSphereRenderer::~CSphereRenderer() = default;

int32_t CSphereRenderer::FixAtan2(int32_t a, int32_t b)
{
    return FixAtan2With(Tables().atan, a, b);
}

const int32_t* CSphereRenderer::AtanTable() { return Tables().atan; }
const int32_t* CSphereRenderer::SqrtTable() { return Tables().sqrt; }

int CSphereRenderer::Attach(const CMemoryImage* picture, double panRangeDegrees, int bitsPerPixel)
{
    if (picture == nullptr) {
        return kRenderBadArgument;
    }
    image = picture;
    panRange = panRangeDegrees;
    depth = bitsPerPixel;
    return kRenderOk;
}

int CSphereRenderer::GetId() const { return 0; }

int CSphereRenderer::SetParameter(int id, int value)
{
    if (id == kParamThreads) {
        if (value < 0) {
            return kRenderBadArgument;
        }
        threads = value;
    }
    return kRenderOk;
}

int CSphereRenderer::GetParameter(int id, int* value)
{
    if (id == kParamThreads) {
        if (value == nullptr) {
            return kRenderBadArgument;
        }
        *value = threads;
    }
    return kRenderOk;
}

int CSphereRenderer::SetPanRange(double degrees)
{
    panRange = degrees;
    return kRenderOk;
}

int CSphereRenderer::GetPanRange(double* degrees)
{
    if (degrees == nullptr) {
        return kRenderBadArgument;
    }
    *degrees = panRange;
    return kRenderOk;
}

double CSphereRenderer::GetVerticalFov() { return 180; }

bool CSphereRenderer::EnsureRowRays()
{
    if (rowRayCount == outHeight && rowRays) {
        return true;
    }
    rowRays.reset(new (std::nothrow) int32_t[2 * static_cast<size_t>(outHeight)]);
    rowRayCount = rowRays ? outHeight : 0;
    return rowRays != nullptr;
}

int CSphereRenderer::Draw(uint8_t* buffer, int stride, double panDegrees, double tiltDegrees, double fovDegrees)
{
    pan = panDegrees;
    tilt = tiltDegrees;
    fov = fovDegrees;
    const int halfHeight = outHeight / 2;
    const double tanHalfFov = std::tan(DegreesToRadians(fov) / 2);
    verticalFov = RadiansToDegrees(2 * std::atan2(static_cast<double>(halfHeight), halfWidth / tanHalfFov));

    if (depth != 16 && depth != 24 && depth != 32) {
        return kRenderOk;
    }
    const int bpp = depth / 8;
    if (image == nullptr || !image->HasPixels() || image->height == 0 || image->width == 0 ||
        image->depth != static_cast<uint32_t>(depth) ||
        image->stride < static_cast<uint64_t>(image->width) * bpp) {
        return kRenderNotReady;
    }
    if (outWidth <= 0 || outHeight <= 0) {
        return kRenderNotReady;
    }
    if (buffer == nullptr) {
        return kRenderBadArgument;
    }
    if (!EnsureRowRays()) {
        return kRenderOutOfMemory;
    }

    const int64_t w = image->width;
    const int64_t h = image->height;

    // One output pixel step on the view plane at distance 1, in 16.16. Bounded
    // so that x, which grows by it across a half row, stays within 32 bits
    // (only a field of view within a hair of 180 degrees gets near that).
    const int32_t stepLimit = INT32_MAX / (halfWidth > 0 ? halfWidth : 1);
    const int32_t stepX = halfWidth > 0
        ? static_cast<int32_t>(TruncClamped(tanHalfFov / halfWidth * 65535 + 0.5, -stepLimit, stepLimit))
        : 0;

    // Rows top first; y is the ray's height on the view plane before the tilt.
    const double t = DegreesToRadians(tilt);
    const double s = std::sin(t);
    const double c = std::cos(t);
    double y = std::tan(DegreesToRadians(verticalFov) / 2);
    const double yStep = halfHeight > 0 ? y / halfHeight : 0;
    int32_t* rowP = rowRays.get();
    int32_t* rowQ = rowRays.get() + outHeight;
    for (int k = 0; k < outHeight; ++k) {
        rowP[k] = TruncToInt32((c * y + s) * 65536 + 0.5);
        rowQ[k] = TruncToInt32((c - s * y) * 65536 + 0.5);
        y -= yStep;
    }

    SphereFrame f{};
    f.source = image->Pixels();
    f.sourceStride = static_cast<ptrdiff_t>(image->stride);
    f.width = w;
    f.height = h;
    f.buffer = buffer;
    f.stride = stride;
    f.outWidth = outWidth;
    f.halfWidth = halfWidth;
    f.pairs = halfWidth > 0 ? halfWidth : 1;
    f.stepX = stepX;
    // Pan as whole image columns, 16.16; a pan far outside a turn lands on
    // the clamped columns of the wrap rule instead of overflowing.
    f.panColumns = TruncClamped(static_cast<double>(w) * pan * 0.002777777777777778,
                                -(int64_t{1} << 40), int64_t{1} << 40) * 65536;
    f.kx = static_cast<int64_t>((w - 1) * 0.15915494309188485 * 256 + 0.5);
    f.ky = static_cast<int64_t>((h - 1) * 0.318309886183769708 * 256 + 0.5);
    f.atan = Tables().atan;
    f.sqrt = Tables().sqrt;

    auto rows = [&](int begin, int end) {
        switch (bpp) {
        case 2: DrawSphereRows<2>(f, rowP, rowQ, begin, end); break;
        case 3: DrawSphereRows<3>(f, rowP, rowQ, begin, end); break;
        default: DrawSphereRows<4>(f, rowP, rowQ, begin, end); break;
        }
    };
    if (threads == 1 || outHeight <= kRowGrain) {
        rows(0, outHeight);
    } else {
        CWorkerPool::Shared().Run(outHeight, kRowGrain, threads, rows, outWidth);
    }
    return kRenderOk;
}

int CSphereRenderer::GetTiltLimit(double* degrees)
{
    if (degrees == nullptr) {
        return kRenderBadArgument;
    }
    *degrees = 90;
    return kRenderOk;
}

int CSphereRenderer::SetFov(double* tiltLimit, double)
{
    if (tiltLimit == nullptr) {
        return kRenderBadArgument;
    }
    *tiltLimit = 90;
    return kRenderOk;
}

int CSphereRenderer::GetMaxFov(double* degrees)
{
    if (degrees == nullptr) {
        return kRenderBadArgument;
    }
    *degrees = 100;
    return kRenderOk;
}

int CSphereRenderer::GetMinFov(double* degrees)
{
    if (degrees == nullptr) {
        return kRenderBadArgument;
    }
    *degrees = 5;
    return kRenderOk;
}

int CSphereRenderer::ComputeMaxFov(double* degrees, int, int)
{
    return GetMaxFov(degrees);
}

int CSphereRenderer::GetPanMargin(double* degrees)
{
    if (degrees == nullptr) {
        return kRenderBadArgument;
    }
    *degrees = 0;
    return kRenderOk;
}

double CSphereRenderer::GetMaxVerticalFov() { return 180; }

int CSphereRenderer::SetOutputSize(int width, int height)
{
    if (width < 0 || height < 0 || width > kMaxOutputSize || height > kMaxOutputSize) {
        return kRenderBadArgument;
    }
    outWidth = width;
    outHeight = height;
    halfWidth = width >> 1;
    return kRenderOk;
}

int CSphereRenderer::ScreenToSource(int*, int*, int, int) { return kRenderOk; }
int CSphereRenderer::SourceToScreen(int*, int*, int, int) { return kRenderOk; }
int CSphereRenderer::SourceToAngles(double*, double*, int, int) { return kRenderOk; }
int CSphereRenderer::AnglesToSource(int*, int*, double*, double*) { return kRenderOk; }

} // namespace vorlinde
