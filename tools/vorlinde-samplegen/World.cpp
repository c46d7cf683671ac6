/*
 * Lays out the whole landscape from a seed: land, sky, footpath, buildings, standing stones and
 * woods. The constructor runs the steps in a fixed order, since the solids are set on the finished
 * land and the trees are kept off the path, the named places and the sight lines between them.
 * Distances to the path are computed once into a raster, which PathDistance then interpolates.
 * Random choices are hashed from grid or item numbers and the seed, so they don't depend on the
 * order of placement.
 */
#include "World.h"

#include "Noise.h"

namespace samplegen {

using namespace places;

namespace {

// West and east are x coordinates; the half is the extent in z, making the garden 125 m by 80 m.
constexpr double kGardenWest = 45, kGardenEast = 170, kGardenHalf = 40, kWallHeight = 3.2;
// The z of the hall's south face, which follows from the box in BuildHall: centre 34 less half
// depth 6. Change them together.
constexpr double kHallFront = 28;
constexpr double kPathCell = 0.5;

} // namespace

World::World(uint32_t seed, int threads) : seed(seed)
{
    const Terrain::Lake lake{90, -820, 520, 360, 14};
    // The tower's ridge runs south-west to north-east through the tower.
    const std::vector<Terrain::Ridge> ridges{{kTower.x - 330, kTower.z - 300, kTower.x + 300, kTower.z + 280, 85, 120}};
    // The fields are x, z, radius, falloff, height, raise and lowest. The height is a placeholder,
    // as Terrain works it out itself.
    const std::vector<Terrain::Level> levels{
        {kHall.x + 40, kHall.z + 10, 95, 60},       // hall and garden
        {kTower.x, kTower.z, 9, 14, 0, 0.5},        // the tower's foot
        {kTerrace.x, kTerrace.z, 10, 14, 0, 0.6, 1.2}, // the terrace
        {kStones.x, kStones.z, 16, 30, 0, 0, 4},    // the stone ring, above the shore
    };
    // The grids must be filled before anything asks for a height, as Eye does through land.
    land = std::make_unique<Terrain>(seed, lake, ridges, levels);
    land->Build(threads);
    sky = std::make_unique<Sky>(Vec3{-0.38, 0.52, -0.76}, seed + 3, 0.42);
    // PlantTrees keeps a clearing round each of these, so the list has to be set before it runs.
    named = {kHall, kGarden, kTower, kTerrace, kStones};
    // From the courtyard down to the terrace, reaching it from the north-west.
    for (auto [x, z] : std::initializer_list<std::pair<double, double>>{
             {0, -6}, {6, -40}, {30, -110}, {80, -190}, {150, -280}, {178, -362}, {kTerrace.x, kTerrace.z}})
        path.push_back({x, 0, z});
    // Needs the complete path, and must come before PlantTrees, which reads the raster through
    // PathDistance.
    RasterPath();
    BuildHall();
    BuildGarden();
    BuildTower();
    BuildTerrace();
    BuildStones();
    PlantTrees();
}

// The height counts from the land and not from what is built on it. That is why the tower's view
// uses 23.6: its floor lies 22 m up, plus 1.6 for the eye.
Vec3 World::Eye(const Place& place, double height) const
{
    return {place.x, land->Height(place.x, place.z) + height, place.z};
}

double World::ExactPathDistance(double x, double z) const
{
    // Holds the squared distance until the end, so one square root serves all segments; the 25
    // below therefore means 5 m.
    double best = 1e9;
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        const Vec3 a = path[i], b = path[i + 1];
        const double dx = b.x - a.x, dz = b.z - a.z;
        // Clamping to the segment makes points past an end measure to that end. Two equal
        // neighbouring points in the path would divide by zero here.
        const double t = Clamp01(((x - a.x) * dx + (z - a.z) * dz) / (dx * dx + dz * dz));
        const double ex = x - a.x - t * dx, ez = z - a.z - t * dz;
        best = std::min(best, ex * ex + ez * ez);
    }
    // The path bends a little, as trodden ones do.
    if (best > 25)
        return std::sqrt(best);
    // A noise value of 0.5 changes nothing and 1 adds 0.6 m; lower values subtract, so the result
    // can be negative on the centre line.
    return std::sqrt(best) + (Noise2(x / 25, z / 25, seed + 21) - 0.5) * 1.2;
}

