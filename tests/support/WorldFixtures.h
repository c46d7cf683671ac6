#pragma once

#include "tour/TourDescription.h"
#include "tour/ByteStream.h"
#include "tour/WorldReader.h"
#include "tour/WorldWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vorlinde::test {

// Small world records for fixtures; only what a test cares about is named.
inline SceneDescription Pano(const std::string& picture, int projection = 0, const std::string& name = "")
{
    SceneDescription scene;
    scene.projection = projection;
    scene.name = name.empty() ? picture : name;
    scene.caption = "Caption of " + scene.name;
    scene.picture = picture;
    scene.panRange = 360;
    scene.initialPan = 10;
    scene.initialTilt = -5;
    scene.initialFov = 90;
    scene.storyText = "Story of " + scene.name;
    return scene;
}

inline SceneDescription ObjectMovie(const std::string& picture)
{
    SceneDescription scene = Pano(picture, 2);
    scene.frameCount = 36;
    scene.startFrame = 3;
    scene.objectParameter = 0.25;
    return scene;
}

inline HotspotDescription Link(const std::string& name, int linkType, const std::string& target = "http://x")
{
    HotspotDescription spot;
    spot.kind = HotspotDescription::Kind::Link;
    spot.name = name;
    spot.hint = "Hint " + name;
    spot.target = target;
    spot.pan = 30;
    spot.tilt = 4;
    spot.tag = 7;
    spot.linkType = linkType;
    return spot;
}

inline HotspotDescription Jump(const std::string& name, const std::string& target)
{
    HotspotDescription spot;
    spot.kind = HotspotDescription::Kind::Jump;
    spot.name = name;
    spot.hint = "Hint " + name;
    spot.target = target;
    spot.pan = 120;
    spot.tilt = 1;
    spot.tag = 9;
    spot.approachPan = 121;
    spot.approachTilt = 2;
    spot.approachFov = 60;
    spot.destinationPan = 3;
    spot.destinationTilt = -4;
    spot.destinationFov = 75;
    return spot;
}

// The records world file bytes hold, names as stored.
inline TourDescription ReadRecords(const std::string& bytes)
{
    CByteStream source = CByteStream::FromMemory(bytes.data(), bytes.size());
    CDescriptionBuilder builder;
    EXPECT_EQ(ReadWorld(&source, builder), kWorldLoaded);
    return builder.tour;
}

// The tour written as a world file and read back: angles rounded to 16.16.
inline TourDescription ThroughWorldFile(const TourDescription& tour)
{
    std::string bytes;
    EXPECT_TRUE(WriteWorld(tour, bytes));
    return ReadRecords(bytes);
}

// Assembles a world file chunk by chunk. The header's chunk count is the
// number of chunks added unless the test says otherwise; Offsets() gives the
// byte offset where each chunk ends, for tests that cut files.
class WorldFixture {
public:
    WorldFixture& Scene(const SceneDescription& scene)
    {
        AppendSceneChunk(body, scene);
        return Ended();
    }
    WorldFixture& Hotspot(const HotspotDescription& spot)
    {
        AppendHotspotChunk(body, spot);
        return Ended();
    }
    // A chunk of an id the reader does not know, with payload bytes after its
    // id and length; the stored length may be overridden.
    WorldFixture& Unknown(std::int32_t id, std::size_t payload, std::optional<std::int32_t> length = {})
    {
        body.Int32(id).Int32(length.value_or(static_cast<std::int32_t>(payload + 8)));
        body.Raw(std::string(payload, '\x5A'));
        return Ended();
    }
    // Any chunk, field by field.
    WorldFixture& Chunk(std::int32_t id, const std::function<void(CWorldBytes&)>& fields)
    {
        body.BeginChunk(id);
        fields(body);
        body.EndChunk();
        return Ended();
    }

    std::string Bytes(std::optional<std::int32_t> chunkCount = {}, std::int32_t version = 101,
                      const std::string& magic = "VWLD") const
    {
        CWorldBytes header;
        header.Header(chunkCount.value_or(static_cast<std::int32_t>(ends.size())), version, magic);
        return header.Bytes() + body.Bytes();
    }

    // File offsets (header included) at which each chunk ends.
    std::vector<std::size_t> Offsets() const
    {
        std::vector<std::size_t> offsets;
        for (std::size_t end : ends)
            offsets.push_back(end + kHeaderSize);
        return offsets;
    }

    static constexpr std::size_t kHeaderSize = 16;

private:
    WorldFixture& Ended()
    {
        ends.push_back(body.Size());
        return *this;
    }

    CWorldBytes body;
    std::vector<std::size_t> ends;
};

} // namespace vorlinde::test
