/*
 * Sums noise hills, distant mountains, ridges and a lake basin into one height formula, flattens
 * it around the given levels and bakes the result into a fine inner grid and a coarse outer one.
 * The constructor settles the levels' heights, Build fills the grids, and only then do Height,
 * Normal and HeightAndNormal have anything to read. Exact evaluates the formula directly, so it
 * works before Build but runs the noise on every call.
 */
#include "Terrain.h"

#include "Noise.h"
#include "Parallel.h"

namespace samplegen {

Terrain::Terrain(uint32_t seed, Lake lake, std::vector<Ridge> ridges, std::vector<Level> levels)
    : seed(seed), lake(lake), ridges(std::move(ridges)), levels(std::move(levels))
{
    // Level ground sits at the height the land already has there.
    std::vector<Level> kept = std::move(this->levels);
    // Natural never reads levels, so each height below comes from the bare land and not from
    // levels handled earlier.
    this->levels.clear();
    for (Level l : kept) {
        // Any height passed in is overwritten. With raise 0.6 and lowest 1.2, natural ground at
        // 0.3 gives 0.9 and is lifted to 1.2.
        l.height = std::max(Natural(l.x, l.z) + l.raise, l.lowest);
        this->levels.push_back(l);
    }
}

double Terrain::Natural(double x, double z, bool coarse) const
{
    double h = 18 + (Fbm2(x / 420, z / 420, coarse ? 4 : 5, seed) - 0.5) * 80;
    // Mountains rise beyond the valley.
    const double r = std::sqrt(x * x + (z + 300) * (z + 300));
    const double mountains = SmoothStep(1300, 5200, r);
    if (mountains > 0)
        h += mountains * (Ridged2(x / 3000, z / 3000, coarse ? 5 : 6, seed + 11) * 1300 + 150);
    for (const Ridge& ridge : ridges) {
        const double dx = ridge.bx - ridge.ax, dz = ridge.bz - ridge.az;
        // Nearest point of the ridge line as a fraction from 0 to 1; the two ends must differ, or
        // this divides by zero.
        const double t = Clamp01(((x - ridge.ax) * dx + (z - ridge.az) * dz) / (dx * dx + dz * dz));
        const double ex = x - ridge.ax - t * dx, ez = z - ridge.az - t * dz;
        // Full height at the middle, none at the ends: t = 0.25 gives 1 - 0.125 = 0.875.
        const double along = 1 - std::pow(std::abs(2 * t - 1), 3);
        h += ridge.height * along * std::exp(-(ex * ex + ez * ez) / (ridge.width * ridge.width));
    }
    // The lake basin, its shore wobbling.
    const double lx = (x - lake.x) / lake.rx, lz = (z - lake.z) / lake.rz;
    const double s = std::sqrt(lx * lx + lz * lz) + (Noise2(x / 160, z / 160, seed + 5) - 0.5) * 0.35;
    // With the edges given high to low, the weight is 1 up to s = 0.8, 0.5 at 1.075 and 0 from
    // 1.35 outward.
    const double basin = SmoothStep(1.35, 0.8, s);
    return h * (1 - basin) - lake.depth * basin;
}

double Terrain::Exact(double x, double z) const
{
    return Exact(x, z, false);
}

double Terrain::Exact(double x, double z, bool coarse) const
{
    double h = Natural(x, z, coarse);
    // Levels apply in order, each blending from the result so far, so the later one prevails where
    // two overlap. The falloff must not be zero.
    for (const Level& l : levels) {
        const double d = std::sqrt((x - l.x) * (x - l.x) + (z - l.z) * (z - l.z));
        const double w = SmoothStep(l.radius + l.falloff, l.radius, d);
        h += (l.height - h) * w;
    }
    return h;
}

void Terrain::Fill(Grid& grid, int cells, double half, bool coarse, int threads) const
{
    grid.cells = cells;
    grid.half = half;
    grid.step = 2 * half / cells;
    const int n = cells + 1;
    grid.height.assign(size_t(n) * n, 0);
    grid.nx.assign(size_t(n) * n, 0);
    grid.nz.assign(size_t(n) * n, 0);
    // Each row is written by one thread, so no lock is needed. ParallelFor joins its threads
    // before it returns, so the slope pass finds all heights in place.
    ParallelFor(n, threads, [&](int j) {
        for (int i = 0; i < n; ++i)
            grid.height[size_t(j) * n + i] = float(Exact(-half + i * grid.step, -half + j * grid.step, coarse));
    });
    // Slopes from the neighbouring nodes, one-sided at the edges.
    ParallelFor(n, threads, [&](int j) {
        const int j0 = std::max(0, j - 1), j1 = std::min(n - 1, j + 1);
        for (int i = 0; i < n; ++i) {
            const int i0 = std::max(0, i - 1), i1 = std::min(n - 1, i + 1);
            const size_t at = size_t(j) * n + i;
            grid.nx[at] = float((grid.height[size_t(j) * n + i1] - grid.height[size_t(j) * n + i0]) /
                                ((i1 - i0) * grid.step));
            grid.nz[at] = float((grid.height[size_t(j1) * n + i] - grid.height[size_t(j0) * n + i]) /
                                ((j1 - j0) * grid.step));
        }
    });
}

void Terrain::Build(int threads)
{
    Fill(nearGrid, kNearCells, kNearHalf, false, threads);
    Fill(farGrid, kFarCells, kFarHalf, true, threads);
    // Starting from 0 keeps the maximum from falling below the water line.
    maxHeight = 0;
    for (float h : farGrid.height)
        maxHeight = std::max(maxHeight, double(h));
    for (float h : nearGrid.height)
        maxHeight = std::max(maxHeight, double(h));
}

void Terrain::Grid::Sample(double x, double z, double& h, double* gx, double* gz) const
{
    // Points outside take the edge's value. Stopping just short of cells keeps i at most cells -
    // 1, so the reads at i + 1 stay inside the row.
    const double fx = std::clamp((x + half) / step, 0.0, cells - 1e-9);
    const double fz = std::clamp((z + half) / step, 0.0, cells - 1e-9);
    const int i = int(fx), j = int(fz);
    const double u = fx - i, v = fz - j;
    const int n = cells + 1;
    const size_t a = size_t(j) * n + i;
    auto lerp = [&](const std::vector<float>& f) {
        const double top = f[a] + (f[a + 1] - f[a]) * u;
        const double bottom = f[a + n] + (f[a + n + 1] - f[a + n]) * u;
        return top + (bottom - top) * v;
    };
    h = lerp(height);
    // Pass both slope pointers or neither: gz is written whenever gx is set.
    if (gx) {
        *gx = lerp(nx);
        *gz = lerp(nz);
    }
}

double Terrain::Height(double x, double z) const
{
    double h;
    // The fine grid serves up to 1568 m on both axes, clear of its edge nodes with their one-sided
    // slopes.
    const double inner = kNearHalf * 0.98;
    (std::abs(x) < inner && std::abs(z) < inner ? nearGrid : farGrid).Sample(x, z, h, nullptr, nullptr);
    return h;
}

double Terrain::HeightAndNormal(double x, double z, Vec3& normal) const
{
    double h, gx, gz;
    const double inner = kNearHalf * 0.98;
    (std::abs(x) < inner && std::abs(z) < inner ? nearGrid : farGrid).Sample(x, z, h, &gx, &gz);
    normal = Normalize(Vec3{-gx, 1, -gz});
    return h;
}

Vec3 Terrain::Normal(double x, double z) const
{
    double h, gx, gz;
    const double inner = kNearHalf * 0.98;
    (std::abs(x) < inner && std::abs(z) < inner ? nearGrid : farGrid).Sample(x, z, h, &gx, &gz);
    return Normalize(Vec3{-gx, 1, -gz});
}

} // namespace samplegen