void World::RasterPath()
{
    double x0 = 1e9, z0 = 1e9, x1 = -1e9, z1 = -1e9;
    for (const Vec3& p : path) {
        x0 = std::min(x0, p.x);
        z0 = std::min(z0, p.z);
        x1 = std::max(x1, p.x);
        z1 = std::max(z1, p.z);
    }
    constexpr double kMargin = 20;
    pathX0 = x0 - kMargin;
    pathZ0 = z0 - kMargin;
    // One extra node makes up for the rounding down and one closes the last cell: a 50 m span
    // gives 102 nodes, the last at 50.5 m.
    pathColumns = int((x1 - x0 + 2 * kMargin) / kPathCell) + 2;
    pathRows = int((z1 - z0 + 2 * kMargin) / kPathCell) + 2;
    pathRaster.resize(size_t(pathColumns) * pathRows);
    for (int j = 0; j < pathRows; ++j)
        for (int i = 0; i < pathColumns; ++i)
            pathRaster[size_t(j) * pathColumns + i] =
                float(ExactPathDistance(pathX0 + i * kPathCell, pathZ0 + j * kPathCell));
}

double World::PathDistance(double x, double z) const
{
    const double fx = (x - pathX0) / kPathCell, fz = (z - pathZ0) / kPathCell;
    // Outside the raster counts as very far away. The last row and column are left out too,
    // because the interpolation reads one node beyond i and j.
    if (fx < 0 || fz < 0 || fx >= pathColumns - 1 || fz >= pathRows - 1)
        return 1e9;
    const int i = int(fx), j = int(fz);
    const double u = fx - i, v = fz - j;
    const float* a = &pathRaster[size_t(j) * pathColumns + i];
    const double top = a[0] + (a[1] - a[0]) * u, bottom = a[pathColumns] + (a[pathColumns + 1] - a[pathColumns]) * u;
    return top + (bottom - top) * v;
}

void World::BuildHall()
{
    const double g = Ground(0, 34);
    // The base is sunk half a metre so that the walls still meet the ground where it dips.
    const Vec3 base{0, g - 0.5, 34};
    Add(Box(base, 16, 8.5, 6, 0, Material::Plaster));
    // The eaves equal the height of the walls, so the roof starts where they end, and it overhangs
    // them by 0.6 m and 0.8 m.
    Add(GableRoof(base, 16.6, 6.8, 8.5, 14, 0, Material::Roof));
    Add(Box(Vec3{10, g - 0.5, 36}, 0.7, 16, 0.7, 0, Material::Stone)); // chimney
    // The main door in a stone frame, windows on two floors.
    Add(Box(Vec3{0, g - 0.5, kHallFront - 0.12}, 1.9, 4.6, 0.14, 0, Material::Stone));
    // The door's face is at z = 27.7 and the frame's at 27.74, so the door shows in front of the
    // stone instead of being hidden in it.
    Add(Box(Vec3{0, g, kHallFront - 0.2}, 1.3, 3.7, 0.1, 0, Material::Door));
    for (double x : {-12.5, -7.5, 7.5, 12.5})
        for (double y : {1.6, 5.0}) {
            Add(Box(Vec3{x, g + y - 0.15, kHallFront - 0.08}, 0.85, 2.1, 0.08, 0, Material::Stone));
            // The pane's face at 27.82 lies just in front of its surround at 27.84, which shows as
            // a border 0.15 m high and 0.2 m wide.
            Add(Box(Vec3{x, g + y, kHallFront - 0.12}, 0.65, 1.8, 0.06, 0, Material::Glass));
        }
    // A flag by the door, a notice board with the map, a vase on a plinth.
    Add(Cylinder(Vec3{12, Ground(12, 24) - 0.3, 24}, 0.09, 12.5, Material::Wood));
    // Uses the ground at the pole, not below the flag, so the two stay aligned. The flag's edge at
    // x = 12.1 touches the pole's side at 12.09.
    Add(Box(Vec3{13.3, Ground(12, 24) + 10.4, 24}, 1.2, 1.6, 0.04, 0, Material::Flag));
    const double bg = Ground(9, 9);
    // The factor 0.707 is the sine and cosine of 45 degrees, matching the board's yaw; the posts
    // and the board both end 2.1 m up.
    for (double s : {-0.75, 0.75})
        Add(Cylinder(Vec3{9 + s * 0.707, bg - 0.3, 9 - s * 0.707}, 0.07, 2.4, Material::Wood));
    Add(Box(Vec3{9, bg + 1.0, 9}, 0.85, 1.1, 0.05, 45, Material::Board));
    const double vg = Ground(-8, -5);
    Add(Box(Vec3{-8, vg - 0.3, -5}, 0.55, 1.4, 0.55, 32, Material::Stone));
    Add(Ellipsoid(Vec3{-8, vg + 1.75, -5}, Vec3{0.42, 0.5, 0.42}, Material::Vase));
    Add(Cylinder(Vec3{-8, vg + 2.1, -5}, 0.17, 0.5, Material::Vase));
    Add(Cylinder(Vec3{-8, vg + 2.55, -5}, 0.26, 0.09, Material::Vase));
}

