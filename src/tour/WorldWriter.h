#pragma once

#include "tour/TourDescription.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vorlinde {

// Assembles the bytes of a world file field by field, little-endian. Chunks
// are opened with BeginChunk and closed with EndChunk, which fills in their
// length; nothing checks that the result is a sensible world, so tests can
// build broken files the same way as good ones.
class CWorldBytes {
public:
    // The 16-byte header; magic must hold 4 characters.
    CWorldBytes& Header(std::int32_t chunkCount, std::int32_t version = 101, std::string_view magic = "VWLD");
    CWorldBytes& Int32(std::int32_t value);
    CWorldBytes& Fixed(double degrees);        // rounded to 16.16, saturated
    CWorldBytes& FixedRaw(std::int32_t bits);  // the int32 as stored
    // A string as writers store it: text, a terminating zero, counted.
    CWorldBytes& String(std::string_view text);
    // A string field with any stored count and bytes.
    CWorldBytes& RawString(std::int32_t count, std::string_view bytes);
    CWorldBytes& Raw(std::string_view bytes);

    // Starts a chunk with its id and a length to be filled in by EndChunk.
    CWorldBytes& BeginChunk(std::int32_t id);
    CWorldBytes& EndChunk();

    const std::string& Bytes() const { return bytes; }
    std::size_t Size() const { return bytes.size(); }

private:
    std::string bytes;
    std::size_t chunkStart = 0;
};

// The 16.16 fixed-point form of an angle, rounded to nearest and saturated to
// the int32 range; not-a-number gives 0.
std::int32_t ToFixed(double degrees);
// True when degrees is finite and inside the range 16.16 can hold.
bool FitsFixed(double degrees);

// Chunks for one record each.
void AppendSceneChunk(CWorldBytes& out, const SceneDescription& scene);
void AppendHotspotChunk(CWorldBytes& out, const HotspotDescription& hotspot);

// The whole world file of a tour: the header, then every scene followed by its
// hotspots. False when a scene's projection is not 0 to 3.
bool WriteWorld(const TourDescription& tour, std::string& bytes);
// Writes the world file to path, whole or not at all; false when it cannot be
// made or written (the reason in *error when given), leaving path as it was.
bool SaveWorld(const std::string& path, const TourDescription& tour, std::string* error = nullptr);

} // namespace vorlinde
