// The wide rows' knots, four at a time in vector lanes, against the scalar
// ones: every shift and offset the same, including the rows that must fall
// back to the scalar arithmetic.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "render/SphereAngles.h"
#include "render/SphereRows.h"
#include "render/SphereWide.h"

namespace vorlinde::test {
namespace {

using sphere::Knot;
using sphere::SphereFrame;

// A fine frame of a sphere of the given columns and rows with the given
// pitch; only what the knots read is set.
SphereFrame KnotFrame(int64_t width, int64_t height, int pairs, int64_t stepX24, const int32_t* rowP,
                      const int32_t* rowQ)
{
    SphereFrame f{};
    f.pairs = pairs;
    f.atan = sphere::SharedTables().atan;
    f.sqrt = sphere::SharedTables().sqrt;
    f.rowP = rowP;
    f.rowQ = rowQ;
    f.stepX24 = stepX24;
    f.kxFine = static_cast<int64_t>((width - 1) * 0.15915494309188485 * 65536 + 0.5);
    f.kyFine = static_cast<int64_t>((height - 1) * 0.318309886183769708 * 65536 + 0.5);
    f.pitch = static_cast<double>(stepX24 < 0 ? -stepX24 : stepX24) / 16777216.0;
    f.pixelsPerRadian = static_cast<double>(f.kxFine) / 65536.0;
    f.knotShift = sphere::kMaxKnotShift;
    return f;
}

TEST(SphereFastPaths, WideKnotsMatchTheScalarOnes)
{
    if (!sphere::WideSpansAvailable())
        GTEST_SKIP() << "no wide kernels on this processor";
    constexpr int32_t kLimit = int32_t{1} << 29; // the lanes' bound on X, P and Q
    // Rows as (P, Q): a full-HD view's, behind the viewer, at the poles, at
    // and past the lanes' bound, and Q = 0, which the lanes leave alone. The
    // last two pairs make the first knot's latitude quotient P 2^28 / (P + Q)
    // one below a whole number, which the double rounds up.
    const std::vector<int32_t> ps{61107,  -61107,    0,         65536, -1,    24576,     kLimit - 1, -(kLimit - 1),
                                  kLimit, INT32_MIN, INT32_MAX, 32768, 40960, 536814152, -536814152, 536811509};
    const std::vector<int32_t> qs{43816,         -43816, 1,         -1,        0, 24576,  32768,     kLimit - 1,
                                  -(kLimit - 1), kLimit, INT32_MIN, INT32_MAX, 7, -65536, 536870109, 536853370};
    struct Pitch {
        int pairs;
        int64_t stepX24;
    };
    // 262144 puts X on 1024 x the pair number: X = Q and X = 4/3 Q land on
    // knots, exact quotients and roots where a double is most likely off.
    const Pitch pitches[] = {
        {960, 17476},
        {960, 262144},
        {5, 1},
        {1, 0},
        {31, -17476},
        {1000, 134217},
        // X at the last knot just under and just over 2^29.
        {992, (int64_t{kLimit - 1} << 8) / 1024},
        {992, ((int64_t{kLimit} << 8) / 1024) + 1},
        {960, (int64_t{1} << 39) / (960 + sphere::kMaxKnotSpacing)},
    };
    std::vector<int32_t> rowP, rowQ;
    for (int32_t p : ps) {
        for (int32_t q : qs) {
            rowP.push_back(p);
            rowQ.push_back(q);
        }
    }
    // Spheres whose columns and rows per radian x 65536 fit 31 bits, just
    // (the widest the lanes scale) and not (the scalar arithmetic's).
    const int64_t spheres[][2] = {{8000, 4000}, {205887, 102944}, {300000, 4000}, {8000, 150000}};
    for (const auto& sphereSize : spheres) {
        for (const Pitch& pitch : pitches) {
            const SphereFrame f =
                KnotFrame(sphereSize[0], sphereSize[1], pitch.pairs, pitch.stepX24, rowP.data(), rowQ.data());
            std::vector<Knot> scalar(sphere::KnotCount(f.pairs, 0)), wide(scalar.size());
            for (int k = 0; k < static_cast<int>(rowP.size()); ++k) {
                SCOPED_TRACE(testing::Message() << sphereSize[0] << "x" << sphereSize[1] << " P " << rowP[k] << " Q "
                                                << rowQ[k] << " pairs " << pitch.pairs << " step " << pitch.stepX24);
                const int shift = sphere::RowKnots(f, k, scalar.data());
                ASSERT_EQ(sphere::WideRowKnots(f, k, wide.data()), shift);
                for (int m = 0; m < sphere::KnotCount(f.pairs, shift); ++m) {
                    ASSERT_EQ(wide[m].off, scalar[m].off) << "knot " << m;
                    ASSERT_EQ(wide[m].lat, scalar[m].lat) << "knot " << m;
                }
            }
        }
    }
}

// The scalar root and quotient put the double's estimate right without
// branches; around squares and exact quotients that is where it is off.
TEST(SphereAngles, IntegerSqrtIsTheFloorOfTheRoot)
{
    for (uint64_t r : {uint64_t{0}, uint64_t{1}, uint64_t{2}, uint64_t{3}, uint64_t{94906265}, uint64_t{1} << 26,
                       (uint64_t{1} << 26) + 1, uint64_t{3037000499}, uint64_t{4294967294}, uint64_t{4294967295}}) {
        const uint64_t square = r * r;
        EXPECT_EQ(sphere::IntegerSqrt(square), r);
        if (square > 0) {
            EXPECT_EQ(sphere::IntegerSqrt(square - 1), r - 1) << r;
        }
        if (r < UINT32_MAX) {
            EXPECT_EQ(sphere::IntegerSqrt(square + 2 * r), r) << r;
        }
    }
    EXPECT_EQ(sphere::IntegerSqrt(UINT64_MAX), uint64_t{4294967295});
}

} // namespace
} // namespace vorlinde::test