void World::BuildGarden()
{
    // One height serves all four walls, which keeps their tops level.
    const double g = Ground(kGardenWest, 0) - 0.4;
    const double midX = (kGardenWest + kGardenEast) / 2, halfX = (kGardenEast - kGardenWest) / 2;
    // Four walls; the west one holds the door to the courtyard.
    Add(Box(Vec3{kGardenWest, g, -21.5}, 0.35, kWallHeight, 18.5, 0, Material::Stone));
    Add(Box(Vec3{kGardenWest, g, 21.5}, 0.35, kWallHeight, 18.5, 0, Material::Stone));
    // Bridges the gap from z = -3 to 3 between the two wall pieces. It ends at 3.5 m, 0.3 m above
    // the rest of the wall.
    Add(Box(Vec3{kGardenWest, g + 2.6, 0}, 0.35, kWallHeight - 2.6 + 0.3, 3, 0, Material::Stone));
    Add(Box(Vec3{kGardenWest, g, 0}, 0.45, 2.6, 1.0, 0, Material::Door));
    Add(Box(Vec3{kGardenEast, g, 0}, 0.35, kWallHeight, kGardenHalf, 0, Material::Stone));
    for (double z : {-kGardenHalf, kGardenHalf})
        Add(Box(Vec3{midX, g, z}, halfX, kWallHeight, 0.35, 0, Material::Stone));
    // Rows of fruit trees either side of the middle walk, and low hedges.
    for (int i = 0; i < 5; ++i)
        for (double z : {-28.0, -16.0, 16.0, 28.0}) {
            // Odd columns shift by 3 m, giving x = 67, 94, 115, 142 and 163, all within the walls.
            const double x = kGardenWest + 22 + i * 24 + (i % 2) * 3;
            const double size = 0.8 + 0.3 * Hash01(i, int(z), seed + 40);
            const double tg = Ground(x, z);
            Add(Cylinder(Vec3{x, tg - 0.3, z}, 0.18 * size, 2.4 * size, Material::Bark));
            // The crown reaches down past the top of the trunk: at size 1 it begins at 1.3 m and
            // the trunk ends at 2.1 m.
            Add(Ellipsoid(Vec3{x, tg + 3.2 * size, z}, Vec3{2.4, 1.9, 2.4} * size, Material::Leaves));
        }
    for (double z : {-8.0, 8.0})
        Add(Box(Vec3{midX + 8, Ground(midX, z) - 0.3, z}, halfX - 26, 0.9, 0.4, 0, Material::Hedge));
}

void World::BuildTower()
{
    const double g = Ground(kTower.x, kTower.z);
    Add(Cylinder(Vec3{kTower.x, g - 1, kTower.z}, 4.2, 23, Material::Stone));
    // Its top is at g + 22, level with the shaft's. The tower view's eye height in TourViews
    // relies on this figure.
    Add(Cylinder(Vec3{kTower.x, g + 21.2, kTower.z}, 4.6, 0.8, Material::Floor));
    // Merlons round the top, low enough to look over.
    for (int k = 0; k < 10; ++k) {
        // Starting at 18 degrees leaves gaps due north and south. The merlons end at g + 22.9,
        // below the eye at 23.6.
        const Vec3 d = Bearing(18 + 36 * k) * 4.0;
        Add(Box(Vec3{kTower.x + d.x, g + 21.9, kTower.z + d.z}, 0.5, 1.0, 0.35, 18 + 36 * k, Material::Stone));
    }
    for (int k = 0; k < 4; ++k) {
        // Centred 4.15 m out with a half size of 0.35, the panes cut through the wall's surface at
        // 4.2 and remain visible.
        const Vec3 d = Bearing(45 + 90 * k) * 4.15;
        Add(Box(Vec3{kTower.x + d.x, g + 12, kTower.z + d.z}, 0.35, 1.6, 0.35, 45 + 90 * k, Material::Glass));
    }
}

void World::BuildTerrace()
{
    const double g = Ground(kTerrace.x, kTerrace.z);
    // A boathouse beside the terrace, seen from across the water.
    const Vec3 house{kTerrace.x + 14, g - 0.5, kTerrace.z - 6};
    Add(Box(house, 4, 3.4, 3, 20, Material::Wood));
    Add(GableRoof(house, 4.4, 3.5, 3.4, 5.6, 20, Material::Roof));
    Add(Box(Vec3{kTerrace.x, g - 0.6, kTerrace.z - 9}, 5, 0.9, 0.3, 20, Material::Stone));
}

