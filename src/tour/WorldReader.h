#pragma once

#include "platform/ByteSource.h"
#include "tour/WorldBuilder.h"

#include <cstdint>
#include <string>

namespace vorlinde {

// Results of reading a world file (".vtw").
enum WorldStatus : int {
    kWorldFailed = 0,
    kWorldLoaded = 1,
    kWorldBadMagic = 10,    // header check only; ReadWorld answers kWorldFailed
    kWorldBadVersion = 20,  // header check only; ReadWorld answers kWorldFailed
    kWorldNoFile = 30,
};

// World file layout: a 16-byte header ("VWLD", an int32 nobody reads, the
// version, the chunk count), then chunks that each start with their id and
// their whole length, the 8 bytes of id and length included.
namespace world {
constexpr char kMagic[4] = {'V', 'W', 'L', 'D'};
constexpr std::int32_t kVersion = 101;
constexpr std::int32_t kCylinderScene = 5000;  // scene chunks are 5000 + projection
constexpr std::int32_t kFlatScene = 5001;
constexpr std::int32_t kObjectScene = 5002;
constexpr std::int32_t kSphereScene = 5003;
constexpr std::int32_t kJumpHotspot = 6000;
constexpr std::int32_t kLinkHotspot = 6001;
constexpr std::int32_t kChunkHeaderSize = 8;
constexpr int kFirstResourceIndex = 2;
constexpr double kFixedOne = 65536.0;  // angles are signed 16.16 fixed point
} // namespace world

// Decodes one world file into builder calls, one per known chunk, in file
// order; hotspot chunks belong to the latest scene chunk. Scene chunks and
// sound or video links are numbered from 2 as resource indices. What was
// built before a failure stays built.
//
// With a picture folder, scene pictures and jump targets are host paths:
// separators turned to "/" and relative names joined to the folder. Without
// one they are passed exactly as stored.
class CWorldReader {
public:
    explicit CWorldReader(IWorldBuilder& builder, std::string pictureFolder = {});

    // kWorldLoaded, kWorldFailed, or kWorldNoFile for a null file. Every call
    // starts afresh.
    int Read(CByteStream* file);

    // kWorldLoaded, kWorldBadMagic or kWorldBadVersion (kWorldFailed when the
    // header is cut short); leaves the file at the first chunk.
    static int ReadHeader(CByteStream& file, std::int32_t& chunkCount);

private:
    // A string field: its count, then that many bytes; the text ends at the
    // first zero. A negative count, or one beyond the file, fails.
    bool ReadString(std::string& text)
    {
        std::int32_t size = 0;
        if (file->ReadInt32(size) && size >= 0 && file->ReadTerminatedText(text, static_cast<std::uint64_t>(size)))
            return true;
        text.clear();
        return false;
    }
    bool ReadFixed(double& value)
    {
        std::int32_t raw = 0;
        if (!file->ReadInt32(raw))
            return false;
        value = raw / world::kFixedOne;
        return true;
    }
    bool ReadInt(std::int32_t& value) { return file->ReadInt32(value); }
    // stored itself without a picture folder, else its host path in resolved.
    const std::string& HostName(const std::string& stored, std::string& resolved) const;

    int ReadPanoramaScene(std::int32_t id);
    int ReadObjectScene();
    int ReadJumpHotspot();
    int ReadLinkHotspot();

    IWorldBuilder& builder;
    std::string pictureFolder;
    CByteStream* file = nullptr;
    int counter = world::kFirstResourceIndex;
    std::string currentKey;
    // Field buffers, reused from chunk to chunk.
    std::string name, caption, picture, story, target, resolved;
};

// Reads the world file at file into builder: kWorldLoaded, kWorldFailed, or
// kWorldNoFile without a file. Names are passed as stored unless a picture
// folder is given (see CWorldReader).
int ReadWorld(CByteStream* file, IWorldBuilder& builder, const std::string& pictureFolder = {});

// Opens path for binary reading and reads it with ReadWorld, resolving
// relative picture names against the file's own folder. 1 success, 0 failure
// (also when the file cannot be opened).
int LoadWorld(const std::string& path, IWorldBuilder& builder);

} // namespace vorlinde
