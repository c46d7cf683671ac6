/*
 * Builds world files in memory and saves them. CWorldBytes appends fields to one byte string, the
 * two chunk functions lay out scenes and hotspots with it, WriteWorld puts them together behind
 * the header, and SaveWorld writes the result to disk. The field order mirrors the reader's, so a
 * change to a chunk here needs the same change in WorldReader.cpp. Each chunk is enclosed by
 * BeginChunk and EndChunk, which fills in the length once it is known.
 */
#include "tour/WorldWriter.h"

#include "imaging/Projection.h"
#include "tour/WorldReader.h"
#include "platform/AtomicFile.h"
#include "platform/LittleEndian.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace vorlinde {

CWorldBytes& CWorldBytes::Header(std::int32_t chunkCount, std::int32_t version, std::string_view magic)
{
    // At most four characters are taken; a shorter magic is not padded and would shift the rest of
    // the header.
    Raw(magic.substr(0, 4));
    Int32(0);
    Int32(version);
    Int32(chunkCount);
    return *this;
}

CWorldBytes& CWorldBytes::Int32(std::int32_t value)
{
    AppendLe32(bytes, static_cast<std::uint32_t>(value));
    return *this;
}

CWorldBytes& CWorldBytes::Fixed(double degrees)
{
    return Int32(ToFixed(degrees));
}

CWorldBytes& CWorldBytes::FixedRaw(std::int32_t bits)
{
    return Int32(bits);
}

// The count includes the closing zero: "Hall" is stored as 5 and five bytes, an empty text as 1
// and a single zero.
CWorldBytes& CWorldBytes::String(std::string_view text)
{
    Int32(static_cast<std::int32_t>(text.size() + 1));
    bytes.append(text);
    bytes += '\0';
    return *this;
}

// The count is written as given, whether or not it matches the bytes, and no zero is added.
CWorldBytes& CWorldBytes::RawString(std::int32_t count, std::string_view stored)
{
    Int32(count);
    bytes.append(stored);
    return *this;
}

CWorldBytes& CWorldBytes::Raw(std::string_view stored)
{
    bytes.append(stored);
    return *this;
}

CWorldBytes& CWorldBytes::BeginChunk(std::int32_t id)
{
    // Only one start is remembered, so chunks cannot be nested.
    chunkStart = bytes.size();
    Int32(id);
    Int32(0);
    return *this;
}

CWorldBytes& CWorldBytes::EndChunk()
{
    std::uint32_t length = static_cast<std::uint32_t>(bytes.size() - chunkStart);
    // Overwrites the zero that BeginChunk left behind the id, low byte first: a length of 300
    // becomes 2C 01 00 00 in hex.
    for (int i = 0; i < 4; ++i)
        bytes[chunkStart + 4 + i] = static_cast<char>((length >> (8 * i)) & 0xFF);
    return *this;
}

// Rounds to the nearest 1/65536 degree, so 1.5 becomes 98304. Values out of range are clamped and
// NaN becomes 0 before the cast, which is undefined for both.
std::int32_t ToFixed(double degrees)
{
    if (std::isnan(degrees))
        return 0;
    double scaled = std::round(degrees * world::kFixedOne);
    if (scaled >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    if (scaled <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(scaled);
}

// Tells whether ToFixed can store the value without clamping, using the same rounding. -32768 just
// fits, while 32768 is one step too far.
bool FitsFixed(double degrees)
{
    if (!std::isfinite(degrees))
        return false;
    double scaled = std::round(degrees * world::kFixedOne);
    return scaled >= static_cast<double>(std::numeric_limits<std::int32_t>::min()) &&
           scaled <= static_cast<double>(std::numeric_limits<std::int32_t>::max());
}

void AppendSceneChunk(CWorldBytes& out, const SceneDescription& scene)
{
    out.BeginChunk(world::kCylinderScene + scene.projection);
    out.String(scene.name).String(scene.caption).String(scene.picture).Fixed(scene.panRange);
    // Object movies store their frames in place of an initial view, which is therefore not saved
    // for them.
    if (scene.projection == kProjectionObjectMovie)
        out.Int32(scene.frameCount).Int32(scene.startFrame).Fixed(scene.objectParameter);
    else
        out.Fixed(scene.initialPan).Fixed(scene.initialTilt).Fixed(scene.initialFov);
    out.String(scene.storyText);
    out.EndChunk();
}

void AppendHotspotChunk(CWorldBytes& out, const HotspotDescription& spot)
{
    if (spot.kind == HotspotDescription::Kind::Jump) {
        out.BeginChunk(world::kJumpHotspot);
        out.String(spot.name).String(spot.hint).String(spot.target).Fixed(spot.pan).Fixed(spot.tilt).Int32(spot.tag);
        out.Fixed(spot.approachPan).Fixed(spot.approachTilt).Fixed(spot.approachFov);
        out.Fixed(spot.destinationPan).Fixed(spot.destinationTilt).Fixed(spot.destinationFov);
    } else {
        // The target comes after the position in links.
        out.BeginChunk(world::kLinkHotspot);
        out.String(spot.name).String(spot.hint).Fixed(spot.pan).Fixed(spot.tilt).String(spot.target);
        out.Int32(spot.tag).Int32(spot.linkType);
    }
    out.EndChunk();
}

bool WriteWorld(const TourDescription& tour, std::string& bytes)
{
    std::size_t chunks = 0;
    for (const SceneDescription& scene : tour.scenes) {
        // Another projection would give an id that is not a scene chunk's.
        if (scene.projection < kProjectionCylinder || scene.projection > kProjectionSphere)
            return false;
        // One chunk for the scene and one per hotspot: two scenes with 3 and 0 hotspots make 5.
        chunks += 1 + scene.hotspots.size();
    }
    if (chunks > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        return false;
    CWorldBytes out;
    out.Header(static_cast<std::int32_t>(chunks));
    for (const SceneDescription& scene : tour.scenes) {
        AppendSceneChunk(out, scene);
        // Hotspots must directly follow their scene, as the reader attaches them to the latest
        // one.
        for (const HotspotDescription& spot : scene.hotspots)
            AppendHotspotChunk(out, spot);
    }
    // Assigned only at the end, so a refused tour leaves the caller's bytes untouched.
    bytes = out.Bytes();
    return true;
}

bool SaveWorld(const std::string& path, const TourDescription& tour, std::string* error)
{
    std::string bytes;
    // A refused tour returns before the disk is touched and leaves error as it was; only the file
    // writing is given it.
    if (!WriteWorld(tour, bytes))
        return false;
    return platform::WriteFileAtomically(path, bytes.data(), bytes.size(), error);
}

} // namespace vorlinde
