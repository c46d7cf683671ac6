/*
 * Draws a view of an equirectangular picture, or of a crop held as a window into the whole sphere,
 * and answers how far that view may turn and zoom and which cell a pixel shows. Attach,
 * SetCoverage and SetOutputSize store settings; Draw checks the picture, works out a ray per
 * output row and the frame's scales, and hands the rows to the classic or the fine loops, on one
 * thread or on the shared pool. Draw leaves its view for ScreenToSource, and TiltRangeForFov or
 * SetFov the field for GetPanMargin, so those calls come first.
 */
#include "render/SphereRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "imaging/MemoryImage.h"
#include "render/RendererOutput.h"
#include "render/SaturatingCast.h"
#include "render/SphereAngles.h"
#include "render/SphereMapping.h"
#include "render/SphereRows.h"
#include "platform/WorkerPool.h"

namespace vorlinde {

namespace {

// A frame of at most this many rows is drawn on the calling thread, whatever the thread setting.
constexpr int kRowGrain = 8;

// The pieces of rows handed to the threads shrink towards the frame's end,
// to half a thread's share of what is left and no fewer than
// kLastPieceRows: the big first ones keep the traffic on the pool's cursor
// low, the small last ones let the threads finish together instead of most
// waiting while a few draw the last big pieces. Pieces of 2 rows cost more
// than they saved (each sets up its own scratch). Writes the pieces' first
// rows and the end to starts; returns how many pieces.
constexpr int kLastPieceRows = 8;

// For 100 rows and 4 threads the pieces are 12, 11 and 9 rows, then eight of 8 and a last one of
// 4. Each piece has at least one row, so rows + 1 entries are enough for starts.
int PlanPieces(int rows, int threads, int32_t* starts)
{
    int count = 0;
    for (int row = 0; row < rows; ++count) {
        starts[count] = row;
        row += std::min(rows - row, std::max(kLastPieceRows, (rows - row) / (2 * threads)));
    }
    starts[count] = rows;
    return count;
}

} // namespace

CSphereRenderer::CSphereRenderer()
{
    sphere::SharedTables();
}

CSphereRenderer::~CSphereRenderer() = default;

int32_t CSphereRenderer::FixAtan2(int32_t a, int32_t b)
{
    return sphere::FixAtan2(sphere::SharedTables().atan, a, b);
}

const int32_t* CSphereRenderer::AtanTable() { return sphere::SharedTables().atan; }
const int32_t* CSphereRenderer::SqrtTable() { return sphere::SharedTables().sqrt; }

int CSphereRenderer::Attach(const CMemoryImage* picture, double panRangeDegrees, int bitsPerPixel)
{
    if (picture == nullptr) {
        return kRenderBadArgument;
    }
    // The picture is not looked at here; Draw tests its depth and stride against these settings
    // and answers kRenderNotReady if they do not fit.
    image = picture;
    panRange = panRangeDegrees;
    depth = bitsPerPixel;
    return kRenderOk;
}

int CSphereRenderer::SetCoverage(double topTilt, double bottomTilt)
{
    covered = true;
    coverTop = topTilt;
    coverBottom = bottomTilt;
    return kRenderOk;
}

// Worked out afresh at each call, so a new picture, pan range or edge counts at once. While no
// coverage is set, panRange is ignored and the picture counts as the whole sphere; without a
// picture the size is 0.
sphere::Coverage CSphereRenderer::CurrentCoverage() const
{
    if (!covered || image == nullptr)
        return sphere::MakeCoverage(image ? image->width : 0, image ? image->height : 0, 360, 90, -90);
    return sphere::MakeCoverage(image->width, image->height, panRange, coverTop, coverBottom);
}

// An 800 x 600 output at 90 degrees gives halfX = 1 and halfY = 0.75. Before there is an output
// width the view counts as square.
void CSphereRenderer::ViewExtents(double fovDegrees, double* halfX, double* halfY) const
{
    *halfX = std::tan(DegreesToRadians(fovDegrees) / 2);
    *halfY = halfWidth > 0 ? *halfX * (outHeight / 2) / halfWidth : *halfX;
}

int CSphereRenderer::TiltRangeForFov(double fovDegrees, double* low, double* high)
{
    if (low == nullptr || high == nullptr)
        return kRenderBadArgument;
    // GetPanMargin takes its field from here.
    limitFov = fovDegrees;
    double halfX = 0, halfY = 0;
    ViewExtents(fovDegrees, &halfX, &halfY);
    const sphere::TiltRange range = sphere::CoveredTiltRange(CurrentCoverage(), halfX, halfY);
    *low = range.low;
    *high = range.high;
    return kRenderOk;
}

int CSphereRenderer::GetId() const { return 0; }

int CSphereRenderer::SetParameter(int id, int value)
{
    // A negative thread count is the one value refused; an id not listed here is accepted and
    // ignored.
    if (id == kParamThreads) {
        if (value < 0) {
            return kRenderBadArgument;
        }
        threads = value;
    } else if (id == kParamWide) {
        wide = value != 0;
    } else if (id == kParamBilinear) {
        bilinear = value != 0;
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
    } else if (id == kParamWide) {
        if (value == nullptr) {
            return kRenderBadArgument;
        }
        *value = wide ? 1 : 0;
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
    // One block holds three arrays: outHeight entries of rowP, outHeight of rowQ, and up to
    // outHeight + 1 piece starts for the threads. It is kept while the height stays the same; a
    // failed allocation sets the count to 0, so the next frame tries again.
    rowRays.reset(new (std::nothrow) int32_t[3 * static_cast<size_t>(outHeight) + 1]);
    rowRayCount = rowRays ? outHeight : 0;
    return rowRays != nullptr;
}

int CSphereRenderer::Draw(uint8_t* buffer, int stride, double panDegrees, double tiltDegrees, double fovDegrees)
{
    // Stored before the checks, so ScreenToSource uses this view even if the frame is turned down
    // below.
    pan = panDegrees;
    tilt = tiltDegrees;
    fov = fovDegrees;
    const int halfHeight = outHeight / 2;
    const double tanHalfFov = std::tan(DegreesToRadians(fov) / 2);
    verticalFov = sphere::FrameVerticalFov(halfWidth, halfHeight, tanHalfFov);

    if (depth != 16 && depth != 24 && depth != 32) {
        return kRenderOk;
    }
    const int bpp = depth / 8;
    // The row size is multiplied in 64 bits, so that a very wide picture cannot wrap round and
    // pass the stride test.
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

    // A crop is drawn as its window into the whole sphere's picture.
    const sphere::Coverage coverage = CurrentCoverage();
    const int64_t w = coverage.sphereWidth;
    const int64_t h = coverage.sphereHeight;
    const int pairs = halfWidth > 0 ? halfWidth : 1;

    // Rows top first; y is the ray's height on the view plane before the tilt.
    const double t = DegreesToRadians(tilt);
    const double s = std::sin(t);
    const double c = std::cos(t);
    // At tilt 0, with 800 x 600 and a field of 90 degrees, y starts at 0.75: the top row gets P =
    // 49152, and Q is 65536 in each row. Steep views can exceed 32 bits, which TruncToInt32 caps.
    double y = std::tan(DegreesToRadians(verticalFov) / 2);
    const double yStep = halfHeight > 0 ? y / halfHeight : 0;
    int32_t* rowP = rowRays.get();
    int32_t* rowQ = rowRays.get() + outHeight;
    for (int k = 0; k < outHeight; ++k) {
        rowP[k] = TruncToInt32((c * y + s) * 65536 + 0.5);
        rowQ[k] = TruncToInt32((c - s * y) * 65536 + 0.5);
        y -= yStep;
    }

    const sphere::Tables& tables = sphere::SharedTables();
    sphere::SphereFrame f{};
    f.source = image->Pixels();
    f.sourceStride = static_cast<ptrdiff_t>(image->stride);
    f.width = w;
    f.height = h;
    f.bytesPerPixel = bpp;
    f.buffer = buffer;
    f.stride = stride;
    f.outWidth = outWidth;
    f.halfWidth = halfWidth;
    f.pairs = pairs;
    f.atan = tables.atan;
    f.sqrt = tables.sqrt;
    f.rowP = rowP;
    f.rowQ = rowQ;
    f.cropped = coverage.cropped;
    f.pictureWidth = image->width;
    f.pictureHeight = image->height;
    f.rowsBelow = coverage.rowsBelow;
    f.panColumn = sphere::PanColumn(w, pan);
    f.panColumns = f.panColumn * 65536;
    // Judged by the whole sphere's width, so a narrow crop of a wide sphere is drawn by the same
    // loops as the full picture.
    const bool fine = static_cast<uint32_t>(w) > sphere::kClassicMaxColumns;
    if (!fine) {
        f.stepX = sphere::ClassicStepX(tanHalfFov, halfWidth, pairs);
        f.kx = sphere::ColumnsPerRadian(w, 256);
        f.ky = sphere::RowsPerRadian(h, 256);
    } else {
        // The same pitch with 24 fraction bits; bounded so that X stays below
        // 2^31 up to the last knot.
        const int64_t stepLimit = (int64_t{1} << 39) / (pairs + sphere::kMaxKnotSpacing);
        f.stepX24 = halfWidth > 0 ? TruncClamped(tanHalfFov / halfWidth * 16777216.0 + 0.5, -stepLimit, stepLimit)
                                  : 0;
        f.kxFine = sphere::ColumnsPerRadian(w, 65536);
        f.kyFine = sphere::RowsPerRadian(h, 65536);
        f.pitch = std::fabs(static_cast<double>(f.stepX24)) / 16777216.0;
        f.pixelsPerRadian = std::max(f.kxFine, f.kyFine) / 65536.0;
        f.knotShift = sphere::kMaxKnotShift;
        // Halves the knot spacing until it covers at most kMaxKnotPitch of the view plane: wide
        // fields and small outputs have a larger pitch and get closer knots, down to one per
        // pixel.
        while (f.knotShift > 0 && (1 << f.knotShift) * f.pitch > sphere::kMaxKnotPitch) {
            --f.knotShift;
        }
        f.bilinear = bilinear;
        f.wide = wide;
    }

    auto rows = [&](int begin, int end) {
        if (fine) {
            sphere::DrawFineRows(f, begin, end);
        } else {
            sphere::DrawClassicRows(f, begin, end);
        }
    };
    if (threads == 1 || outHeight <= kRowGrain) {
        rows(0, outHeight);
    } else {
        CWorkerPool& pool = CWorkerPool::Shared();
        const int threadCount = threads > 0 ? std::min(threads, pool.ThreadCount()) : pool.ThreadCount();
        // The starts lie behind rowQ in the block from EnsureRowRays, which belongs to this
        // instance; two Draw calls on one instance must therefore not overlap.
        int32_t* starts = rowQ + outHeight;
        const int pieces = PlanPieces(outHeight, threadCount, starts);
        // The pool counts pieces, not rows; starts turns a run of pieces into one run of rows, and
        // its closing entry gives the last piece its end. The lambda refers to locals of this
        // call, so Run has to finish every piece before it returns. The last argument is the
        // average number of pixels in a piece.
        pool.Run(
            pieces, 1, threadCount, [&](int first, int last) { rows(starts[first], starts[last]); },
            static_cast<long long>(outWidth) * outHeight / pieces);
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

int CSphereRenderer::SetFov(double* tiltLimit, double fov)
{
    if (tiltLimit == nullptr) {
        return kRenderBadArgument;
    }
    *tiltLimit = 90;
    limitFov = fov;
    // A crop's range is seldom symmetric: half its width is the closest answer
    // of this form (TiltRangeForFov gives the range itself).
    double low = -90, high = 90;
    TiltRangeForFov(fov, &low, &high);
    // An end that no crop limits comes back as exactly 90 or -90, so comparing for equality works.
    // A range from -30 to 50 gives 40.
    if (low != -90 || high != 90)
        *tiltLimit = (high - low) / 2;
    return kRenderOk;
}

int CSphereRenderer::GetMaxFov(double* degrees)
{
    if (degrees == nullptr) {
        return kRenderBadArgument;
    }
    const double aspect = halfWidth > 0 ? static_cast<double>(outHeight / 2) / halfWidth : 1.0;
    const sphere::Coverage coverage = CurrentCoverage();
    // CoveredMaxFov tries dozens of fields, each with its own searches for the tilt range, so its
    // answer is kept until the coverage or the aspect changes.
    MaxFovMemo& m = maxFovMemo;
    if (m.aspect != aspect || !(m.coverage == coverage)) {
        m.coverage = coverage;
        m.aspect = aspect;
        m.value = sphere::CoveredMaxFov(coverage, aspect, 5, 100);
    }
    *degrees = m.value;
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
    // The two integers are ignored: the aspect comes from SetOutputSize, which must be called
    // first.
    return GetMaxFov(degrees);
}

int CSphereRenderer::GetPanMargin(double* degrees)
{
    if (degrees == nullptr) {
        return kRenderBadArgument;
    }
    *degrees = 0;
    const sphere::Coverage coverage = CurrentCoverage();
    if (coverage.cropped) {
        double halfX = 0, halfY = 0;
        // Uses the field last given to TiltRangeForFov or SetFov, not the one last drawn.
        ViewExtents(limitFov, &halfX, &halfY);
        *degrees = sphere::CoveredPanMargin(coverage, halfX, halfY, sphere::CoveredTiltRange(coverage, halfX, halfY));
    }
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
    // Rounded down, so 641 columns give 320. The row rays are not touched here; the next Draw
    // renews them if the height has changed.
    halfWidth = width >> 1;
    return kRenderOk;
}

// The conversions name cells of the attached picture (x along pan, y down
// from the top row); without a picture, or before the first frame for a view
// pixel, they write nothing.
int CSphereRenderer::ScreenToSource(int* x, int* y, int column, int row)
{
    if (x == nullptr || y == nullptr) {
        return kRenderBadArgument;
    }
    if (image == nullptr || !image->HasPixels() || !(fov > 0)) {
        return kRenderOk;
    }
    if (column < 0 || column >= outWidth || row < 0 || row >= outHeight) {
        return kRenderBadArgument;
    }
    // Joins the angles of the last Draw with the output size set now, so after a resize the answer
    // fits the new layout.
    const sphere::ViewGeometry view{pan, tilt, fov, outWidth, outHeight};
    int64_t cellX = 0, cellY = 0;
    if (sphere::ViewPixelToCell(CurrentCoverage(), image->width, image->height, view, column, row, &cellX, &cellY)) {
        *x = static_cast<int>(cellX);
        *y = static_cast<int>(cellY);
    }
    return kRenderOk;
}

int CSphereRenderer::SourceToAngles(double* panDegrees, double* tiltDegrees, int x, int y)
{
    if (panDegrees == nullptr || tiltDegrees == nullptr) {
        return kRenderBadArgument;
    }
    if (image != nullptr && image->HasPixels()) {
        // The cell is not tested against the picture; one outside it gets the angles it would have
        // there.
        sphere::CellToAngles(CurrentCoverage(), image->height, x, y, panDegrees, tiltDegrees);
    }
    return kRenderOk;
}

int CSphereRenderer::AnglesToSource(int* x, int* y, double* panDegrees, double* tiltDegrees)
{
    if (x == nullptr || y == nullptr || panDegrees == nullptr || tiltDegrees == nullptr) {
        return kRenderBadArgument;
    }
    int64_t cellX = 0, cellY = 0;
    // A crop's x can lie off its columns. Half the int range is the bound, so the difference of
    // two such cells still fits an int.
    if (image != nullptr && image->HasPixels() &&
        sphere::AnglesToCell(CurrentCoverage(), image->height, *panDegrees, *tiltDegrees, &cellX, &cellY)) {
        *x = static_cast<int>(std::clamp<int64_t>(cellX, INT32_MIN / 2, INT32_MAX / 2));
        *y = static_cast<int>(std::clamp<int64_t>(cellY, INT32_MIN / 2, INT32_MAX / 2));
    }
    return kRenderOk;
}

} // namespace vorlinde
