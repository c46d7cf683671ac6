#include "Panorama.h"

#include <limits>

#include "Noise.h"
#include "Parallel.h"

namespace samplegen {

namespace {

constexpr int kSkyStep = 4;
constexpr double kBlendSpan = 0.03; // metres of ground over which four rows may be blended
constexpr double kHazeDistance = 4000; // metres of air that hide ~60% of the land behind
constexpr int kAirSteps = 4096;
constexpr double kAirReach = 12; // in haze distances; beyond it the air hides all

// The share of the light the air takes over t metres, 1 - exp(-t / kHazeDistance),
// from a table: it is asked for at every pixel.
double AirBetween(double t)
{
    static const std::vector<double> table = [] {
        std::vector<double> v(kAirSteps + 2);
        for (int i = 0; i <= kAirSteps + 1; ++i)
            v[size_t(i)] = 1 - std::exp(-double(i) * kAirReach / kAirSteps);
        return v;
    }();
    const double f = std::min(t / kHazeDistance, kAirReach) * (kAirSteps / kAirReach);
    const int i = int(f);
    return table[size_t(i)] + (table[size_t(i) + 1] - table[size_t(i)]) * (f - i);
}

struct Column {
    std::vector<Vec3> colour;
    std::vector<double> depth; // along the ray; infinity for sky
    std::vector<char> water;
    explicit Column(int h) : colour(size_t(h)), depth(size_t(h)), water(size_t(h)) {}
};

class Painter {
public:
    Painter(const World& world, const View& view)
        : world(world), view(view), land(world.Land()), sky(world.Air()), H(view.height), W(view.width)
    {
        eye = world.Eye(view.place, view.eyeHeight);
        const double radius = W / (view.range * kPi / 180);
        tanOfRow.resize(size_t(H));
        cosOfRow.resize(size_t(H));
        sinOfRow.resize(size_t(H));
        for (int y = 0; y < H; ++y) {
            const double e = view.sphere ? (0.5 - (y + 0.5) / H) * kPi : std::atan((H * 0.5 - (y + 0.5)) / radius);
            tanOfRow[size_t(y)] = view.sphere ? std::tan(e) : (H * 0.5 - (y + 0.5)) / radius;
            cosOfRow[size_t(y)] = std::cos(e);
            sinOfRow[size_t(y)] = std::sin(e);
        }
        BinThings();
    }

    // Paints column x into a tile `stride` pixels wide whose first column is x0.
    void Paint(int x, unsigned char* tile, int stride) const;

private:
    double Bearing(double column) const { return view.heading + column / W * view.range; }
    int RowOf(double elevation) const
    {
        elevation = std::clamp(elevation, -kPi / 2 + 1e-6, kPi / 2 - 1e-6);
        if (view.sphere)
            return int(std::floor((0.5 - elevation / kPi) * H));
        const double radius = W / (view.range * kPi / 180);
        return int(std::floor(H * 0.5 - std::tan(elevation) * radius));
    }
    Vec3 Light(Vec3 albedo, Vec3 n) const
    {
        const double sun = std::max(0.0, Dot(n, sky.SunDirection()));
        // Sun, sky and a little light thrown back by the ground.
        return albedo * (sky.SunLight() * (sun * 0.95) + sky.Ambient(n.y) * 0.9 + Vec3{0.10, 0.11, 0.07} * (0.5 - 0.5 * n.y));
    }
    static Vec3 Hazed(Vec3 c, Vec3 haze, double t)
    {
        return Mix(c, haze, AirBetween(t) * 0.92);
    }
    void BinThings();
    void MarchLand(Vec3 flat, const std::vector<Vec3>& dirs, Column& col) const;

