/*
 * Checks the loops that draw a cylindrical panorama column by column, mostly demanding byte-exact
 * frames. A test builds a panorama, obtains edge tables saying where each output column starts and
 * ends in the source, wraps them with an output buffer into a frame, runs a loop over a range of
 * columns and inspects the buffer. The tables come from MakeView for realistic views or from
 * SyntheticFrame for positions chosen by hand. Expected pixels come from ReferenceDraw, from the
 * walk recomputed inside the test, or from panoramas whose pixel values reveal their own position.
 * Frames hold raw pointers, so panorama, tables and buffer must outlive each run.
 */
#include "render/CylinderLoops.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "render/CylinderReference.h"
#include "render/CylinderTestSupport.h"
#include "platform/WorkerPool.h"

namespace vorlinde::test {
namespace {

using Entry = CCylinderRenderer::EdgeEntry;

// Only the enumerator's integer value is printed, so a failure message has to be matched against
// the declaration order or values of the enum.
std::string Name(CylinderLoop loop)
{
    return "member " + std::to_string(static_cast<int>(loop));
}

// The stride is in bytes while the column counts four-byte pixels. The copy through memcpy avoids
// an unaligned or wrongly typed read, since the buffer is a plain byte vector. The caller must
// keep column and row inside the buffer; nothing is checked here.
uint32_t Read32(const std::vector<uint8_t>& buffer, int stride, int column, int row)
{
    uint32_t v;
    std::memcpy(&v, &buffer[static_cast<size_t>(row) * stride + column * 4], 4);
    return v;
}

// A frame over hand-made edge tables (one entry per column).
struct SyntheticFrame {
    // Borrowed, not owned: the panorama has to live as long as any frame made from this struct.
    const Panorama* panorama;
    // Both tables need the same length, because the output width is taken from the start table
    // alone and the end table is indexed by the same columns. Positions are 16.16 fixed point, so
    // 45 << 16 means row 45 exactly.
    std::vector<Entry> start, end;
    int outHeight;
    // With an offset of zero, the x values in the tables are source positions as they stand, which
    // lets a test place a column precisely.
    int64_t panOffset = 0;
    int stride = 0;

