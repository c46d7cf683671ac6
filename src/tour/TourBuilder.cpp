// How the world file and page readers build a tour.
#include "render/RendererParameters.h"
#include "scene/JumpHotspot.h"
#include "scene/LinkHotspot.h"
#include "scene/SceneNode.h"
#include "tour/TourDescription.h"
#include "tour/TourManager.h"

namespace vorlinde {

namespace {

// What the builder gives every jump hotspot: the target's pan range is
// derived from its picture, and the speed stays the hotspot's default.
constexpr double kDerivedPanRange = 0;
constexpr double kDefaultJumpSpeed = -1;

} // namespace

// Both the scene and its index come from one OpenScene call: its created flag decides whether this
// record's index is stored. Null comes back when OpenScene gives no scene.
CSceneNode* CTourManager::OpenIndexedScene(const std::string& key, double panRange, int projection,
                                           int resourceIndex)
{
    bool created = false;
    CSceneNode* scene = OpenScene(key, panRange, false, projection, &created);
    // A picture named again keeps the index of its first record.
    if (created)
        scene->SetArchiveIndex(resourceIndex);
    return scene;
}

// A second record for a picture already opened still overwrites name, caption, story text and view
// here, although the resource index stays the first one's.
int CTourManager::BuildScene(const SceneRecord& record)
{
    CSceneNode* scene = OpenIndexedScene(record.picture, record.panRange, record.projection, record.resourceIndex);
    if (!scene)
        return 0;
    scene->name = record.name;
    scene->caption = record.caption;
    scene->storyText = record.storyText;
    // A record leaves the other kind's fields at zero, so each branch hands over its own kind's
    // values and a panorama never receives a frame count of 0.
    if (record.projection == kProjectionObjectMovie) {
        scene->SetRendererParameter(kRendererParamFrameCount, record.frameCount);
        scene->SetRendererParameter(kRendererParam3001, record.startFrame);
        scene->objectParameter = record.objectParameter;
    } else {
        scene->SetInitialView(record.initialPan, record.initialTilt, record.initialFov);
    }
    return 1;
}

// Looks the scene up by key, so the hotspot may belong to any scene opened so far, not just the
// latest. The result is 1 only when the scene returned a hotspot.
int CTourManager::BuildHotspot(const HotspotRecord& record)
{
    CSceneNode* scene = FindScene(record.sceneKey);
    if (!scene)
        return 0;
    if (record.kind == HotspotDescription::Kind::Link)
        return scene->AddLinkHotspot(record.name, record.hint, record.pan, record.tilt, record.target,
                                     record.linkType, record.resourceIndex) != nullptr;
    // The record's resource index is not passed on, since a jump has none.
    return scene->AddJumpHotspot(record.name, record.hint, record.pan, record.tilt, record.target,
                                 record.approachPan, record.approachTilt, record.approachFov, record.destinationPan,
                                 record.destinationTilt, record.destinationFov, kDerivedPanRange, record.tag,
                                 kDefaultJumpSpeed) != nullptr;
}

// An unknown key returns 0 before anything is awakened or shown; once the scene is found the
// result is 1, whatever GoToScene does.
int CTourManager::StartAt(const std::string& key)
{
    CSceneNode* scene = FindScene(key);
    if (!scene)
        return 0;
    scene->Awaken(uint32_t(viewWidth), uint32_t(viewHeight));
    GoToScene(key, true);
    return 1;
}

} // namespace vorlinde
