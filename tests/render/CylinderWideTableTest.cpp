#include "render/CylinderWide.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "render/CylinderTestSupport.h"

namespace vorlinde::test {
namespace {

using cylinder::GatherLoads;
using cylinder::kWideColumns;
using cylinder::kWideKernelTable;
using cylinder::Source;
using cylinder::WideColumn;
using cylinder::WideKernelInfo;

constexpr int kColumns = 40;  // N1 = 39: the bilinear edge is column 38
constexpr int kRowLength = 300;
constexpr int64_t kOne = 65536;
constexpr int64_t kEdge = int64_t{kColumns - 2} << 16;

// Sixteen columns: column j starts at (x + j * columnX, y + j * columnY) and
// steps by (stepX + j * leanX, stepY + j * leanY) a row.
struct Case {
    const char* what;
    int64_t x, y, columnX, columnY, stepX, stepY, leanX, leanY;
};

const Case kCases[] = {
    {"upright from the first row", 3 * kOne, 0, kOne + 1234, 0, 0, 87381, 0, 0},
    {"from the first column, fractions 0", 0, 10 * kOne, kOne, kOne, 0, kOne, 0, 0},
    {"fractions just below one", 5 * kOne + 0xFFFF, 0xFFFF, kOne, 1, 1, 0xFFFF, 0, 0},
    {"fractions just above zero", 2 * kOne + 1, 10 * kOne + 1, kOne, kOne, -1, kOne + 1, 0, 0},
    {"leaning into the next columns", 8 * kOne, 20 * kOne + 555, 70000, 0, 4000, 90000, 300, 17},
    {"leaning left, rows going down", 30 * kOne, 250 * kOne + 40000, -(kOne + 99), 0, -3000, -100000, -50, 0},
    {"steps of almost two pixels", 4 * kOne + 7, 5 * kOne, kOne, 3, 0, 2 * kOne - 1, 0, 0},
    {"steep steps", 6 * kOne, 10 * kOne + 3, kOne + 5, 0, 100, 360448, 0, 1000},
    // Column j reaches the bilinear edge exactly at row 20 - 4j: the strict
    // and the plain comparison part there.
    {"onto the bilinear edge", kEdge - 20 * 600, 40 * kOne + 999, 2400, 0, 600, 80000, 0, 0},
    {"into the last column", 38 * kOne + 30000, 100 * kOne, 2000, 0, 300, 70000, 0, 0},
    // Under a pixel a row: each row's pixels the same as the row before or
    // their neighbours, except where a column moves into the next panorama
    // column (columns 14 and 15 after rows 101 and 106, beyond the first chunk).
    {"zoomed in, rows going up", 12 * kOne + 100, 30 * kOne + 5000, kOne + 321, 7000, 150, 40000, 30, 900},
    {"zoomed in, rows going down", 20 * kOne + 40000, 200 * kOne + 123, kOne, -5000, 0, -30000, 0, -2000},
    {"one pixel a row exactly, going down", 9 * kOne, 150 * kOne + 7, kOne, 30000, 0, -kOne, 0, 0},
    // Span tiles split each column where it passes into the next panorama
    // column: at steps up to 7/6 pixels any seven rows fit in eight pixels,
    // beyond that the longer part takes sixteen.
    {"seven rows within eight pixels, leaning right", 3 * kOne + 1000, 20 * kOne + 777, 20000, 9000, 5000, 76458, 300, 0},
    {"seven rows within eight pixels, leaning left, going down", 36 * kOne + 1000, 250 * kOne + 5, -20000, -7000,
     -5000, -76458, -300, 0},
    {"seven rows past eight pixels, leaning right", 3 * kOne + 500, 20 * kOne + 3, 20000, 11000, 5000, 80000, 300, 0},
    // Tiles split at the steps' limit, and tiles passing onto the bilinear
    // edge as they split (columns 2 and 11 land on it exactly, at rows 4 and 2).
    {"almost two pixels a row, leaning right", 10 * kOne + 60000, 30 * kOne, kOne + 777, 5, 9000, 2 * kOne - 1, 0, -3},
    {"almost two pixels a row, leaning left, going down", 30 * kOne + 100, 280 * kOne, -(kOne - 900), -7, -9000,
     -(2 * kOne - 1), -5, 3},
    {"leaning across the bilinear edge", kEdge - 40000, 60 * kOne + 3, 2000, 7, 9000, 100000, 0, 0},
    // Steps from one pixel to 7/6 pair the parts: the lower part's window may
    // start up to seven pixels below it, here at the source's first pixel.
    {"paired parts from the eighth pixel", 60000, 7 * kOne, kOne + 1, 0, 2000, 70000, 0, 0},
    {"paired parts, a pixel a row exactly", 5 * kOne + 30000, 40 * kOne, kOne, 0, -4000, kOne, 0, 0},
    // Under a pixel a row every tile's rows fit one window per part; mixed
    // with steps past a pixel they do not.
    {"under a pixel a row, leaning into the next columns", 4 * kOne + 50000, 30 * kOne + 777, kOne + 20000, 3000,
     6000, 50000, 200, 500},
    {"under a pixel a row, leaning left, going down", 30 * kOne + 9000, 250 * kOne + 5, -kOne - 7000, -2000, -5000,
     -60000, -100, -300},
    {"under and past a pixel a row, leaning right", 3 * kOne + 40000, 20 * kOne + 123, kOne + 9000, 0, 7000, 60000,
     0, 1000},
};

// Ends on the column's last row: y is set so that the last row of the run
// lands on position kRowLength - 1 with fraction 0xFFFF. Going down, the run
// ends on position lowest of column 0 at x = lastX, passing into it from
// column 1 where stepX is not zero.
struct EndCase {
    const char* what;
    int64_t stepY;
    int64_t stepX = 0;
    int64_t lowest = 0;
    int64_t lastX = 77;
};

const EndCase kEndCases[] = {{"ending on the last row", 87381},
                             {"ending on the last row, steep", 2 * kOne - 1},
                             {"ending on the last row, zoomed in", 30000},
                             {"ending on the first pixel, steep", -87381},
                             // Paired parts in the last tile: the lower part's window starts
                             // below the run's lowest pixel (before the source where that is 0).
                             {"ending on the eighth pixel, paired parts", -70000, -3000, 7, kOne - 9000},
                             {"ending on the first pixel, paired parts", -70000, -3000, 0, kOne - 9000}};

const int kRowCounts[] = {1, 7, 9, 64, 65, 130};

std::vector<WideColumn> Columns(const Case& c)
{
    std::vector<WideColumn> columns(kWideColumns);
    for (int j = 0; j < kWideColumns; ++j)
        columns[j] = {c.x + j * c.columnX, c.y + j * c.columnY, c.stepX + j * c.leanX, c.stepY + j * c.leanY};
    return columns;
}

// Whether the loops could hand these columns to the kernel: the stretch
// inside the source with the kernel's margins and its steps allowed.
bool Admitted(const WideKernelInfo& k, const Source& s, const std::vector<WideColumn>& columns, int rows)
{
    for (const WideColumn& w : columns) {
        if (std::abs(w.stepX) > k.limits.maxStepX || std::abs(w.stepY) > k.limits.maxStepY)
            return false;
        const int64_t xb = w.x + (rows - 1) * w.stepX, yb = w.y + (rows - 1) * w.stepY;
        if (std::min(w.x, xb) < 0 || std::min(w.y, yb) < 0)
            return false;
        const int64_t lo = (std::min(w.x, xb) >> 16) * s.rowLength + (std::min(w.y, yb) >> 16);
        const int64_t hi = (std::max(w.x, xb) >> 16) * s.rowLength + (std::max(w.y, yb) >> 16);
        if (lo - k.limits.below < 0 || hi + k.limits.above + (k.limits.nextColumn ? s.rowLength : 0) > s.lastPixel)
            return false;
    }
    return true;
}

// Runs one kernel over the columns and compares every pixel with its scalar
// sampler; bytes beyond the sixteen columns of each row stay untouched.
void ExpectKernelMatchesSampler(const WideKernelInfo& k, const Source& s, const std::vector<WideColumn>& columns,
                                int rows, GatherLoads loads, const std::string& what)
{
    const ptrdiff_t stride = kWideColumns * k.bytes + 5;  // odd: no row is aligned like the last
    std::vector<uint8_t> want(static_cast<size_t>(stride) * rows, 0xCD), got = want;
    for (int r = 0; r < rows; ++r)
        for (int j = 0; j < kWideColumns; ++j)
            k.scalar(s, columns[j].x + r * columns[j].stepX, columns[j].y + r * columns[j].stepY,
                     &want[r * stride + j * k.bytes]);
    cylinder::RunWideKernel(k.kernel, s, columns.data(), rows, got.data(), stride, loads);
    for (int r = 0; r < rows; ++r) {
        for (int j = 0; j < kWideColumns; ++j) {
            const size_t at = static_cast<size_t>(r) * stride + j * k.bytes;
            ASSERT_TRUE(std::equal(&got[at], &got[at] + k.bytes, &want[at]))
                << k.name << " " << what << " rows " << rows << " row " << r << " column " << j
                << (loads == GatherLoads::kHardware ? " (hardware gathers)" : " (plain loads)");
        }
    }
    ASSERT_EQ(got, want) << k.name << " " << what << " writes beyond its columns";
}

TEST(CylinderWideTable, EveryKernelEqualsItsScalarSampler)
{
    if (!cylinder::WideKernelsAvailable())
        GTEST_SKIP() << "the processor has no AVX2";
    for (const WideKernelInfo& k : kWideKernelTable) {
        const Panorama p = NoisePanorama(kColumns, kRowLength, k.bytes);
        const Source s{p.pixels.data(), kRowLength, int64_t{kColumns} * kRowLength - 1, kEdge};
        int admitted = 0;
        for (int rows : kRowCounts) {
            std::vector<std::pair<std::string, std::vector<WideColumn>>> cases;
            for (const Case& c : kCases)
                cases.emplace_back(c.what, Columns(c));
            for (const EndCase& e : kEndCases) {
                const bool up = e.stepY > 0;
                const int64_t y = up ? (int64_t{kRowLength - 1} << 16) + 0xFFFF - (rows - 1) * e.stepY
                                     : (e.lowest << 16) + (rows - 1) * -e.stepY;
                const int64_t x = up ? 3 * kOne + 77 : e.lastX - (rows - 1) * e.stepX;
                cases.emplace_back(e.what, Columns({e.what, x, y, kOne + 3, 0, e.stepX, e.stepY, 0, 0}));
            }
            for (const auto& [what, columns] : cases) {
                if (!Admitted(k, s, columns, rows))
                    continue;
                ++admitted;
                for (GatherLoads loads : {GatherLoads::kPlain, GatherLoads::kHardware}) {
                    ExpectKernelMatchesSampler(k, s, columns, rows, loads, what);
                    if (HasFatalFailure())
                        return;
                    if (!k.gathering)
                        break;  // span kernels load the same way either way
                }
            }
        }
        // The cases are meant for every kernel; one left with none is a fault of the table or the cases.
        EXPECT_GT(admitted, 0) << k.name;
    }
}

} // namespace
} // namespace vorlinde::test
