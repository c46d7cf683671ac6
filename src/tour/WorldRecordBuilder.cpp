#include "tour/WorldRecordBuilder.h"

#include "imaging/Projection.h"

namespace vorlinde {

namespace {

// Assigning from these resets a record and keeps its strings' storage.
constinit const SceneDescription kFreshScene;
constinit const HotspotDescription kFreshHotspot;

// What the positional jump call has no argument for.
constexpr int kNoResource = -1;

} // namespace

SceneDescription& CWorldRecordBuilder::PackScene(int projection, const std::string& name, const std::string& caption,
                                                 const std::string& picture, double panRange,
                                                 const std::string& storyText)
{
    SceneDescription& scene = sceneRecord;
    scene = kFreshScene;
    scene.projection = projection;
    scene.name = name;
    scene.caption = caption;
    scene.picture = picture;
    scene.panRange = panRange;
    scene.storyText = storyText;
    return scene;
}

HotspotDescription& CWorldRecordBuilder::PackHotspot(HotspotDescription::Kind kind, const std::string& name,
                                                     const std::string& hint, const std::string& target, double pan,
                                                     double tilt, int tag)
{
    HotspotDescription& hotspot = hotspotRecord;
    hotspot = kFreshHotspot;
    hotspot.kind = kind;
    hotspot.name = name;
    hotspot.hint = hint;
    hotspot.target = target;
    hotspot.pan = pan;
    hotspot.tilt = tilt;
    hotspot.tag = tag;
    return hotspot;
}

int CWorldRecordBuilder::AddScene(int projection, const std::string& name, const std::string& caption,
                                  const std::string& picture, double panRange, double initialPan, double initialTilt,
                                  double initialFov, const std::string& storyText, int resourceIndex)
{
    SceneDescription& scene = PackScene(projection, name, caption, picture, panRange, storyText);
    scene.initialPan = initialPan;
    scene.initialTilt = initialTilt;
    scene.initialFov = initialFov;
    return BuildScene(scene, resourceIndex);
}

int CWorldRecordBuilder::AddObjectScene(const std::string& name, const std::string& caption,
                                        const std::string& picture, double panRange, int frameCount, int startFrame,
                                        double objectParameter, const std::string& storyText, int resourceIndex)
{
    SceneDescription& scene = PackScene(kProjectionObjectMovie, name, caption, picture, panRange, storyText);
    scene.frameCount = frameCount;
    scene.startFrame = startFrame;
    scene.objectParameter = objectParameter;
    return BuildScene(scene, resourceIndex);
}

int CWorldRecordBuilder::AddJumpHotspot(const std::string& sceneKey, const std::string& name,
                                        const std::string& hint, const std::string& target, double pan, double tilt,
                                        int tag, double approachPan, double approachTilt, double approachFov,
                                        double destinationPan, double destinationTilt, double destinationFov)
{
    HotspotDescription& jump = PackHotspot(HotspotDescription::Kind::Jump, name, hint, target, pan, tilt, tag);
    jump.approachPan = approachPan;
    jump.approachTilt = approachTilt;
    jump.approachFov = approachFov;
    jump.destinationPan = destinationPan;
    jump.destinationTilt = destinationTilt;
    jump.destinationFov = destinationFov;
    return BuildHotspot(sceneKey, jump, kNoResource);
}

int CWorldRecordBuilder::AddLinkHotspot(const std::string& sceneKey, const std::string& name,
                                        const std::string& hint, const std::string& target, double pan, double tilt,
                                        int integer, int linkKind, int resourceIndex)
{
    HotspotDescription& link = PackHotspot(HotspotDescription::Kind::Link, name, hint, target, pan, tilt, integer);
    link.linkType = linkKind;
    return BuildHotspot(sceneKey, link, resourceIndex);
}

} // namespace vorlinde
