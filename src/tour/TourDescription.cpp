/*
 * Collects a reader's records into plain data. Scenes are appended in the order read, and each
 * hotspot joins the last scene, so a scene's record must come before its hotspots. Texts are
 * copied, because the records only borrow them for the call.
 */
#include "tour/TourDescription.h"

namespace vorlinde {

int CDescriptionBuilder::BuildScene(const SceneRecord& record)
{
    SceneDescription& scene = tour.scenes.emplace_back();
    scene.projection = record.projection;
    scene.name = record.name;
    scene.caption = record.caption;
    scene.picture = record.picture;
    scene.panRange = record.panRange;
    scene.initialPan = record.initialPan;
    scene.initialTilt = record.initialTilt;
    scene.initialFov = record.initialFov;
    scene.frameCount = record.frameCount;
    scene.startFrame = record.startFrame;
    scene.objectParameter = record.objectParameter;
    scene.storyText = record.storyText;
    return 1;
}

int CDescriptionBuilder::BuildHotspot(const HotspotRecord& record)
{
    // After scenes A and B, a hotspot for A is refused even though A exists.
    if (tour.scenes.empty() || tour.scenes.back().picture != record.sceneKey)
        return 0;
    HotspotDescription& spot = tour.scenes.back().hotspots.emplace_back();
    spot.kind = record.kind;
    spot.name = record.name;
    spot.hint = record.hint;
    spot.target = record.target;
    spot.pan = record.pan;
    spot.tilt = record.tilt;
    spot.tag = record.tag;
    // A link keeps the description's default views, a jump its default link type.
    if (record.kind == HotspotDescription::Kind::Jump) {
        // A link record carries 0 for these, which would replace the description's default field
        // of view of 180.
        spot.approachPan = record.approachPan;
        spot.approachTilt = record.approachTilt;
        spot.approachFov = record.approachFov;
        spot.destinationPan = record.destinationPan;
        spot.destinationTilt = record.destinationTilt;
        spot.destinationFov = record.destinationFov;
    } else {
        spot.linkType = record.linkType;
    }
    return 1;
}

// The key is kept even when no scene has it and the result is 0.
int CDescriptionBuilder::StartAt(const std::string& key)
{
    startKey = key;
    for (const SceneDescription& scene : tour.scenes)
        if (scene.picture == key)
            return 1;
    return 0;
}

} // namespace vorlinde
