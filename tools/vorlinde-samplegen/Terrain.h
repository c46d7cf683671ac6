#pragma once

#include <cstdint>
#include <vector>

#include "Vec.h"

namespace samplegen {

// The land: rolling hills, a ring of ridged mountains, a lake basin below
// the water line (height 0) and the hand-made shapes of a place (ridges to
// stand a tower on, level ground for houses). Heights are kept on two grids,
// a fine one near the middle and a coarse one out to the mountains, so the
// painters can ask for them millions of times.
class Terrain {
public:
    struct Ridge {
        double ax, az, bx, bz, height, width;
    };
    struct Level {
        double x, z, radius, falloff;
        double height = 0; // filled in: the natural height at the centre, plus raise
        double raise = 0;
        double lowest = -1e9; // level ground stays above this, as a terrace above the water
    };
    struct Lake {
        double x, z, rx, rz, depth;
    };

    Terrain(uint32_t seed, Lake lake, std::vector<Ridge> ridges, std::vector<Level> levels);

    // Fills the grids, on `threads` threads.
    void Build(int threads);

    double Height(double x, double z) const;
    Vec3 Normal(double x, double z) const;
    // Both at once, for the painters' inner loops.
    double HeightAndNormal(double x, double z, Vec3& normal) const;
    double Exact(double x, double z) const;
    double MaxHeight() const { return maxHeight; }
    // How far the painters look, in metres.
    double Reach() const { return 0.96 * kFarHalf; }

private:
    static constexpr int kNearCells = 1024;
    static constexpr double kNearHalf = 1600;
    static constexpr int kFarCells = 1536;
    static constexpr double kFarHalf = 16000;

    struct Grid {
        int cells = 0;
        double half = 0, step = 0;
        std::vector<float> height, nx, nz;
        void Sample(double x, double z, double& h, double* gx, double* gz) const;
    };

    // Coarse leaves out octaves finer than the far grid can hold.
    double Natural(double x, double z, bool coarse = false) const;
    double Exact(double x, double z, bool coarse) const;
    void Fill(Grid& grid, int cells, double half, bool coarse, int threads) const;

    uint32_t seed;
    Lake lake;
    std::vector<Ridge> ridges;
    std::vector<Level> levels;
    Grid nearGrid, farGrid;
    double maxHeight = 0;
};

} // namespace samplegen
