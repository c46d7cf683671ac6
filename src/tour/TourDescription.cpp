/*
 * Collects a reader's calls as plain data instead of opening scenes. Scene calls append to
 * tour.scenes and hotspot calls append to the last scene there, so a scene has to be added before
 * its hotspots. Values that a kind of record does not carry keep the defaults of the description
 * structs, and resource indexes are dropped.
 */
#include "tour/TourDescription.h"

#include "imaging/Projection.h"
namespace vorlinde {

// Accepts whatever it is given, repeated or empty pictures included, and answers 1.
int CDescriptionBuilder::AddScene(int projection, const std::string& name, const std::string& caption,
                                  const std::string& picture, double panRange, double initialPan, double initialTilt,
                                  double initialFov, const std::string& storyText, int)
{
    // The reference holds only until the next scene is appended, which may move the vector's
    // elements; do not keep it beyond the call.
    SceneDescription& scene = tour.scenes.emplace_back();
    scene.projection = projection;
    scene.name = name;
    scene.caption = caption;
    scene.picture = picture;
    scene.panRange = panRange;
    scene.initialPan = initialPan;
    scene.initialTilt = initialTilt;
    scene.initialFov = initialFov;
    scene.storyText = storyText;
    return 1;
}

int CDescriptionBuilder::AddObjectScene(const std::string& name, const std::string& caption,
                                        const std::string& picture, double panRange, int frameCount, int startFrame,
                                        double objectParameter, const std::string& storyText, int)
{
    SceneDescription& scene = tour.scenes.emplace_back();
    // The projection is implied by the kind of record, so it is set here rather than passed in.
    scene.projection = kProjectionObjectMovie;
    scene.name = name;
    scene.caption = caption;
    scene.picture = picture;
    scene.panRange = panRange;
    scene.frameCount = frameCount;
    scene.startFrame = startFrame;
    scene.objectParameter = objectParameter;
    scene.storyText = storyText;
    return 1;
}

int CDescriptionBuilder::AddJumpHotspot(const std::string& sceneKey, const std::string& name,
                                        const std::string& hint, const std::string& target, double pan, double tilt,
                                        int tag, double approachPan, double approachTilt, double approachFov,
                                        double destinationPan, double destinationTilt, double destinationFov)
{
    // The empty test must come first, as back() on an empty vector is undefined. Only the last
    // scene counts: after scenes a and b, a hotspot for a is refused, though CTourManager would
    // accept it.
    if (tour.scenes.empty() || tour.scenes.back().picture != sceneKey)
        return 0;
    HotspotDescription& spot = tour.scenes.back().hotspots.emplace_back();
    spot.kind = HotspotDescription::Kind::Jump;
    spot.name = name;
    spot.hint = hint;
    spot.target = target;
    spot.pan = pan;
    spot.tilt = tilt;
    spot.tag = tag;
    spot.approachPan = approachPan;
    spot.approachTilt = approachTilt;
    spot.approachFov = approachFov;
    spot.destinationPan = destinationPan;
    spot.destinationTilt = destinationTilt;
    spot.destinationFov = destinationFov;
    return 1;
}

int CDescriptionBuilder::AddLinkHotspot(const std::string& sceneKey, const std::string& name,
                                        const std::string& hint, const std::string& target, double pan, double tilt,
                                        int integer, int linkKind, int)
{
    // Same rule as for jumps: the last scene or nothing.
    if (tour.scenes.empty() || tour.scenes.back().picture != sceneKey)
        return 0;
    HotspotDescription& spot = tour.scenes.back().hotspots.emplace_back();
    spot.kind = HotspotDescription::Kind::Link;
    spot.name = name;
    spot.hint = hint;
    spot.target = target;
    spot.pan = pan;
    spot.tilt = tilt;
    // Shares the field that holds a jump's tag; kind tells which meaning applies.
    spot.tag = integer;
    spot.linkType = linkKind;
    return 1;
}

int CDescriptionBuilder::StartAt(const std::string& key)
{
    // Stored before the search, so startKey holds the key even when the answer is 0. Unlike
    // hotspots, the start may name any scene read so far.
    startKey = key;
    for (const SceneDescription& scene : tour.scenes)
        if (scene.picture == key)
            return 1;
    return 0;
}

} // namespace vorlinde
