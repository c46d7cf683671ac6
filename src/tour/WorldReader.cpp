/*
 * Decodes a world file into calls on an IWorldBuilder. LoadWorld opens the file and finds its
 * folder, ReadWorld makes a reader, and Read checks the header and hands each known chunk to the
 * method for its id. Those methods share the field buffers, the key of the latest scene and a
 * running resource number. Fields must be read in exactly the order WorldWriter.cpp writes them,
 * because known chunks are stepped through field by field and not by their stored length.
 */
#include "tour/WorldReader.h"

#include "platform/FileHandle.h"
#include "tour/TourPaths.h"

#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

namespace vorlinde {

// The builder is kept by reference and must outlive the reader.
CWorldReader::CWorldReader(IWorldBuilder& builder, std::string pictureFolder)
    : builder(builder), pictureFolder(std::move(pictureFolder))
{
}

int CWorldReader::ReadHeader(CByteStream& file, std::int32_t& chunkCount)
{
    char magic[4];
    std::int32_t ignored = 0;
    std::int32_t version = 0;
    if (!file.Read(magic, sizeof magic))
        return kWorldFailed;
    if (std::memcmp(magic, world::kMagic, sizeof magic) != 0)
        return kWorldBadMagic;
    // The first number is read only to step over it, so that the version comes next.
    if (!file.ReadInt32(ignored) || !file.ReadInt32(version))
        return kWorldFailed;
    if (version != world::kVersion)
        return kWorldBadVersion;
    if (!file.ReadInt32(chunkCount))
        return kWorldFailed;
    return kWorldLoaded;
}

// The answer refers either to stored or to the resolved buffer. The next call with the same buffer
// overwrites it, so a name that must last has to be copied, as the scene methods do with
// currentKey.
const std::string& CWorldReader::HostName(const std::string& stored, std::string& resolved) const
{
    if (pictureFolder.empty())
        return stored;
    ResolvePictureName(pictureFolder, stored, resolved);
    return resolved;
}

int CWorldReader::ReadPanoramaScene(std::int32_t id)
{
    std::int32_t length = 0;
    double panRange = 0, pan = 0, tilt = 0, fov = 0;
    if (!ReadInt(length) || !ReadString(name) || !ReadString(caption) || !ReadString(picture) ||
        !ReadFixed(panRange) || !ReadFixed(pan) || !ReadFixed(tilt) || !ReadFixed(fov) || !ReadString(story))
        return kWorldFailed;
    const std::string& key = HostName(picture, resolved);
    // Scene ids are 5000 plus the projection, so a sphere chunk, 5003, passes 3.
    if (builder.AddScene(id - world::kCylinderScene, name, caption, key, panRange, pan, tilt, fov, story, counter) != 1)
        return kWorldFailed;
    // Set only once the builder has accepted the scene: the hotspot chunks that follow are
    // attached by this key, and it must be the resolved name the builder was given.
    currentKey.assign(key);
    ++counter;
    return kWorldLoaded;
}

// Differs from a panorama after the pan range: frame count, start frame and the object parameter
// stand where the initial view would be. Key and counter move on as for other scenes.
int CWorldReader::ReadObjectScene()
{
    std::int32_t length = 0, frameCount = 0, startFrame = 0;
    double panRange = 0, parameter = 0;
    if (!ReadInt(length) || !ReadString(name) || !ReadString(caption) || !ReadString(picture) ||
        !ReadFixed(panRange) || !ReadInt(frameCount) || !ReadInt(startFrame) || !ReadFixed(parameter) ||
        !ReadString(story))
        return kWorldFailed;
    const std::string& key = HostName(picture, resolved);
    if (builder.AddObjectScene(name, caption, key, panRange, frameCount, startFrame, parameter, story, counter) != 1)
        return kWorldFailed;
    currentKey.assign(key);
    ++counter;
    return kWorldLoaded;
}

// The hotspot goes to the scene in currentKey. The target passes through HostName as scene
// pictures do, because both must give the same key for the jump to find its scene.
int CWorldReader::ReadJumpHotspot()
{
    std::int32_t length = 0, tag = 0;
    double pan = 0, tilt = 0, approachPan = 0, approachTilt = 0, approachFov = 0;
    double destinationPan = 0, destinationTilt = 0, destinationFov = 0;
    if (!ReadInt(length) || !ReadString(name) || !ReadString(caption) || !ReadString(target) ||
        !ReadFixed(pan) || !ReadFixed(tilt) || !ReadInt(tag) || !ReadFixed(approachPan) ||
        !ReadFixed(approachTilt) || !ReadFixed(approachFov) || !ReadFixed(destinationPan) ||
        !ReadFixed(destinationTilt) || !ReadFixed(destinationFov))
        return kWorldFailed;
    // The caption buffer holds the hint here.
    int built = builder.AddJumpHotspot(currentKey, name, caption, HostName(target, resolved), pan, tilt, tag, approachPan,
                                       approachTilt, approachFov, destinationPan, destinationTilt, destinationFov);
    return built == 1 ? kWorldLoaded : kWorldFailed;
}

int CWorldReader::ReadLinkHotspot()
{
    std::int32_t length = 0, integer = 0, kind = 0;
    double pan = 0, tilt = 0;
    // Unlike in a jump chunk, the position comes before the target.
    if (!ReadInt(length) || !ReadString(name) || !ReadString(caption) || !ReadFixed(pan) || !ReadFixed(tilt) ||
        !ReadString(target) || !ReadInt(integer) || !ReadInt(kind))
        return kWorldFailed;
    // Sounds and videos are the only links with media of their own.
    int resourceIndex = -1;
    // Takes its number from the same counter as the scenes. For a scene, a sound, a label and
    // another scene the indices are 2, 3, -1 and 4.
    if (kind == 1 || kind == 2)
        resourceIndex = counter++;
    // Link targets are addresses or media names, passed on as written.
    int built = builder.AddLinkHotspot(currentKey, name, caption, target, pan, tilt, integer, kind, resourceIndex);
    return built == 1 ? kWorldLoaded : kWorldFailed;
}

int CWorldReader::Read(CByteStream* source)
{
    if (!source)
        return kWorldNoFile;
    file = source;
    // Numbering and current scene start over, so a second file read with the same reader gets the
    // same indices as with a new one.
    counter = world::kFirstResourceIndex;
    currentKey.clear();

    std::int32_t chunkCount = 0;
    // The header's separate answers for a wrong magic or version are merged into one failure here.
    if (ReadHeader(*file, chunkCount) != kWorldLoaded)
        return kWorldFailed;

    // Every pass reads at least a chunk id, so a false count cannot make the
    // loop outlast the bytes.
    for (std::int32_t i = 0; i < chunkCount && !file->HitEnd(); ++i) {
        std::int32_t id = 0;
        if (!file->ReadInt32(id))
            return kWorldFailed;
        int result = kWorldLoaded;
        switch (id) {
        case world::kCylinderScene:
        case world::kFlatScene:
        case world::kSphereScene:
            result = ReadPanoramaScene(id);
            break;
        case world::kObjectScene:
            result = ReadObjectScene();
            break;
        case world::kJumpHotspot:
            result = ReadJumpHotspot();
            break;
        case world::kLinkHotspot:
            result = ReadLinkHotspot();
            break;
        default: {
            // Unknown chunks are skipped by their length. One shorter than its
            // own id and length would step backwards, and one reaching past the
            // end of the file is cut: both end the load.
            std::int32_t length = 0;
            // The length includes the 8 bytes already read: 20 skips 12 more, and 8 skips none.
            // The lower bound is tested before the cast, as a negative difference would become a
            // huge unsigned skip.
            if (!file->ReadInt32(length) || length < world::kChunkHeaderSize ||
                !file->Skip(static_cast<std::uint64_t>(length - world::kChunkHeaderSize)))
                result = kWorldFailed;
            break;
        }
        }
        // One bad chunk ends the load, since the position of the next chunk is no longer known
        // after a cut field.
        if (result != kWorldLoaded)
            return kWorldFailed;
    }
    return kWorldLoaded;
}

int ReadWorld(CByteStream* file, IWorldBuilder& builder, const std::string& pictureFolder)
{
    CWorldReader reader(builder, pictureFolder);
    return reader.Read(file);
}

int LoadWorld(const std::string& path, IWorldBuilder& builder)
{
    platform::FileHandle stream = platform::OpenFile(path, "rb");
    if (!stream)
        return kWorldFailed;
    std::error_code error;
    // Made absolute so that a bare "tour.vtw" still yields the folder it lies in. If that fails,
    // the path is used as given.
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    std::string folder = FolderOfPath(error ? path : absolute.string());
    CByteStream source = CByteStream::FromFile(stream.get());
    // Narrows the result to the 1 or 0 that callers are promised.
    return ReadWorld(&source, builder, folder) == kWorldLoaded ? kWorldLoaded : kWorldFailed;
}

} // namespace vorlinde