    // The frame points straight into the two vectors and the given buffer. Resizing a table or
    // destroying this struct before the loop has run would leave it with dangling pointers. Last
    // column and last row are indices, one less than the panorama's counts.
    CylinderLoopFrame Frame(uint8_t* buffer) const
    {
        CylinderLoopFrame f;
        f.source = panorama->pixels.data();
        f.lastColumn = panorama->columns - 1;
        f.lastRow = panorama->pixelsPerColumn - 1;
        f.outWidth = static_cast<int>(start.size());
        f.outHeight = outHeight;
        f.startTable = start.data();
        f.endTable = end.data();
        f.panOffset = panOffset;
        f.buffer = buffer;
        f.stride = stride;
        return f;
    }
};

// --- Every member against the plain model ----------------------------------

struct PanoramaCase {
    int columns;
    int pixelsPerColumn;
    // A value of 360 leaves each view's own range in force; any other value replaces it. The
    // 301-column panorama is therefore drawn with a range of 120 in every view.
    double panRange;
};

const PanoramaCase kPanoramas[] = {
    {600, 200, 360},  // full circle
    {301, 150, 120},  // partial
    {900, 600, 360},  // tall: small output heights step more than two pixels a row
    {3, 40, 360},     // barely any columns: bilinear falls back almost everywhere
    {2, 9, 360},      // N1 = 1
};

// The values are output width, height, pan, tilt and field of view, then optionally the pan range
// and the row order.
const ViewParams kViews[] = {
    {160, 120, 0, 0, 90},
    {161, 121, 359.9, 10, 100},     // odd width, across the seam
    {64, 64, 180, -20, 60},
    {65, 1, 10, 0, 90},             // one row
    {1, 65, 0, 0, 30},              // one column
    {130, 200, 350, 30, 120, 360, 1},  // bottom-up rows
    {200, 100, 5, 5, 170},          // wider than allowed: clamped to maxFov
    {129, 67, 90, -90, 45},         // tilt clamped
    {96, 80, 0, 0, 60, 120},        // partial panorama at its start
    {96, 80, 120, 8, 60, 120, 1},   // and at its end
    {112, 40, 30, 0, 100},          // few rows for the height shown
    {80, 160, 300, 25, 130},        // strongly leaning columns
};

// Loops with and without the processor's wide kernels.
const bool kWideSettings[] = {true, false};

TEST(CylinderLoops, EveryMemberMatchesThePlainModel)
{
    for (CylinderLoop loop : kAllLoops) {
        const int bytes = CylinderLoopBytesPerPixel(loop);
        for (const PanoramaCase& pc : kPanoramas) {
            const Panorama p = NoisePanorama(pc.columns, pc.pixelsPerColumn, bytes);
            for (ViewParams params : kViews) {
                params.panRange = pc.panRange == 360 ? params.panRange : pc.panRange;
                View view;
                ASSERT_TRUE(MakeView(p, params, view));
                // Both sides start from the same kind of fresh buffer and are compared as whole
                // vectors, so bytes between the rows, if the stride leaves some, count as well.
                // The reference is drawn once per view and serves both kernel settings.
                std::vector<uint8_t> want = view.Buffer();
                ReferenceDraw(loop, view.Frame(want.data()));
                for (bool wide : kWideSettings) {
                    std::vector<uint8_t> got = view.Buffer();
                    CylinderLoopFrame f = view.Frame(got.data());
                    f.wideKernels = wide;
                    RunCylinderLoop(loop, f, 0, params.outWidth);
                    ASSERT_EQ(got, want) << Name(loop) << (wide ? " wide" : " portable") << " panorama "
                                         << pc.columns << "x" << pc.pixelsPerColumn << " view " << params.outWidth
                                         << "x" << params.outHeight << " pan " << params.pan << " tilt " << params.tilt
                                         << " fov " << params.fov;
                }
            }
        }
    }
}

// Views drawn from a fixed sequence of pans, tilts, fields, sizes and row
// orders over wider panoramas: the wide kernels meet columns that lean into
// the next panorama column inside a tile, steps near two pixels a row, both
// row orders and the seam, and must still match the plain model everywhere.
TEST(CylinderLoops, WideKernelsMatchThePlainModelOverManyViews)
{
    // A fixed seed makes a failing view come back on every run. The state is declared outside the
    // member loop and carries on, so each member meets a different set of views. Multiplication
    // wraps modulo 2^64, which is well defined for unsigned types, and the shift drops the low
    // bits, which repeat with short periods in such a generator.
    uint64_t state = 12345;
    auto next = [&](int range) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<int>((state >> 33) % static_cast<uint64_t>(range));
    };
    for (CylinderLoop loop : kAllLoops) {
        const int bytes = CylinderLoopBytesPerPixel(loop);
        const Panorama full = NoisePanorama(1500, 400, bytes);
        for (int i = 0; i < 8; ++i) {
            // Braces evaluate their elements from left to right, so the draws always land in the
            // same fields; ordinary call arguments would not promise that. The ranges are widths
            // 96 to 395, heights 40 to 299, pans 0 to 359.9, tilts -30 to 29.9 and fields 20 to
            // 149.
            ViewParams params{96 + next(300), 40 + next(260), next(3600) / 10.0, next(600) / 10.0 - 30,
                              20.0 + next(130)};
            params.rowOrder = next(2);
            if (i % 4 == 3)
                params.panRange = 200;
            View view;
            ASSERT_TRUE(MakeView(full, params, view));
            std::vector<uint8_t> want = view.Buffer(), got = view.Buffer();
            ReferenceDraw(loop, view.Frame(want.data()));
            RunCylinderLoop(loop, view.Frame(got.data()), 0, params.outWidth);
            ASSERT_EQ(got, want) << Name(loop) << " view " << params.outWidth << "x" << params.outHeight << " pan "
                                 << params.pan << " tilt " << params.tilt << " fov " << params.fov << " rows "
                                 << params.rowOrder << " range " << params.panRange;
        }
    }
}

TEST(CylinderLoops, ColumnRangesAndThreadsGiveTheSameFrame)
{
    const ViewParams params{300, 190, 340, 12, 100};
    for (CylinderLoop loop : kAllLoops) {
        const Panorama p = NoisePanorama(700, 260, CylinderLoopBytesPerPixel(loop));
        View view;
        ASSERT_TRUE(MakeView(p, params, view));
        std::vector<uint8_t> whole = view.Buffer(), pieces = view.Buffer(), pooled = view.Buffer();
        std::vector<uint8_t> portable = view.Buffer();
        RunCylinderLoop(loop, view.Frame(whole.data()), 0, params.outWidth);
        CylinderLoopFrame plain = view.Frame(portable.data());
        plain.wideKernels = false;
        RunCylinderLoop(loop, plain, 0, params.outWidth);
        EXPECT_EQ(whole, portable) << Name(loop);
        // Uneven pieces in a scrambled order.
        const CylinderLoopFrame f = view.Frame(pieces.data());
        // The half-open ranges [130, 300), [0, 7), [64, 130) and [7, 64) cover each of the 300
        // columns exactly once. A loop that carried something over from the previously drawn
        // column, or wrote outside its range, would make this frame differ from the one drawn in a
        // single run. The cuts at 7 and 130 are not multiples of 8, so pieces also begin and end
        // at awkward widths.
        RunCylinderLoop(loop, f, 130, 300);
        RunCylinderLoop(loop, f, 0, 7);
        RunCylinderLoop(loop, f, 64, 130);
        RunCylinderLoop(loop, f, 7, 64);
        const CylinderLoopFrame g = view.Frame(pooled.data());
        // The pieces share one frame and one buffer without a lock, which works only while each
        // writes nothing but its own columns. The comparisons below also need Run to return after
        // the last piece has finished.
        CWorkerPool::Shared().Run(params.outWidth, 64, 0, [&](int b, int e) { RunCylinderLoop(loop, g, b, e); });
        EXPECT_EQ(whole, pieces) << Name(loop);
        EXPECT_EQ(whole, pooled) << Name(loop);
    }
}

// --- The seam ---------------------------------------------------------------

// Each output pixel must show exactly position x0 + k * stepX brought into
// [0, G) and y0 + k * stepY: no gap and no repeated row across the seam.
TEST(CylinderLoops, ColumnsCrossTheSeamWithoutGapOrRepeat)
{
    const Panorama p = IndexPanorama(100, 50);
    // One turn is as long as the index of the last column, not the column count: with 100 columns,
    // position 99 is the same place as position 0.
    const int64_t seam = int64_t{99} << 16;
    struct Case {
        const char* what;
        int64_t startX, endX;
    };
    const Case cases[] = {
        {"leftwards", (3 << 16) + 1234, -(5 << 16) - 77},
        {"rightwards", -(4 << 16) + 999, (2 << 16) + 5},
        {"left of the seam throughout", -(2 << 16), -(9 << 16) - 3},
        {"beyond the seam", seam + (6 << 16), seam + (1 << 16)},
        {"ending on the seam", seam - (7 << 16), seam},
        {"starting on the seam", seam, seam - (5 << 16)},  // the tiled walk reads column N1 first
    };
    const int height = 40;
    for (const Case& c : cases) {
        for (CylinderLoop loop : {CylinderLoop::kDirect32, CylinderLoop::kTiled32}) {
            const bool tiled = loop == CylinderLoop::kTiled32;
            // A single output column whose source row falls from 45 to just above 2 while x moves
            // as the case says. The stride of 4 holds exactly one pixel per row.
            SyntheticFrame s{&p, {{c.startX, 45 << 16}}, {{c.endX, (2 << 16) + 300}}, height, 0, 4};
            std::vector<uint8_t> out(static_cast<size_t>(height) * 4);
            RunCylinderLoop(loop, s.Frame(out.data()), 0, 1);

            int64_t sx = c.startX, ex = c.endX;
            // Both ends move together, so the distance walked stays the same and the start may
            // turn negative. The two loops differ only when an end lies exactly on the seam. For a
            // walk from column 99 to 94, the direct loop shifts it to 0 and -5, while the tiled
            // loop leaves it alone and reads column 99 first.
            while (tiled ? (sx > seam || ex > seam) : (sx >= seam || ex >= seam)) {
                sx -= seam;
                ex -= seam;
            }
            // Integer division drops the remainder, so a walk cannot meet both ends exactly. The
            // direct loop is anchored at the start, the tiled one at the end. In the leftwards
            // case the distance is -525599, the step is -13139 and 40 steps cover -525560, so the
            // tiled walk begins at 197803 instead of 197842, 39 units of 1/65536 column away.
            const int64_t stepX = (ex - sx) / height, stepY = (s.end[0].y - s.start[0].y) / height;
            const int64_t x0 = tiled ? ex - height * stepX : sx;
            const int64_t y0 = tiled ? s.end[0].y - height * stepY : s.start[0].y;
            for (int k = 0; k < height; ++k) {
                int64_t x = x0 + k * stepX;
                // Only the position being read is wrapped, not the walk itself. One addition is
                // enough because these cases reach little more than nine columns below zero.
                if (x < 0)
                    x += seam;
                const int64_t y = y0 + k * stepY;
                // A pixel's value is its column times 50 plus its row, so a mismatch tells which
                // source pixel was shown. In the direct walk that starts at -2, the first x
                // becomes 97 and the row is 45, giving 97 * 50 + 45 = 4895.
                const uint32_t want = static_cast<uint32_t>((x >> 16) * 50 + (y >> 16));
                ASSERT_EQ(Read32(out, 4, 0, k), want) << c.what << " " << Name(loop) << " row " << k;
            }
        }
    }
}

TEST(CylinderLoops, OneOutputRowTakesTheStartingPoint)
{
    const Panorama p = IndexPanorama(80, 30);
    const ViewParams params{70, 1, 355, 0, 90};
    View view;
    ASSERT_TRUE(MakeView(p, params, view));
    const int64_t seam = int64_t{79} << 16;
    for (CylinderLoop loop : {CylinderLoop::kDirect32, CylinderLoop::kTiled32}) {
        std::vector<uint8_t> out(static_cast<size_t>(view.stride) * 2, 0xCD);  // a spare row stays untouched
        RunCylinderLoop(loop, view.Frame(out.data()), 0, params.outWidth);
        for (int c = 0; c < params.outWidth; ++c) {
            // With a single output row the step equals the whole distance, so the tiled anchor,
            // end minus one step, is again the start. One formula therefore serves both loops.
            int64_t x = view.panOffset + view.start[c].x;
            int64_t ex = view.panOffset + view.end[c].x;
            const bool tiled = loop == CylinderLoop::kTiled32;
            // The end still decides whether the walk is shifted, although only the start is drawn.
            // A start at column 78 with an end at 80 becomes -1 and 1, and the addition below
            // brings the start back to 78.
            while (tiled ? (x > seam || ex > seam) : (x >= seam || ex >= seam)) {
                x -= seam;
                ex -= seam;
            }
            if (x < 0)
                x += seam;
            const uint32_t want = static_cast<uint32_t>((x >> 16) * 30 + (view.start[c].y >> 16));
            EXPECT_EQ(Read32(out, view.stride, c, 0), want) << Name(loop) << " column " << c;
            EXPECT_EQ(Read32(out, view.stride, c, 1), 0xCDCDCDCDu);
        }
    }
}

// --- Samplers ---------------------------------------------------------------

TEST(CylinderLoops, UniformGreyStaysGrey)
{
    struct Case {
        uint8_t value;
        std::set<int> formC;  // what form C may give
    };
    const Case cases[] = {{0, {0}}, {128, {124, 125, 126}}, {255, {251, 252, 253}}};
    const ViewParams params{150, 110, 200, 7, 80};
    for (CylinderLoop loop : kAllLoops) {
        const RefMember m = DescribeMember(loop);
        for (const Case& c : cases) {
            // 5-5-5 grey: the same value in every field (bit 15 clear).
            const uint16_t grey16 = static_cast<uint16_t>((c.value >> 3) * 0x421);
            const Panorama p = m.bytes == 2
                                   ? MakePanorama(400, 120, 2, [&](int, int, uint8_t* px) { std::memcpy(px, &grey16, 2); })
                                   : UniformPanorama(400, 120, m.bytes, c.value);
            View view;
            ASSERT_TRUE(MakeView(p, params, view));
            std::vector<uint8_t> out = view.Buffer();
            RunCylinderLoop(loop, view.Frame(out.data()), 0, params.outWidth);
            std::set<int> seen;
            for (int r = 0; r < params.outHeight; ++r) {
                for (int col = 0; col < params.outWidth; ++col) {
                    const uint8_t* px = &out[static_cast<size_t>(r) * view.stride + col * m.bytes];
                    if (m.bytes == 2) {
                        uint16_t v;
                        std::memcpy(&v, px, 2);
                        ASSERT_EQ(v, grey16) << Name(loop);
                        continue;
                    }
                    for (int b = 0; b < m.bytes; ++b) {
                        // Form A is expected to put 255 into the fourth byte whatever the source
                        // holds there, even for grey 0. The nearest loops must carry the source
                        // byte over unchanged, and form C's bytes are collected and judged after
                        // the frame has been read.
                        if (m.sampling == RefSampling::kFormA && b == 3)
                            ASSERT_EQ(px[b], 255) << Name(loop);
                        else if (m.sampling == RefSampling::kFormC)
                            seen.insert(px[b]);
                        else
                            ASSERT_EQ(px[b], c.value) << Name(loop) << " byte " << b;
                    }
                }
            }
            if (m.sampling == RefSampling::kFormC) {
                // Each value that occurred must be among the permitted ones, but not every
                // permitted value has to occur.
                for (int v : seen)
                    EXPECT_TRUE(c.formC.count(v)) << Name(loop) << " grey " << int(c.value) << " gave " << v;
            }
        }
    }
}

// Positions at and beyond the last-but-one column, at the very top and bottom
// of columns and slightly outside them: the bilinear members use the nearest
// pixel there, never a column beyond the last, and never read outside the
// source (the sanitizer build watches the reads).
TEST(CylinderLoops, LastColumnIsNeverMixedWithOneBeyond)
{
    const int columns = 12, length = 16;
    const int64_t n1 = columns - 1, top = int64_t{length - 1} << 16;
    struct Case {
        const char* what;
        int64_t x;
        int64_t startY, endY;
        bool insideColumn;  // every row of the walk lies within the column
    };
    // The last-but-one column is 10 and the top row is 15. Adding 0xFFFF to the top keeps the walk
    // in row 15 with the largest possible fraction, where blending with the next row would leave
    // the column. Walks marked false start or end outside rows 0 to 15, so for them only the
    // comparison with the reference applies.
    const Case cases[] = {
        {"on the last-but-one column", (n1 - 1) << 16, top + 0xFFFF, 0, true},
        {"on the last-but-one column, clear of its top", (n1 - 1) << 16, (9 << 16) + 0x9000, 0x3000, true},
        {"between the last two columns", ((n1 - 1) << 16) + 0x8000, top + 0xC000, 0x100, true},
        {"just before the seam", (n1 << 16) - 1, top, 0, true},
        {"above the column top", ((n1 - 1) << 16) + 0x4000, top + (3 << 16), top, false},
        {"below the column bottom", 0x2000, 0x8000, -(2 << 16), false},
        {"first column, top", 0x7000, top + 0xF000, top - (5 << 16), true},
    };
    for (CylinderLoop loop : kAllLoops) {
        const RefMember m = DescribeMember(loop);
        const Panorama p = NoisePanorama(columns, length, m.bytes);
        for (const Case& c : cases) {
            // Twenty equal columns, enough for the wide kernels to take them.
            const int height = 9, width = 20;
            SyntheticFrame s{&p, std::vector<Entry>(width, {c.x, c.startY}), std::vector<Entry>(width, {c.x, c.endY}),
                             height, 0, width * m.bytes};
            // The second vector is copied from the first within the same declaration, so both
            // start as equal zeroed buffers.
            std::vector<uint8_t> got(static_cast<size_t>(height) * width * m.bytes), want = got;
            RunCylinderLoop(loop, s.Frame(got.data()), 0, width);
            ReferenceDraw(loop, s.Frame(want.data()));
            ASSERT_EQ(got, want) << Name(loop) << " " << c.what;
            // Beyond the edge the bilinear members copy whole pixels of the column.
            const int64_t edge = (n1 - 1) << 16;
            // Members differ in whether column 10 itself already counts as the edge: with
            // strictEdge only positions beyond 10 << 16 do. For x exactly there, a strict member
            // may still blend and is skipped, while x at 10.5 is checked for all bilinear members.
            if (c.insideColumn && m.sampling != RefSampling::kNearest && (m.strictEdge ? c.x > edge : c.x >= edge)) {
                for (int k = 0; k < height * width; ++k) {
                    const uint8_t* px = &got[static_cast<size_t>(k) * m.bytes];
                    bool found = false;
                    // Any row of the column is accepted, since the comparison with the reference
                    // has already settled which row is right. What matters here is that the pixel
                    // is an unmixed copy.
                    for (int r = 0; r < length && !found; ++r)
                        found = std::memcmp(px, p.At(static_cast<int>(c.x >> 16), r), m.bytes) == 0;
                    EXPECT_TRUE(found) << Name(loop) << " " << c.what << " row " << k;
                }
            }
        }
    }
}

// A panorama whose pixels rise by one per column and are constant along each
// column: form A reproduces it exactly, so bilinear and nearest frames of the
// same view agree pixel for pixel if, and only if, they walk the same way.
// Forms B and C round or scale, so they agree within their rounding.
TEST(CylinderLoops, BilinearChangesOnlyTheSampling)
{
    struct Pair {
        CylinderLoop nearest, bilinear;
        int tolerance;
    };
    // The tolerance of 4 for form C fits the grey test, where 255 may come out as low as 251. For
    // 16-bit pixels the tolerance applies to each five-bit field.
    const Pair pairs[] = {
        {CylinderLoop::kTiled24, CylinderLoop::kTiled24FormA, 0},
        {CylinderLoop::kTiled32, CylinderLoop::kTiled32FormA, 0},
        {CylinderLoop::kTiled16, CylinderLoop::kTiled16FormB, 1},
        {CylinderLoop::kTiled32, CylinderLoop::kTiled32FormC, 4},
        {CylinderLoop::kDirect32, CylinderLoop::kDirect32FormC, 4},
    };
    const ViewParams views[] = {{120, 90, 100, 10, 70}, {121, 64, 250, -15, 95}};
    for (const Pair& pair : pairs) {
        const int bytes = CylinderLoopBytesPerPixel(pair.nearest);
        const Panorama p = MakePanorama(256, 100, bytes, [&](int c, int, uint8_t* px) {
            if (bytes == 2) {
                // The three fields rise at different rates and stay within five bits over 256
                // columns. Column 200 gives 25, 12 and 6, packed as 25 + 12 * 32 + 6 * 1024 =
                // 6553.
                const uint16_t v = static_cast<uint16_t>((c >> 3) | (c >> 4) << 5 | (c >> 5) << 10);
                std::memcpy(px, &v, 2);
                return;
            }
            // With 256 columns the value fits a byte without wrapping. Between columns 200 and 201
            // a blend stays below 201, so dropping its fraction gives 200, the value nearest
            // sampling shows.
            px[0] = static_cast<uint8_t>(c);
            px[1] = static_cast<uint8_t>(c >> 1);
            px[2] = static_cast<uint8_t>(c >> 2);
            if (bytes == 4)
                px[3] = 255;
        });
        for (const ViewParams& params : views) {
            View view;
            ASSERT_TRUE(MakeView(p, params, view));
            std::vector<uint8_t> a = view.Buffer(), b = view.Buffer();
            RunCylinderLoop(pair.nearest, view.Frame(a.data()), 0, params.outWidth);
            RunCylinderLoop(pair.bilinear, view.Frame(b.data()), 0, params.outWidth);
            for (int r = 0; r < params.outHeight; ++r) {
                for (int c = 0; c < params.outWidth * bytes; c += bytes) {
                    const size_t at = static_cast<size_t>(r) * view.stride + c;
                    if (bytes == 2) {
                        // The low byte comes first, which matches the memcpy that stored the pixel
                        // on a little-endian machine. The fields are compared one by one because a
                        // single step in the top field would change the whole number by 1024.
                        const int va = a[at] | a[at + 1] << 8, vb = b[at] | b[at + 1] << 8;
                        for (int shift : {0, 5, 10})
                            ASSERT_LE(std::abs(((va >> shift) & 31) - ((vb >> shift) & 31)), pair.tolerance)
                                << Name(pair.bilinear) << " row " << r << " column " << c / bytes;
                        continue;
                    }
                    // The fourth byte is left out, as it holds a constant and says nothing about
                    // the column.
                    for (int ch = 0; ch < 3; ++ch)
                        ASSERT_LE(std::abs(a[at + ch] - b[at + ch]), pair.tolerance)
                            << Name(pair.bilinear) << " row " << r << " column " << c / bytes;
                }
            }
        }
    }
}

// Direct and tiled start their columns at slightly different points (the
// tiled walk is anchored at the end entry), so a pixel may move by one source
// position where a boundary falls in between, never more, and rarely.
TEST(CylinderLoops, DirectAndTiledShareTheGeometry)
{
    const Panorama p = IndexPanorama(900, 300);
    const ViewParams views[] = {{200, 150, 30, 10, 90}, {201, 99, 359, -25, 110}, {64, 200, 180, 0, 40}};
    for (const ViewParams& params : views) {
        View view;
        ASSERT_TRUE(MakeView(p, params, view));
        std::vector<uint8_t> direct = view.Buffer(), tiled = view.Buffer();
        RunCylinderLoop(CylinderLoop::kDirect32, view.Frame(direct.data()), 0, params.outWidth);
        RunCylinderLoop(CylinderLoop::kTiled32, view.Frame(tiled.data()), 0, params.outWidth);
        int moved = 0;
        for (int r = 0; r < params.outHeight; ++r) {
            for (int c = 0; c < params.outWidth; ++c) {
                const uint32_t a = Read32(direct, view.stride, c, r), b = Read32(tiled, view.stride, c, r);
                // Dividing by the 300 rows undoes the pixel numbering: 12345 is column 41, row 45.
                // Each part is converted to int before subtracting, since an unsigned difference
                // of -1 would wrap to a huge number.
                const int dc = static_cast<int>(a / 300) - static_cast<int>(b / 300);
                const int dr = static_cast<int>(a % 300) - static_cast<int>(b % 300);
                ASSERT_LE(std::abs(dc), 1) << "row " << r << " column " << c;
                ASSERT_LE(std::abs(dr), 1) << "row " << r << " column " << c;
                moved += a != b;
            }
        }
        // Fewer than one pixel in twenty may differ: below 1500 of the 30000 in the first view.
        EXPECT_LT(moved, params.outWidth * params.outHeight / 20);
    }
}

// --- Wide arithmetic --------------------------------------------------------

// Beyond 32768 columns the 16.16 positions pass 2^31. Each pixel of a
// 100000-column panorama must still show the column a double-precision walk
// over the same tables predicts.
TEST(CylinderLoops, HundredThousandColumnsRenderWithoutOverflow)
{
    const Panorama p = ColumnIdPanorama(100000, 16);
    // One turn measured in columns. The seam position 99999 << 16 is 6553534464, roughly three
    // times what a signed 32-bit integer can hold.
    const double n1 = 99999;
    const ViewParams views[] = {{180, 40, 359.99, 0, 20}, {181, 40, 0.004, 0, 30}, {150, 30, 200, 0, 10}};
    for (const ViewParams& params : views) {
        View view;
        ASSERT_TRUE(MakeView(p, params, view));
        for (CylinderLoop loop : {CylinderLoop::kDirect32, CylinderLoop::kTiled32}) {
            std::vector<uint8_t> out = view.Buffer();
            RunCylinderLoop(loop, view.Frame(out.data()), 0, params.outWidth);
            for (int c = 0; c < params.outWidth; ++c) {
                const double sx = (static_cast<double>(view.panOffset) + view.start[c].x) / 65536;
                const double ex = (static_cast<double>(view.panOffset) + view.end[c].x) / 65536;
                for (int k = 0; k < params.outHeight; ++k) {
                    // fmod keeps the sign of its first operand, so a walk left of zero gives a
                    // negative remainder and needs one more turn added.
                    double want = std::fmod(sx + (ex - sx) * k / params.outHeight, n1);
                    if (want < 0)
                        want += n1;
                    double diff = std::fabs(Read32(out, view.stride, c, k) - want);
                    // Distance is measured around the circle: column 0 shown where 99998.6 is
                    // predicted is off by 0.4, not by 99998.6. The limit of one column is needed
                    // because the pixel holds a whole column number while the prediction keeps its
                    // fraction.
                    diff = std::min(diff, n1 - diff);
                    ASSERT_LE(diff, 1.0) << Name(loop) << " pan " << params.pan << " column " << c << " row " << k;
                }
            }
        }
    }
    // This guards the premise: with a smaller pan offset the checks above could pass without any
    // position leaving the 32-bit range.
    View last;
    ASSERT_TRUE(MakeView(p, views[0], last));
    EXPECT_GT(last.panOffset, int64_t{INT32_MAX});  // the regime the test is about
}

// Below 16384 columns no intermediate of the 16.16 walk passes 2^31, and the
// wide arithmetic must give exactly what 32-bit arithmetic gives.
TEST(CylinderLoops, SmallPanoramasMatchThirtyTwoBitArithmetic)
{
    // The seam lies at 15999 << 16 = 1048510464, and even twice that, 2097020928, stays below
    // 2^31. An offset plus a table position of up to one turn each therefore still fits, which the
    // signed arithmetic below depends on, as its overflow would be undefined.
    const Panorama p = IndexPanorama(16000, 24);
    const ViewParams views[] = {{160, 48, 359.97, 3, 4}, {161, 50, 0.01, -2, 3}, {128, 64, 123.4, 1, 2}};
    for (const ViewParams& params : views) {
        View view;
        ASSERT_TRUE(MakeView(p, params, view));
        for (CylinderLoop loop : {CylinderLoop::kDirect32, CylinderLoop::kTiled32}) {
            const bool tiled = loop == CylinderLoop::kTiled32;
            std::vector<uint8_t> out = view.Buffer();
            RunCylinderLoop(loop, view.Frame(out.data()), 0, params.outWidth);
            const int32_t seam = 15999 << 16, h = params.outHeight;
            for (int c = 0; c < params.outWidth; ++c) {
                // Each operand is narrowed before the addition, so the sum itself is formed in 32
                // bits. Narrowing only the result would let 64-bit arithmetic do the work this
                // test wants to compare against.
                int32_t sx = static_cast<int32_t>(view.panOffset) + static_cast<int32_t>(view.start[c].x);
                int32_t ex = static_cast<int32_t>(view.panOffset) + static_cast<int32_t>(view.end[c].x);
                const int32_t sy = static_cast<int32_t>(view.start[c].y), ey = static_cast<int32_t>(view.end[c].y);
                while (tiled ? (sx > seam || ex > seam) : (sx >= seam || ex >= seam)) {
                    sx -= seam;
                    ex -= seam;
                }
                const int32_t stepX = (ex - sx) / h, stepY = (ey - sy) / h;
                int32_t x = tiled ? ex - h * stepX : sx, y = tiled ? ey - h * stepY : sy;
                // The walk goes on from the unwrapped x, and only a copy is moved into range for
                // reading. Wrapping x itself would carry a rightward walk past the seam as soon as
                // it crossed zero.
                for (int k = 0; k < h; ++k, x += stepX, y += stepY) {
                    const int32_t xs = x < 0 ? x + seam : x;
                    const uint32_t want = static_cast<uint32_t>((xs >> 16) * 24 + (y >> 16));
                    ASSERT_EQ(Read32(out, view.stride, c, k), want) << Name(loop) << " column " << c << " row " << k;
                }
            }
        }
    }
}

TEST(CylinderLoops, SelectionFollowsTheMethodTable)
{
    struct Case {
        int method, bytes, bilinear, p2200, p2700, mmx;
        CylinderLoop want;
    };
    // The bilinear flag does not decide alone. Direct loops of one to three bytes stay plain with
    // the flag set, and the four-byte direct case yields form C with the flag clear, depending on
    // the last three inputs. In the tiled four-byte rows those inputs choose between forms A and
    // C. An unknown method such as 102, or a pixel size of 0 or 5 bytes, must give kNone.
    const Case cases[] = {
        {100, 1, 1, 0, 1, 1, CylinderLoop::kDirect8},
        {100, 2, 1, 0, 1, 1, CylinderLoop::kDirect16},
        {100, 3, 1, 0, 1, 1, CylinderLoop::kDirect24},
        {100, 4, 0, 1, 1, 1, CylinderLoop::kDirect32},
        {100, 4, 0, 0, 2, 1, CylinderLoop::kDirect32},
        {100, 4, 0, 0, 1, 0, CylinderLoop::kDirect32FormC},
        {101, 1, 1, 0, 1, 1, CylinderLoop::kTiled8},
        {101, 2, 0, 0, 1, 1, CylinderLoop::kTiled16},
        {101, 2, 1, 0, 1, 1, CylinderLoop::kTiled16FormB},
        {101, 3, 0, 0, 1, 1, CylinderLoop::kTiled24},
        {101, 3, 1, 0, 1, 1, CylinderLoop::kTiled24FormA},
        {101, 4, 0, 0, 1, 1, CylinderLoop::kTiled32},
        {101, 4, 1, 0, 1, 0, CylinderLoop::kTiled32FormA},
        {101, 4, 1, 1, 0, 1, CylinderLoop::kTiled32FormC},
        {102, 4, 0, 0, 1, 1, CylinderLoop::kNone},
        {101, 5, 0, 0, 1, 1, CylinderLoop::kNone},
        {100, 0, 0, 0, 1, 1, CylinderLoop::kNone},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SelectCylinderLoop(c.method, c.bytes, c.bilinear, c.p2200, c.p2700, c.mmx), c.want)
            << "method " << c.method << " bytes " << c.bytes << " bilinear " << c.bilinear;
}

} // namespace
} // namespace vorlinde::test