    const World& world;
    const View& view;
    const Terrain& land;
    const Sky& sky;
    const int H, W;
    Vec3 eye;
    std::vector<double> tanOfRow, cosOfRow, sinOfRow;
    // For every column, the things that may cover it and the rows they may cover.
    struct Candidate {
        int shape, top, bottom;
    };
    std::vector<std::vector<Candidate>> bins;
};

void Painter::BinThings()
{
    bins.assign(size_t(W), {});
    const auto& things = world.Things();
    for (int i = 0; i < int(things.size()); ++i) {
        const Shape& s = things[size_t(i)];
        int top = 0, bottom = H - 1, first = 0, last = W - 1;
        // Nearest and farthest the footprint lies on the level, which bound
        // the elevations of its top and bottom.
        const double nx = std::clamp(eye.x, s.lo.x, s.hi.x) - eye.x, nz = std::clamp(eye.z, s.lo.z, s.hi.z) - eye.z;
        const double nearest = std::sqrt(nx * nx + nz * nz);
        const double fx = std::max(std::abs(s.lo.x - eye.x), std::abs(s.hi.x - eye.x));
        const double fz = std::max(std::abs(s.lo.z - eye.z), std::abs(s.hi.z - eye.z));
        const double farthest = std::sqrt(fx * fx + fz * fz);
        const double up = std::atan2(s.hi.y - eye.y, s.hi.y > eye.y ? nearest : farthest);
        const double down = std::atan2(s.lo.y - eye.y, s.lo.y < eye.y ? nearest : farthest);
        top = std::max(0, RowOf(up) - 1);
        bottom = std::min(H - 1, RowOf(down) + 1);
        // Standing over or under a thing, every bearing may meet it.
        if (nearest > 1e-3) {
            // The bearings of the footprint's corners, about its middle's.
            const Vec3 d = s.boundCentre - eye;
            double centre = std::atan2(d.x, d.z) * 180 / kPi;
            double left = 0, right = 0;
            for (double cx : {s.lo.x, s.hi.x})
                for (double cz : {s.lo.z, s.hi.z}) {
                    double b = std::atan2(cx - eye.x, cz - eye.z) * 180 / kPi - centre;
                    b -= 360 * std::floor((b + 180) / 360);
                    left = std::min(left, b);
                    right = std::max(right, b);
                }
            centre -= view.heading;
            centre -= 360 * std::floor(centre / 360);
            first = int(std::floor((centre + left) / view.range * W)) - 1;
            last = int(std::ceil((centre + right) / view.range * W)) + 1;
        }
        if (top > bottom)
            continue;
        if (last - first + 1 >= W) {
            first = 0;
            last = W - 1;
        }
        // A partial picture may meet the thing a turn earlier as well.
        for (int turn : {0, -1}) {
            const int shift = view.range >= 360 ? 0 : int(std::lround(turn * 360.0 / view.range * W));
            for (int x = first + shift; x <= last + shift; ++x) {
                const int c = view.range >= 360 ? ((x % W) + W) % W : x;
                if (c >= 0 && c < W)
                    bins[size_t(c)].push_back({i, top, bottom});
            }
            if (view.range >= 360)
                break;
        }
    }
}

void Painter::MarchLand(Vec3 flat, const std::vector<Vec3>& dirs, Column& col) const
{
    int filled = H;
    double prev = 0;
    const double reach = land.Reach(), highest = std::max(0.0, land.MaxHeight());
    for (double d = 0.05; d < reach && filled > 0; d += std::max(0.02, d * 0.02)) {
        const double h = land.Height(eye.x + flat.x * d, eye.z + flat.z * d);
        const double surface = std::max(h, 0.0);
        const double rise = (surface - eye.y) / d;
        while (filled > 0 && tanOfRow[size_t(filled - 1)] <= rise) {
            --filled;
            // Where this row's ray meets ground as high as here.
            const double t = tanOfRow[size_t(filled)];
            double hit = t < 0 ? (surface - eye.y) / t : d;
            hit = std::clamp(hit, prev, d);
            const Vec3 dir = dirs[size_t(filled)];
            col.depth[size_t(filled)] = hit / std::sqrt(dir.x * dir.x + dir.z * dir.z);
            col.water[size_t(filled)] = h < 0;
        }
        prev = d;
        if (filled > 0 && (highest - eye.y) / d < tanOfRow[size_t(filled - 1)])
            break;
    }
    for (int y = 0; y < filled; ++y)
        col.depth[size_t(y)] = std::numeric_limits<double>::infinity();
}

void Painter::Paint(int x, unsigned char* tile, int stride) const
{
    const double bearing = Bearing(x + 0.5);
    const Vec3 flat = samplegen::Bearing(bearing);
    std::vector<Vec3> dirs(static_cast<size_t>(H));
    for (int y = 0; y < H; ++y)
        dirs[size_t(y)] = {flat.x * cosOfRow[size_t(y)], sinOfRow[size_t(y)], flat.z * cosOfRow[size_t(y)]};
    Column col(H);
    MarchLand(flat, dirs, col);
    const Vec3 haze = sky.Haze(flat);
    auto isSky = [&](int y) { return y >= 0 && y < H && !std::isfinite(col.depth[size_t(y)]); };
    // Ground right below the eye changes little from row to row (a sphere's
    // lower rows are millimetres apart on it): there too rows between every
    // fourth are blended.
    auto plainGround = [&](int y) { return y >= 0 && y < H && std::isfinite(col.depth[size_t(y)]) && !col.water[size_t(y)]; };
    auto BlendsGround = [&](int y) {
        const int a = y - y % kSkyStep, b = a + kSkyStep;
        return y != a && plainGround(a) && plainGround(b) &&
               std::abs(col.depth[size_t(b)] - col.depth[size_t(a)]) < kBlendSpan;
    };
    for (int y = 0; y < H; ++y) {
        const Vec3 dir = dirs[size_t(y)];
        const double t = col.depth[size_t(y)];
        if (!std::isfinite(t)) {
            // The sky changes slowly: rows between every fourth are blended.
            if (y % kSkyStep == 0 || !isSky(y - y % kSkyStep) || !isSky(y - y % kSkyStep + kSkyStep))
                col.colour[size_t(y)] = sky.Colour(dir);
        } else if (!col.water[size_t(y)]) {
            if (BlendsGround(y))
                continue;
            Vec3 p = eye + dir * t;
            Vec3 n;
            p.y = land.HeightAndNormal(p.x, p.z, n);
            col.colour[size_t(y)] = Hazed(Light(world.GroundAlbedo(p, n, t), n), haze, t);
        }
    }
    for (int y = 0; y < H; ++y) {
        const int a = y - y % kSkyStep, b = a + kSkyStep;
        if (y != a && ((isSky(a) && isSky(b)) || BlendsGround(y)))
            col.colour[size_t(y)] = Mix(col.colour[size_t(a)], col.colour[size_t(b)], double(y - a) / kSkyStep);
    }
    const auto& things = world.Things();
    for (const Candidate& c : bins[size_t(x)]) {
        const Shape& s = things[size_t(c.shape)];
        // Rows whose land or things are nearer than the whole shape keep them.
        const double nearest = Length(s.boundCentre - eye) - s.boundRadius;
        // Every shape is convex, so the rows it covers in a column are one
        // run: the first miss after a hit ends it.
        bool inside = false;
        for (int y = c.top; y <= c.bottom; ++y) {
            Hit hit;
            const Vec3 dir = dirs[size_t(y)];
            if (col.depth[size_t(y)] < nearest)
                continue;
            if (!s.Intersect(eye, dir, std::numeric_limits<double>::infinity(), hit)) {
                if (inside)
                    break;
                continue;
            }
            inside = true;
            if (hit.t >= col.depth[size_t(y)])
                continue;
            const Vec3 p = eye + dir * hit.t;
            col.depth[size_t(y)] = hit.t;
            col.water[size_t(y)] = 0;
            Vec3 n = hit.normal;
            double occlusion = 1;
            if ((s.material == Material::Leaves || s.material == Material::Needles || s.material == Material::Hedge) &&
                hit.t < 400) {
                // Leafy crowns: clumps turned every way, darker inside and below.
                n = Normalize(n + Vec3{Noise2(p.x * 1.7, p.y * 1.7, 31) - 0.5, Noise2(p.y * 1.7, p.z * 1.7, 32) - 0.5,
                                       Noise2(p.z * 1.7, p.x * 1.7, 33) - 0.5} * 1.6);
                occlusion = 0.55 + 0.45 * Clamp01(0.5 + 0.7 * hit.normal.y);
            }
            col.colour[size_t(y)] = Hazed(Light(world.Albedo(s.material, p, n), n) * occlusion, haze, hit.t);
        }
    }
    // The lake: what stands above the horizon, upside down and stirred by
    // ripples, over the dark water beneath.
    for (int y = 0; y < H; ++y) {
        if (!col.water[size_t(y)])
            continue;
        const Vec3 dir = dirs[size_t(y)];
        const double t = col.depth[size_t(y)];
        const Vec3 p = eye + dir * t;
        const double ripple = (Noise2(p.x / 5, p.z / 2, 91) - 0.5) * 0.016;
        const double up = -dir.y;
        const double mirrored = std::atan2(up, std::sqrt(dir.x * dir.x + dir.z * dir.z)) + ripple;
        int m = RowOf(std::max(0.0005, mirrored));
        m = std::clamp(m, 0, H / 2 - 1);
        Vec3 reflected = col.colour[size_t(m)];
        if (col.water[size_t(m)])
            reflected = sky.Colour(Vec3{dir.x, up, dir.z});
        const double cosine = std::clamp(up, 0.0, 1.0);
        const double grazing = 1 - cosine, g2 = grazing * grazing;
        const double fresnel = 0.3 + 0.7 * g2 * g2 * grazing;
        const Vec3 deep = Light(Vec3{0.05, 0.13, 0.14}, {0, 1, 0});
        col.colour[size_t(y)] = Hazed(Mix(deep, reflected * 0.92, fresnel), haze, t * 0.5);
    }
    for (int y = 0; y < H; ++y) {
        const Vec3 c = col.colour[size_t(y)];
        // Dither so the smooth sky does not band once quantised.
        const double dither = Hash01(x, y, 7) - 0.5;
        auto byte = [&](double v) { return (unsigned char)std::clamp(v * 255 + dither, 0.0, 255.0); };
        unsigned char* px = tile + size_t(y) * stride * 3;
        px[0] = byte(c.x);
        px[1] = byte(c.y);
        px[2] = byte(c.z);
    }
}

} // namespace

Canvas PaintPanorama(const World& world, const View& view, int threads)
{
    Canvas out(view.width, view.height);
    const Painter painter(world, view);
    // Columns are painted into a narrow tile and copied out by rows, which
    // the cache likes far better than writing a whole picture column-wise.
    constexpr int kBlock = 32;
    ParallelFor((view.width + kBlock - 1) / kBlock, threads, [&](int block) {
        const int x0 = block * kBlock, x1 = std::min(view.width, x0 + kBlock);
        std::vector<unsigned char> tile(size_t(kBlock) * view.height * 3);
        for (int x = x0; x < x1; ++x)
            painter.Paint(x, &tile[size_t(x - x0) * 3], kBlock);
        for (int y = 0; y < view.height; ++y)
            std::copy_n(&tile[size_t(y) * kBlock * 3], (x1 - x0) * 3, &out.rgb[(size_t(y) * view.width + x0) * 3]);
    });
    return out;
}

} // namespace samplegen
