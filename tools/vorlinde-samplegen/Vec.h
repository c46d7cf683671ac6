#pragma once

#include <algorithm>
#include <cmath>

namespace samplegen {

constexpr double kPi = 3.14159265358979323846;

// World coordinates in metres: x east, y up, z north.
struct Vec3 {
    double x = 0, y = 0, z = 0;
};

inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(Vec3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline Vec3 operator*(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
inline double Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline double Length(Vec3 a) { return std::sqrt(Dot(a, a)); }
inline Vec3 Normalize(Vec3 a) { return a * (1.0 / Length(a)); }
inline Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline Vec3 Mix(Vec3 a, Vec3 b, double t) { return a + (b - a) * t; }

// Cheaper than std::hypot, which guards against overflow we never meet.
inline double Hyp(double a, double b) { return std::sqrt(a * a + b * b); }

inline double Clamp01(double v) { return std::clamp(v, 0.0, 1.0); }
inline double SmoothStep(double e0, double e1, double v)
{
    const double t = Clamp01((v - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

// Direction of a compass bearing in degrees (0 north, 90 east) on the level.
inline Vec3 Bearing(double degrees)
{
    const double a = degrees * kPi / 180;
    return {std::sin(a), 0, std::cos(a)};
}

} // namespace samplegen
