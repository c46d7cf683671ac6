#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Shapes.h"
#include "Sky.h"
#include "Terrain.h"

namespace samplegen {

// Where the places of the sample tour lie, in metres (x east, z north).
struct Place {
    const char* label; // on the map
    double x, z;
};

namespace places {
constexpr Place kHall{"THE HALL", 0, 0};        // the courtyard before the hall
constexpr Place kGarden{"GARDEN", 110, 0};      // inside the walled garden
constexpr Place kTower{"TOWER", -420, 430};     // on the ridge
constexpr Place kTerrace{"TERRACE", 210, -395}; // on the lake shore
constexpr Place kStones{"STONES", -120, -420};  // a ring of standing stones
} // namespace places

// The valley every picture of the tour is taken in: its land, its sky and
// the things standing on it. Every view is a view of the same world, so
// the tower seen from the hall is the one the tower picture stands on.
class World {
public:
    World(uint32_t seed, int threads);

    const Terrain& Land() const { return *land; }
    const Sky& Air() const { return *sky; }
    const std::vector<Shape>& Things() const { return things; }
    const std::vector<Place>& Places() const { return named; }
    const std::vector<Vec3>& Path() const { return path; }

    // Colour of the bare ground at p with normal n: grass, forest floor,
    // rock, snow, shore, and the paving, paths and beds people made; the
    // distance from the eye decides how fine the grain is.
    Vec3 GroundAlbedo(Vec3 p, Vec3 n, double distance) const;
    // Colour of a thing's surface at p.
    Vec3 Albedo(Material m, Vec3 p, Vec3 n) const;
    // An eye `height` above the ground at a place.
    Vec3 Eye(const Place& place, double height) const;
    // Distance on the level from (x, z) to the path, from a raster near it.
    double PathDistance(double x, double z) const;

private:
    void BuildHall();
    void BuildGarden();
    void BuildTower();
    void BuildTerrace();
    void BuildStones();
    void PlantTrees();
    bool OnSightLine(double x, double z) const;
    void Add(Shape s) { things.push_back(std::move(s)); }
    double Ground(double x, double z) const { return land->Exact(x, z); }
    double ExactPathDistance(double x, double z) const;
    void RasterPath();

    uint32_t seed;
    std::unique_ptr<Terrain> land;
    std::unique_ptr<Sky> sky;
    std::vector<Shape> things;
    std::vector<Place> named;
    std::vector<Vec3> path;
    // Path distances every kPathCell metres over the path's surroundings.
    double pathX0 = 0, pathZ0 = 0;
    int pathColumns = 0, pathRows = 0;
    std::vector<float> pathRaster;
};

} // namespace samplegen
