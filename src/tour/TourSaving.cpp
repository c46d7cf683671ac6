/*
 * Writes the open tour to a world file in stages: the live scenes are copied into plain records,
 * the picture names in those records are rewritten for the file's folder, the records are turned
 * into bytes in memory, and the bytes reach the disk in one atomic write. Renaming touches only
 * the records, so the open tour keeps its keys. The check against overwriting a scene's picture
 * comes before all of this.
 */
#include "tour/TourSaving.h"

#include <filesystem>
#include <system_error>

#include "platform/AtomicFile.h"
#include "render/ObjectRenderer.h"
#include "scene/JumpHotspot.h"
#include "scene/LinkHotspot.h"
#include "scene/SceneNode.h"
#include "tour/TourManager.h"
#include "tour/TourPaths.h"
#include "tour/WorldWriter.h"

namespace vorlinde {

namespace fs = std::filesystem;

namespace {

HotspotDescription DescribeHotspot(const CHotspot& hotspot)
{
    // A hotspot that is neither a jump nor a link keeps the record's default kind and carries only
    // its name, hint and position.
    HotspotDescription spot;
    spot.name = hotspot.name;
    spot.hint = hotspot.HintText();
    spot.pan = hotspot.Pan();
    spot.tilt = hotspot.Tilt();
    if (const auto* jump = dynamic_cast<const CJumpHotspot*>(&hotspot)) {
        spot.kind = HotspotDescription::Kind::Jump;
        spot.target = jump->target;
        spot.tag = jump->tag;
        spot.approachPan = jump->approachPan;
        spot.approachTilt = jump->approachTilt;
        spot.approachFov = jump->approachFov;
        spot.destinationPan = jump->destinationPan;
        spot.destinationTilt = jump->destinationTilt;
        spot.destinationFov = jump->destinationFov;
    } else if (const auto* link = dynamic_cast<const CLinkHotspot*>(&hotspot)) {
        spot.kind = HotspotDescription::Kind::Link;
        spot.target = link->target;
        spot.linkType = link->linkType;
    }
    return spot;
}

SceneDescription DescribeScene(CSceneNode& node)
{
    SceneDescription scene;
    scene.projection = node.GetProjection();
    scene.name = node.name;
    scene.caption = node.caption;
    scene.picture = node.Key();
    scene.panRange = node.RequestedPanRange();
    // Object-movie records carry frames instead of a start view.
    if (scene.projection == kProjectionObjectMovie) {
        node.GetRendererParameter(CObjectRenderer::kParamFrameCount, &scene.frameCount);
        node.GetRendererParameter(CObjectRenderer::kParam3001, &scene.startFrame);
        scene.objectParameter = node.objectParameter;
    } else {
        node.GetInitialView(&scene.initialPan, &scene.initialTilt, &scene.initialFov);
    }
    scene.storyText = node.storyText;
    for (int i = 0; i < node.HotspotCount(); ++i)
        if (const CHotspot* hotspot = node.Hotspot(i))
            scene.hotspots.push_back(DescribeHotspot(*hotspot));
    return scene;
}

// The folder a world at path reads its relative names against, as LoadWorld finds it.
std::string WorldFolder(const std::string& path)
{
    // Made absolute first, because FolderOfPath gives an empty folder for a bare file name.
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    return FolderOfPath(error ? path : absolute.string());
}

} // namespace

TourDescription DescribeTour(const CTourManager& tour)
{
    TourDescription description;
    for (CSceneNode* scene = tour.FirstScene(); scene; scene = tour.NextScene(scene))
        description.scenes.push_back(DescribeScene(*scene));
    return description;
}

std::string StoredPictureName(const std::string& key, const std::string& worldFolder)
{
    std::error_code error;
    // A relative key is taken against the process's current directory. If that fails, the key is
    // stored unchanged.
    const fs::path picture = fs::absolute(ToHostSeparators(key), error);
    if (error)
        return key;
    fs::path folder = fs::absolute(ToHostSeparators(worldFolder), error).lexically_normal();
    if (error)
        return picture.generic_string();
    // "/tours/a/" ends in an empty element, and parent_path turns it into "/tours/a". The root has
    // no relative part and is left alone.
    if (!folder.has_filename() && folder.has_relative_path())
        folder = folder.parent_path();
    // The comparison is by text and follows no links. With folder "/tours/a", "/tours/a/p/x.jpg"
    // gives "p/x.jpg" and is stored so, while "/tours/b/x.jpg" gives "../b/x.jpg", whose leading
    // ".." selects the absolute path.
    const fs::path relative = picture.lexically_normal().lexically_relative(folder);
    const bool below = !relative.empty() && relative != "." && *relative.begin() != "..";
    // An absolute key is kept as it is spelt, so that it reads back byte for byte.
    return below ? relative.generic_string() : picture.generic_string();
}

void StorePicturesFor(TourDescription& tour, const std::string& worldFolder)
{
    for (SceneDescription& scene : tour.scenes) {
        scene.picture = StoredPictureName(scene.picture, worldFolder);
        // Jump targets go through the same function as scene pictures, so a target equal to a
        // scene's key still equals it after renaming; scenes are looked up byte for byte.
        for (HotspotDescription& spot : scene.hotspots)
            if (spot.kind == HotspotDescription::Kind::Jump)
                spot.target = StoredPictureName(spot.target, worldFolder);
    }
}

TourSaveResult SaveTour(const CTourManager& tour, const std::string& path)
{
    TourSaveResult result;
    if (!tour.FirstScene()) {
        result.status = TourSaveStatus::NoScene;
        return result;
    }
    for (CSceneNode* scene = tour.FirstScene(); scene; scene = tour.NextScene(scene)) {
        if (platform::SameFile(path, scene->Key())) {
            result.status = TourSaveStatus::OverwritesPicture;
            result.detail = scene->Key();
            return result;
        }
    }
    TourDescription description = DescribeTour(tour);
    StorePicturesFor(description, WorldFolder(path));
    std::string bytes;
    // The status is still Failed, its initial value, so this exit and the next need only the
    // detail.
    if (!WriteWorld(description, bytes)) {
        result.detail = "a scene has no projection a world file can hold";
        return result;
    }
    if (!platform::WriteFileAtomically(path, bytes.data(), bytes.size(), &result.detail))
        return result;
    result.status = TourSaveStatus::Saved;
    // The writer was handed this string, so it is emptied to leave no text beside Saved.
    result.detail.clear();
    return result;
}

} // namespace vorlinde
