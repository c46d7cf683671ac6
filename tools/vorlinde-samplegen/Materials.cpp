// Surface colours of the ground and of the things on it.
#include "World.h"

#include "Noise.h"

namespace samplegen {

using namespace places;

namespace {

// Places stand on round coordinates; patterns made of cells are shifted so
// that no cell edge runs through an eye, where a panorama's wrap would cut it.
constexpr double kCellShift = 0.371;

// Mortar lines between courses of blocks `w` wide and `h` high.
double Courses(double along, double y, double w, double h)
{
    const double row = std::floor(y / h);
    // Shifts every second course by half a block, as in a brick bond.
    const double u = along / w + row * 0.5;
    const double fu = u - std::floor(u), fy = y / h - row;
    // The joint takes 4% of a block's width and 8% of its height; for blocks of 0.9 by 0.45 that
    // is 0.036 both ways.
    return (fu < 0.04 || fy < 0.08) ? 0.7 : 1.0;
}

} // namespace

// Lays the colour on in order, each layer over the last: meadow, woods, rock, snow, shore, made
// ground, flowers. Moving a layer changes what hides what. distance controls the fineness of the
// grain and which patterns are left out.
Vec3 World::GroundAlbedo(Vec3 p, Vec3 n, double distance) const
{
    // Grain only as fine as can be seen from here, or far slopes shimmer.
    double detail = 0.5;
    if (distance < 1500)
        detail += (Noise2(p.x / 3.0, p.z / 3.0, seed + 70) - 0.5) * SmoothStep(1500, 300, distance);
    else
        detail = 0.5 + (Noise2(p.x / 60, p.z / 60, seed + 77) - 0.5) * 0.6;
    // The two weights add up to 1 here and in the next step, so finer grain joins in without
    // shifting the average of detail.
    if (distance < 60)
        detail = detail * 0.6 + 0.4 * Noise2(p.x / 0.35, p.z / 0.35, seed + 75);
    if (distance < 12)
        detail = detail * 0.75 + 0.25 * Noise2(p.x / 0.06, p.z / 0.06, seed + 78); // blades of grass
    // Beyond a few kilometres the air hides meadow patches and dry spots.
    const bool far = distance > 3000;
    const double patch = far ? 0.5 : Noise2(p.x / 90, p.z / 90, seed + 71);
    Vec3 c = Mix(Vec3{0.27, 0.42, 0.14}, Vec3{0.42, 0.50, 0.20}, patch);
    if (p.y > 2.5 && p.y < 600) {
        if (!far)
            c = Mix(c, Vec3{0.52, 0.50, 0.30}, SmoothStep(0.7, 0.9, Noise2(p.x / 40, p.z / 40, seed + 72)) * 0.6);
        // Woods seen from afar: dark crowns over the floor.
        const double r = std::max(std::abs(p.x), std::abs(p.z));
        // r measures from the world's centre in square rings. Woods start at 700 and reach full
        // strength at 1400; they thin out between heights of 350 and 600.
        if (r > 700) {
            const double wood = Fbm2(p.x / 260, p.z / 260, 3, seed + 62);
            const double w = SmoothStep(0.5, 0.62, wood) * SmoothStep(600, 350, p.y);
            c = Mix(c, Vec3{0.12, 0.22, 0.10} * (0.7 + 0.6 * detail), w * SmoothStep(700, 1400, r));
        }
    }
    const double steep = 1 - n.y;
    const Vec3 rock = Vec3{0.47, 0.44, 0.42} * (0.75 + 0.5 * detail);
    // Height counts as extra steepness: at 1300 it adds 0.4, so even level ground is almost all
    // rock, while below 300 it subtracts and a slope must be steeper to show rock.
    c = Mix(c, rock, SmoothStep(0.22, 0.42, steep + (p.y - 300) / 2500));
    if (p.y > 1000) {
        // Noise moves the snow line between 1250 and 1550. Snow thins as steep rises from 0.25 and
        // is gone at 0.45, leaving cliffs bare.
        const double snowLine = 1250 + 300 * Noise2(p.x / 300, p.z / 300, seed + 73);
        c = Mix(c, Vec3{0.93, 0.94, 0.97}, SmoothStep(snowLine, snowLine + 120, p.y) * SmoothStep(0.45, 0.25, steep));
    }
    c = Mix(c, Vec3{0.64, 0.60, 0.48}, SmoothStep(1.6, 0.4, p.y)); // shore
    // Made ground: the path, the courtyard, the garden lawn and beds.
    if (p.x > -40 && p.x < 260 && p.z > -440 && p.z < 60) {
        const double path = PathDistance(p.x, p.z);
        if (path < 2.5)
            c = Mix(c, Vec3{0.60, 0.55, 0.45} * (0.8 + 0.4 * detail), SmoothStep(2.5, 1.3, path));
    }
    // Scaling z by 0.7 makes the yard an ellipse, 17 to each side in x and about 24 in z, with its
    // centre 8 beyond the hall's.
    const double yard = Hyp(p.x - kHall.x, (p.z - kHall.z - 8) * 0.7);
    if (yard < 17) {
        // Raked gravel, a little worn toward the door.
        const double grit = Noise2(p.x / 0.05, p.z / 0.05, seed + 79);
        const Vec3 gravel = Vec3{0.68, 0.62, 0.52} * (0.8 + 0.25 * grit + 0.1 * detail);
        c = Mix(c, gravel, SmoothStep(17, 15.5, yard));
    }
    if (p.x > 45 && p.x < 170 && std::abs(p.z) < 40) {
        const double stripe = std::fmod(std::abs(p.x), 6) < 3 ? 1.0 : 0.9;
        // Assigned, not mixed, so the lawn replaces whatever the layers above painted inside the
        // garden and ends in a hard edge.
        c = Vec3{0.26, 0.48, 0.17} * (stripe * (0.9 + 0.2 * detail));
        if (std::abs(p.z) < 1.6)
            c = Vec3{0.62, 0.57, 0.48} * (0.85 + 0.3 * detail); // the walk
        else if (std::abs(p.z) > 35.5 || p.x > 165.5) {
            // Flower beds along the walls.
            const double f = Hash01(int(std::floor(p.x * 4 + kCellShift)), int(std::floor(p.z * 4 + kCellShift)), seed + 74);
            // Each cell, a quarter unit wide, draws one number: 30% red, 25% yellow, 15% violet
            // and the remaining 30% green leaves.
            const Vec3 bloom = f < 0.3 ? Vec3{0.85, 0.20, 0.25} : f < 0.55 ? Vec3{0.95, 0.80, 0.25}
                               : f < 0.7 ? Vec3{0.60, 0.35, 0.75} : Vec3{0.20, 0.40, 0.15};
            c = bloom * (0.8 + 0.3 * detail);
        }
    }
    const double ring = Hyp(p.x - kStones.x, p.z - kStones.z);
    if (ring < 13)
        c = Mix(c, Vec3{0.45, 0.42, 0.30}, SmoothStep(2.5, 0.5, std::abs(ring - 9.5)) * 0.5);
    if (distance > 2 && distance < 30 && ring < 60) {
        // Meadow flowers near the stones.
        const double f = Hash01(int(std::floor(p.x * 14 + kCellShift)), int(std::floor(p.z * 14 + kCellShift)), seed + 76);
        // About 7 cells in 1000 hold a flower, half of them in each colour.
        if (f > 0.993)
            c = f > 0.9965 ? Vec3{0.92, 0.90, 0.80} : Vec3{0.85, 0.75, 0.30};
    }
    // At the average detail of 0.5 the factor is 1, so this adds grain without changing the
    // overall brightness.
    return c * (0.85 + 0.3 * detail);
}

Vec3 World::Albedo(Material m, Vec3 p, Vec3 n) const
{
    // Picks the horizontal axis that runs along the wall: one facing x is patterned along z, and
    // one facing z along x.
    const double along = std::abs(n.x) > std::abs(n.z) ? p.z : p.x;
    const auto Grain = [&] { return Fbm2(along * 2.0 + p.y * 0.3, p.y * 2.0, 3, seed + 80); };
    // Grain is worked out only for the materials listed below. A new case that reads it must join
    // the list, or it gets this flat 0.5.
    double grain = 0.5;
    if (m == Material::Stone || m == Material::Floor || m == Material::Roof || m == Material::Door ||
        m == Material::Glass || m == Material::Bark || m == Material::Menhir || m == Material::Vase)
        grain = Grain();
    switch (m) {
    case Material::Plaster:
        return Vec3{0.86, 0.81, 0.70} * (0.88 + 0.2 * Fbm2(along / 2, p.y / 2, 3, seed + 81));
    case Material::Stone:
        return Vec3{0.58, 0.55, 0.50} * (Courses(along, p.y, 0.9, 0.45) * (0.8 + 0.35 * grain));
    case Material::Floor:
        return Vec3{0.62, 0.60, 0.55} * (Courses(p.x + kCellShift, p.z + kCellShift, 1.2, 1.2) * (0.8 + 0.3 * grain));
    case Material::Roof: {
        // fmod keeps the sign of its argument, and a negative remainder would always pass as a
        // joint; adding 100 keeps it positive down to a height of -100. The door's planks do the
        // same.
        const double course = std::fmod(p.y + 100, 0.32) < 0.05 ? 0.65 : 1.0;
        return Vec3{0.58, 0.24, 0.16} * (course * (0.8 + 0.35 * grain));
    }
    case Material::Wood:
        return Vec3{0.46, 0.33, 0.21} * (0.75 + 0.4 * Fbm2(along * 8, p.y * 0.5, 2, seed + 82));
    case Material::Door: {
        const double plank = std::fmod(along + 100, 0.22) < 0.02 ? 0.6 : 1.0;
        return Vec3{0.42, 0.17, 0.09} * (plank * (0.8 + 0.3 * grain));
    }
    case Material::Glass:
        return Vec3{0.12, 0.16, 0.22} * (0.8 + 0.4 * SmoothStep(0.3, 0.7, grain));
    case Material::Leaves:
    case Material::Needles:
    case Material::Hedge: {
        // Height is added to one axis and taken from the other, so the clumps also change up a
        // vertical side.
        const double clump = Fbm2(p.x * 1.1 + p.y * 0.7, p.z * 1.1 - p.y * 0.7, 3, seed + 83);
        const Vec3 base = m == Material::Leaves   ? Vec3{0.24, 0.42, 0.13}
                          : m == Material::Needles ? Vec3{0.12, 0.26, 0.13}
                                                   : Vec3{0.17, 0.34, 0.12};
        return base * (0.35 + 1.1 * clump);
    }
    case Material::Bark:
        return Vec3{0.33, 0.25, 0.18} * (0.7 + 0.4 * grain);
    case Material::Board: {
        // The map on the board: blue water, green hills, a red mark.
        const double u = along - 9, v = p.y;
        Vec3 c{0.86, 0.81, 0.64};
        if (Noise2(u * 3, v * 3, seed + 84) > 0.62)
            c = {0.35, 0.55, 0.75};
        // Tested after the water, so the frame covers it: everything more than 0.5 from the
        // board's middle, and the lowest 0.05 of each unit of height.
        if (std::abs(u) > 0.5 || v - std::floor(v) < 0.05)
            c = {0.35, 0.25, 0.15};
        return c;
    }
    case Material::Menhir: {
        const double lichen = SmoothStep(0.62, 0.8, Fbm2(along * 2, p.y * 2, 3, seed + 85)) * 0.6;
        return Mix(Vec3{0.47, 0.46, 0.43} * (0.7 + 0.5 * grain), Vec3{0.58, 0.58, 0.40}, lichen);
    }
    case Material::Flag:
        // The bands repeat every 0.8 of height, with a pale stripe 0.24 high in the middle. At p.y
        // = 2 the band starts at 1.6, the difference is 0.4, and the point is pale.
        return std::abs(p.y - std::floor(p.y * 1.25) / 1.25 - 0.4) < 0.12 ? Vec3{0.95, 0.92, 0.85}
                                                                          : Vec3{0.70, 0.10, 0.12};
    case Material::Vase:
        return Vec3{0.72, 0.40, 0.24} * (0.85 + 0.2 * grain);
    }
    // Plain grey for a material that has no case above.
    return {0.5, 0.5, 0.5};
}

} // namespace samplegen