void World::BuildStones()
{
    // The stones share the centre's height, which holds because the land is level for 16 m around;
    // even the fallen one is only about 14.3 m out.
    const double g = Ground(kStones.x, kStones.z);
    for (int k = 0; k < 11; ++k) {
        const double a = k * 360.0 / 11 + 8 * (Hash01(k, 1, seed + 50) - 0.5);
        const Vec3 d = Bearing(a) * 9.5;
        const double h = 2.2 + 1.6 * Hash01(k, 2, seed + 50);
        // The 0.4 added to the height makes up for the part sunk in the ground, so h is what
        // stands above it.
        Add(Slab(Vec3{kStones.x + d.x, g - 0.4, kStones.z + d.z}, 0.8 + 0.35 * Hash01(k, 3, seed + 50), h + 0.4, 0.5,
                 a + 90, 0.3, Material::Menhir));
    }
    // One stone has fallen.
    Add(Slab(Vec3{kStones.x + 3, g - 0.2, kStones.z - 14}, 1.6, 0.6, 0.5, 70, 0.2, Material::Menhir));
}

// The woods leave open the lines along which one place sees the place a
// hotspot takes one to.
bool World::OnSightLine(double x, double z) const
{
    const std::pair<Place, Place> lines[] = {{kStones, kHall}, {kStones, kTerrace}, {kHall, kTower}, {kGarden, kTower}};
    for (const auto& [a, b] : lines) {
        const double dx = b.x - a.x, dz = b.z - a.z;
        const double t = Clamp01(((x - a.x) * dx + (z - a.z) * dz) / (dx * dx + dz * dz));
        // Keeps a lane 28 m wide, with rounded ends because t is clamped.
        if (Hyp(x - a.x - t * dx, z - a.z - t * dz) < 14)
            return true;
    }
    return false;
}

void World::PlantTrees()
{
    constexpr double kCell = 16;
    constexpr int kReach = 70;
    for (int j = -kReach; j <= kReach; ++j)
        for (int i = -kReach; i <= kReach; ++i) {
            // One candidate per 16 m cell, moved within it by hashes; the differing seed offsets
            // keep the draws for position, chance, size and kind apart.
            const double x = (i + Hash01(i, j, seed + 60)) * kCell, z = (j + Hash01(i, j, seed + 61)) * kCell;
            const double h = Ground(x, z);
            // Woods on the hillsides, none in the water, on paths or by houses.
            const double wood = Fbm2(x / 260, z / 260, 3, seed + 62);
            // The chance of a tree is 0.04 where wood is 0.45 or less, 0.49 at 0.535 and 0.94 from
            // 0.62 up.
            if (Hash01(i, j, seed + 63) > SmoothStep(0.45, 0.62, wood) * 0.9 + 0.04)
                continue;
            if (h < 2.5 || h > 260 || PathDistance(x, z) < 5)
                continue;
            // Leaves the hall, courtyard and garden bare as one rectangle, with 12 m to spare
            // beyond the east wall.
            if (x > -60 && x < kGardenEast + 12 && z > -60 && z < 60)
                continue;
            const bool near = [&] {
                for (const Place& p : named)
                    if (std::hypot(x - p.x, z - p.z) < 26)
                        return true;
                return false;
            }();
            if (near || OnSightLine(x, z))
                continue;
            const double size = 0.75 + 0.6 * Hash01(i, j, seed + 64);
            // Conifers grow more likely with height: the threshold is 0.45 at 30 m and 0.85 at 150
            // m.
            if (Hash01(i, j, seed + 65) < 0.35 + h / 300) {
                Add(Cylinder(Vec3{x, h - 0.3, z}, 0.22 * size, 2.2 * size, Material::Bark));
                Add(Cone(Vec3{x, h + 1.4 * size, z}, 2.3 * size, 9.5 * size, Material::Needles));
            } else {
                Add(Cylinder(Vec3{x, h - 0.3, z}, 0.3 * size, 3.4 * size, Material::Bark));
                Add(Ellipsoid(Vec3{x, h + 5.6 * size, z}, Vec3{3.4, 3.3, 3.4} * size, Material::Leaves));
            }
        }
    // Two old trees by the courtyard.
    for (auto [x, z] : std::initializer_list<std::pair<double, double>>{{-24, 16}, {-30, -22}, {26, 52}}) {
        // These positions lie inside the rectangle the loop above keeps empty, so no planted tree
        // can collide with their trunks.
        const double h = Ground(x, z);
        Add(Cylinder(Vec3{x, h - 0.3, z}, 0.45, 4.2, Material::Bark));
        Add(Ellipsoid(Vec3{x, h + 7.5, z}, Vec3{5.2, 4.6, 5.2}, Material::Leaves));
    }
}

} // namespace samplegen
