#include "render/CylinderRenderer.h"

#include <cmath>
#include <new>

#include "platform/CpuFeatures.h"
#include "render/CylinderLoops.h"
#include "platform/WorkerPool.h"

namespace vorlinde {

namespace {

constexpr int kRendererId = 210;
constexpr double kMinFov = 5;

// Frames smaller than this are drawn on the calling thread: waking the pool
// would cost more than it saves.
constexpr int64_t kMinThreadedPixels = 64 * 1024;

// 16.16 values stay within +-2^46: far beyond any picture of 1000000 pixels
// per side, yet sums and differences of them cannot overflow 64 bits.
constexpr double kFixedLimit = 70368744177664.0;  // 2^46

// Truncation toward zero, saturating, for fixed-point values computed in
// floating point (a degenerate geometry may produce huge values or NaN).
int64_t TruncFixed(double v)
{
    if (!(v == v))
        return 0;
    if (v > kFixedLimit)
        v = kFixedLimit;
    else if (v < -kFixedLimit)
        v = -kFixedLimit;
    return static_cast<int64_t>(v);
}

int TruncInt(double v)
{
    if (!(v == v))
        return 0;
    if (v >= 2147483647.0)
        return 2147483647;
    if (v <= -2147483648.0)
        return -2147483647 - 1;
    return static_cast<int>(v);
}

bool ValidDepth(int depth)
{
    return depth == 8 || depth == 16 || depth == 24 || depth == 32;
}

} // namespace

CCylinderRenderer::CCylinderRenderer() : hasMmx(platform::HasMmx() ? 1 : 0) {}

CCylinderRenderer::~CCylinderRenderer() = default;

int CCylinderRenderer::Attach(const uint8_t* pixels, int pixelsPerColumn, int columns, int stride, int outWidth,
                              int outHeight, int depth, double panRangeDegrees)
{
    limitedPan = panRangeDegrees != 360 ? 1 : 0;
    panRange = DegreesToRadians(panRangeDegrees);

    if (!pixels)
        return kRenderBadArgument;
    if (pixelsPerColumn > kMaxDimension || columns > kMaxDimension || stride > kMaxDimension ||
        outWidth > kMaxDimension || outHeight > kMaxDimension)
        return kRenderBadArgument;
    if (pixelsPerColumn <= 0 || columns <= 0 || outWidth <= 0 || outHeight <= 0)
        return kRenderBadArgument;
    // A zero or non-finite range gives no radius to draw with.
    if (!(panRangeDegrees > 0) || !std::isfinite(panRangeDegrees))
        return kRenderBadArgument;
    // The loops address depth / 8 bytes per pixel and pixelsPerColumn pixels per column.
    if (!ValidDepth(depth) || stride < pixelsPerColumn * (depth / 8))
        return kRenderBadArgument;

    lastColumn = columns - 1;
    lastRow = pixelsPerColumn - 1;
    bytesPerPixel = depth / 8;
    source = pixels;
    sourceStride = stride;
    fov = maxFov;
    radius = lastColumn / panRange;
    maxVerticalFov = RadiansToDegrees(2 * std::atan2(lastRow * 0.5 / radius, 1));
    return ApplyOutputSize(outWidth, outHeight) == kRenderOutOfMemory ? kRenderOutOfMemory : kRenderOk;
}

int CCylinderRenderer::GetId() const
{
    return kRendererId;
}

int CCylinderRenderer::SetParameter(int id, int value)
{
    const bool binary = value == 0 || value == 1;
    switch (id) {
    case kParamBilinear:
        if (!binary)
            return kRenderBadArgument;
        bilinear = value;
        return kRenderOk;
    case kParam2100:
        if (value != 1100 && value != 1200 && value != 1300 && value != 1400)
            return kRenderBadArgument;
        param2100 = value;
        return kRenderOk;
    case kParamForcePlain:
        if (!binary)
            return kRenderBadArgument;
        param2200 = value;
        return kRenderOk;
    case kParamLimitedPan:
        if (!binary)
            return kRenderBadArgument;
        limitedPan = value;
        return kRenderOk;
    case kParamMethod:
        if (value != kMethodDirect && value != kMethodTiled)
            return kRenderBadArgument;
        method = value;
        return kRenderOk;
    case kParamRowOrder:
        if (!binary)
            return kRenderBadArgument;
        rowOrder = value;
        return kRenderOk;
    case kParam2700:
        param2700 = value;
        return kRenderOk;
    case kParamThreads:
        if (value < 0)
            return kRenderBadArgument;
        threads = value;
        return kRenderOk;
    default:
        return kRenderBadArgument;
    }
}

int CCylinderRenderer::GetParameter(int id, int* value)
{
    if (!value)
        return kRenderBadArgument;
    switch (id) {
    case kParamBilinear: *value = bilinear; return kRenderOk;
    case kParam2100: *value = param2100; return kRenderOk;
    case kParamForcePlain: *value = param2200; return kRenderOk;
    case kParamLimitedPan: *value = limitedPan; return kRenderOk;
    case kParamMethod: *value = method; return kRenderOk;
    case kParam2700: *value = param2700; return kRenderOk;
    case kParamThreads: *value = threads; return kRenderOk;
    default: return kRenderBadArgument;  // 2500 is write-only
    }
}

int CCylinderRenderer::SetPanRange(double degrees)
{
    if (!HasOutput())
        return kRenderNotReady;
    if (!(degrees > 5) || !std::isfinite(degrees))
        return kRenderBadArgument;
    limitedPan = degrees != 360 ? 1 : 0;
    panRange = DegreesToRadians(degrees);
    radius = lastColumn / panRange;
    maxVerticalFov = RadiansToDegrees(2 * std::atan2(lastRow * 0.5 / radius, 1));
    RecomputeVerticalField();
    double m;
    if (ComputeMaxFov(&m, outWidth, outHeight) == kRenderOk)
        maxFov = m;
    return kRenderOk;
}

int CCylinderRenderer::GetPanRange(double* degrees)
{
    if (!HasOutput())
        return kRenderNotReady;
    if (!degrees)
        return kRenderBadArgument;
    *degrees = RadiansToDegrees(panRange);
    return kRenderOk;
}

double CCylinderRenderer::GetVerticalFov()
{
    return verticalFov;
}

int CCylinderRenderer::Draw(uint8_t* buffer, int stride, double pan, double tilt, double fov)
{
    if (!HasOutput())
        return kRenderNotReady;
    // Without a source or with a one-column panorama there is no walk to make
    // (the seam distance would be 0).
    if (!source || lastColumn < 1 || !(radius > 0) || !(panRange > 0))
        return kRenderNotReady;
    if (!buffer || !std::isfinite(pan) || !std::isfinite(tilt) || !std::isfinite(fov) || !(fov > 0))
        return kRenderBadArgument;
    if (static_cast<int64_t>(stride) < static_cast<int64_t>(outWidth) * bytesPerPixel)
        return kRenderBadArgument;

    const double rangeDeg = RadiansToDegrees(panRange);
    // Reduce far-off pans in one step; near ones the usual way, so a pan a few
    // turns away lands exactly where the stepping puts it.
    if (std::fabs(pan) > 64 * rangeDeg)
        pan = std::fmod(pan, rangeDeg);
    while (pan < 0)
        pan += rangeDeg;
    while (pan > rangeDeg)
        pan -= rangeDeg;

    if (fov > maxFov)
        fov = maxFov;
    if (fov < 1)
        fov = 1;
    if (fov != this->fov) {
        this->fov = fov;
        RecomputeVerticalField();
    }
    if (tilt > tiltLimit)
        tilt = tiltLimit;
    else if (tilt < -tiltLimit)
        tilt = -tiltLimit;

    this->pan = pan;
    this->tilt = tilt;
    this->buffer = buffer;
    panOffset = TruncFixed(pan / rangeDeg * lastColumn * 65536);

    // The first buffer row shows the top of the view unless rows go bottom-up.
    const double top = tilt + verticalFov / 2, bottom = tilt - verticalFov / 2;
    if (rowOrder == 0)
        BuildEdgeTables(top, bottom);
    else
        BuildEdgeTables(bottom, top);

    const CylinderLoop loop = SelectCylinderLoop(method, bytesPerPixel, bilinear, param2200, param2700, hasMmx);
    if (loop == CylinderLoop::kNone)
        return kRenderOk;

    CylinderLoopFrame frame;
    frame.source = source;
    frame.lastColumn = lastColumn;
    frame.lastRow = lastRow;
    frame.outWidth = outWidth;
    frame.outHeight = outHeight;
    frame.startTable = startTable.get();
    frame.endTable = endTable.get();
    frame.panOffset = panOffset;
    frame.buffer = buffer;
    frame.stride = stride;

    if (DrawThreads() == 1) {
        RunCylinderLoop(loop, frame, 0, outWidth);
    } else {
        // Strips of 64 columns: the tiled loops' own strips, so threads never
        // share a tile.
        CWorkerPool::Shared().Run(
            outWidth, 64, threads, [&](int begin, int end) { RunCylinderLoop(loop, frame, begin, end); }, outHeight);
    }
    return kRenderOk;
}

int CCylinderRenderer::GetTiltLimit(double* degrees)
{
    if (!source || !HasOutput())
        return kRenderNotReady;
    if (!degrees)
        return kRenderBadArgument;
    *degrees = tiltLimit;
    return kRenderOk;
}

int CCylinderRenderer::SetFov(double* tiltLimitOut, double fov)
{
    if (!HasOutput() || !HasGeometry())
        return kRenderNotReady;
    if (fov == 0 || !tiltLimitOut || !std::isfinite(fov))
        return kRenderBadArgument;
    maxVerticalFov = RadiansToDegrees(2 * std::atan2(lastRow * 0.5 / radius, 1));
    verticalFov = RadiansToDegrees(2 * std::atan2(outHeight >> 1, halfWidth / std::tan(DegreesToRadians(fov / 2))));
    if (verticalFov > maxVerticalFov)
        verticalFov = maxVerticalFov;
    tiltLimit = (maxVerticalFov - verticalFov) * 0.5;
    *tiltLimitOut = tiltLimit;
    this->fov = fov;
    return kRenderOk;
}

int CCylinderRenderer::GetMaxFov(double* degrees)
{
    if (!HasGeometry())
        return kRenderNotReady;
    if (!degrees)
        return kRenderBadArgument;
    *degrees = maxFov;
    return kRenderOk;
}

int CCylinderRenderer::GetMinFov(double* degrees)
{
    if (!degrees)
        return kRenderBadArgument;
    *degrees = kMinFov;
    return kRenderOk;
}

// The largest horizontal field that never shows more than the panorama's
// height and, for a partial panorama, whose margins fit into its width.
int CCylinderRenderer::ComputeMaxFov(double* degrees, int width, int height)
{
    if (!HasGeometry())
        return kRenderNotReady;
    if (!degrees || width <= 0 || height <= 0)
        return kRenderBadArgument;
    const double keptFov = fov, keptVerticalFov = verticalFov;

    const double theta = std::atan2(lastRow * 0.5 / radius, 1);
    const double f = (height * 0.5) / std::tan(theta);
    double m = 2 * std::atan2(width * 0.5, f);
    if (limitedPan && m > panRange) {
        const double rangeDeg = RadiansToDegrees(panRange);
        fov = rangeDeg;
        double margin;
        do {
            fov = fov - 1;
            verticalFov = RadiansToDegrees(
                2 * std::atan2(height >> 1, (width >> 1) / std::tan(DegreesToRadians(fov / 2))));
            margin = 0;
            GetPanMargin(&margin);
        } while (margin > rangeDeg / 2 && fov > 0);
        if (fov < 0)
            fov = 5;
        m = DegreesToRadians(fov);
    }
    *degrees = RadiansToDegrees(m);

    fov = keptFov;
    verticalFov = keptVerticalFov;
    return kRenderOk;
}

// Half the view's width, as a pan angle, where it meets the top or bottom
// edge of the panorama; the controller keeps a partial panorama's pan this
// far from its ends.
int CCylinderRenderer::GetPanMargin(double* degrees)
{
    if (tiltLimit == -1)
        return kRenderNotReady;
    if (!degrees)
        return kRenderBadArgument;
    if (!limitedPan) {
        *degrees = 0;
        return kRenderOk;
    }
    *degrees = RadiansToDegrees(std::atan2(radius * std::tan(DegreesToRadians(fov / 2)),
                                           radius * std::cos(DegreesToRadians(maxVerticalFov / 2)) /
                                               std::cos(DegreesToRadians(verticalFov / 2))));
    return kRenderOk;
}

double CCylinderRenderer::GetMaxVerticalFov()
{
    return maxVerticalFov;
}

int CCylinderRenderer::SetOutputSize(int width, int height)
{
    if (!HasGeometry())
        return kRenderNotReady;
    if (width <= 0 || height <= 0)
        return kRenderBadArgument;
    startTable.reset();
    endTable.reset();
    edgeOffsets.reset();
    edgeKeyValid = false;
    return ApplyOutputSize(width, height);
}

int CCylinderRenderer::ScreenToSource(int* x, int* y, int column, int row)
{
    if (!x || !y)
        return kRenderBadArgument;
    if (!HasOutput() || lastColumn < 1)
        return kRenderNotReady;
    if (column < 0 || column > outWidth - 1 || row < 0 || row > outHeight - 1)
        return kRenderBadArgument;
    const int64_t sx = panOffset + startTable[column].x, sy = startTable[column].y;
    const int64_t ex = panOffset + endTable[column].x, ey = endTable[column].y;
    const int64_t stepX = (ex - sx) / outHeight, stepY = (ey - sy) / outHeight;
    int64_t px = (ex - outHeight * stepX + row * stepX + 0x8000) >> 16;
    const int64_t py = (ey - outHeight * stepY + row * stepY + 0x8000) >> 16;
    while (px < 0)
        px += lastColumn;
    while (px >= lastColumn)
        px -= lastColumn;
    *x = static_cast<int>(px);
    *y = static_cast<int>(py);
    return kRenderOk;
}

int CCylinderRenderer::SourceToScreen(int* column, int* row, int x, int y)
{
    if (outWidth <= 0 || outHeight <= 0)
        return kRenderNotReady;
    if (!column || !row)
        return kRenderBadArgument;
    *column = 0;
    *row = 0;
    return kRenderOk;
}

// Success is 1 here, as the callers expect.
int CCylinderRenderer::SourceToAngles(double* pan, double* tilt, int x, int y)
{
    if (!HasGeometry())
        return kRenderNotReady;
    if (!pan || !tilt)
        return kRenderBadArgument;
    *pan = RadiansToDegrees(x / radius);
    const int d = y - (lastRow >> 1);
    const double t = RadiansToDegrees(std::atan2(std::abs(d), radius));
    *tilt = d < 0 ? -t : t;
    return 1;
}

int CCylinderRenderer::AnglesToSource(int* x, int* y, double* pan, double* tilt)
{
    if (!HasGeometry())
        return kRenderNotReady;
    if (!x || !y || !pan || !tilt)
        return kRenderBadArgument;
    const double rangeDeg = RadiansToDegrees(panRange);
    *x = TruncInt(lastColumn / rangeDeg * *pan + 0.5);
    *y = TruncInt(std::tan(DegreesToRadians(*tilt)) * radius + (lastRow >> 1));
    if (*y >= lastRow)
        *y = lastRow - 1;
    return 1;
}

void CCylinderRenderer::RecomputeVerticalField()
{
    if (outHeight == 0 || outWidth == 0 || !(fov > 0))
        return;
    verticalFov = RadiansToDegrees(2 * std::atan2(outHeight >> 1, halfWidth / std::tan(DegreesToRadians(fov / 2))));
    if (verticalFov > maxVerticalFov)
        verticalFov = maxVerticalFov;
    tiltLimit = (maxVerticalFov - verticalFov) * 0.5;
}

int CCylinderRenderer::ApplyOutputSize(int width, int height)
{
    if (width <= 0 || height <= 0 || width > kMaxDimension || height > kMaxDimension)
        return kRenderNotReady;
    outHeight = height;
    halfWidth = width >> 1;
    outWidth = width;
    RecomputeVerticalField();

    startTable.reset();
    endTable.reset();
    edgeOffsets.reset();
    edgeKeyValid = false;
    std::unique_ptr<EdgeEntry[]> start(new (std::nothrow) EdgeEntry[width]());
    std::unique_ptr<EdgeEntry[]> end(new (std::nothrow) EdgeEntry[width]());
    std::unique_ptr<double[]> offsets(new (std::nothrow) double[width - (width >> 1)]);
    if (!start || !end || !offsets)
        return kRenderOutOfMemory;
    startTable = std::move(start);
    endTable = std::move(end);
    edgeOffsets = std::move(offsets);

    double m;
    if (ComputeMaxFov(&m, width, height) == kRenderOk)
        maxFov = m;
    return kRenderOk;
}

int CCylinderRenderer::DrawThreads() const
{
    if (threads == 1 || static_cast<int64_t>(outWidth) * outHeight < kMinThreadedPixels)
        return 1;
    return threads;
}

// Where the view's edges at two vertical angles meet the cylinder, per screen
// column: x as a 16.16 column offset from the pan position, y as a 16.16
// height above the bottom of the column. The view plane stands at distance R;
// screen columns are steps of d along it (accumulated by addition, right half
// from the centre). The right half is computed, the left half mirrors it.
void CCylinderRenderer::BuildEdgeTables(double startDegrees, double endDegrees)
{
    const EdgeTableKey key{startDegrees, endDegrees, fov, verticalFov, radius, outWidth, lastRow, lastColumn};
    if (edgeKeyValid && key == edgeKey)
        return;
    edgeKeyValid = false;
    const double d = 2 * radius * std::tan(DegreesToRadians(fov / 2)) / outWidth;
    const int count = outWidth - halfWidth;
    double y = (outWidth % 2 == 0) ? d / 2 : 0;
    for (int i = 0; i < count; ++i) {
        edgeOffsets[i] = y;
        y = y + d;
    }

    struct Edge {
        EdgeEntry* table;
        double t;  // tan of the vertical angle
        double x;  // horizontal distance of the view plane's edge from the axis
    };
    const double planeDistance = radius / std::cos(DegreesToRadians(verticalFov / 2));
    Edge edges[2];
    const double angles[2] = {DegreesToRadians(startDegrees), DegreesToRadians(endDegrees)};
    EdgeEntry* tables[2] = {startTable.get(), endTable.get()};
    for (int e = 0; e < 2; ++e)
        edges[e] = {tables[e], std::tan(angles[e]), planeDistance * std::cos(angles[e])};

    const int64_t centre = (static_cast<int64_t>(lastRow) << 16) / 2;
    const double rfix = static_cast<double>(TruncFixed(radius * 65536));
    const int64_t lastEntry = static_cast<int64_t>(lastColumn - 1) << 16;
    const uint64_t lastColumnStart = static_cast<uint64_t>(lastColumn - 1);
    // An entry's trigonometry costs about as much as drawing this many pixels.
    constexpr long long kEdgeEntryPixels = 16;
    // Entries [begin, end) of both right halves, then their mirror images.
    auto fill = [&](int begin, int end) {
        for (int n = begin; n < end; ++n) {
            const Edge& edge = edges[n / count];
            const int i = n % count;
            const double alpha = std::atan2(edgeOffsets[i], edge.x);
            int64_t ex = TruncFixed(rfix * alpha);
            if (static_cast<uint64_t>(ex >> 16) > lastColumnStart)
                ex = lastEntry;
            EdgeEntry& entry = edge.table[halfWidth + i];
            entry.x = ex;
            entry.y = centre + TruncFixed(rfix * std::cos(alpha) * edge.t);
            // Entry k of the left half mirrors entry outWidth - 1 - k.
            const int mirror = outWidth - 1 - (halfWidth + i);
            if (mirror < halfWidth)
                edge.table[mirror] = {-entry.x, entry.y};
        }
    };
    if (DrawThreads() == 1)
        fill(0, 2 * count);
    else
        CWorkerPool::Shared().Run(2 * count, 64, threads, fill, kEdgeEntryPixels);
    edgeKey = key;
    edgeKeyValid = true;
}

} // namespace vorlinde
