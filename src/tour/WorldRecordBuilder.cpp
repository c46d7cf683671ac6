/*
 * Turns the positional calls of IWorldBuilder into records with named fields, so that scenes of
 * both sorts end in BuildScene and hotspots of both sorts in BuildHotspot. Nothing is checked,
 * converted or remembered between calls here. The answer of BuildScene or BuildHotspot goes back
 * to the caller unchanged, so those two must keep the interface's 1 and 0.
 */
#include "tour/WorldRecordBuilder.h"

#include "imaging/Projection.h"
#include "tour/TourDescription.h"

namespace vorlinde {

int CWorldRecordBuilder::AddScene(int projection, const std::string& name, const std::string& caption,
                                  const std::string& picture, double panRange, double initialPan, double initialTilt,
                                  double initialFov, const std::string& storyText, int resourceIndex)
{
    // Designated initializers must follow the order in which the record declares its fields, so
    // reordering them there breaks these calls. Fields not named, such as frameCount and
    // startFrame, take the record's defaults.
    return BuildScene({.projection = projection, .name = name, .caption = caption, .picture = picture,
                       .panRange = panRange, .initialPan = initialPan, .initialTilt = initialTilt,
                       .initialFov = initialFov, .storyText = storyText, .resourceIndex = resourceIndex});
}

int CWorldRecordBuilder::AddObjectScene(const std::string& name, const std::string& caption, const std::string& picture,
                                        double panRange, int frameCount, int startFrame, double objectParameter,
                                        const std::string& storyText, int resourceIndex)
{
    // The projection is fixed here because the call carries none. An object movie opens at a
    // frame, not a view, so initialPan, initialTilt and initialFov stay at their defaults.
    return BuildScene({.projection = kProjectionObjectMovie, .name = name, .caption = caption, .picture = picture,
                       .panRange = panRange, .frameCount = frameCount, .startFrame = startFrame,
                       .objectParameter = objectParameter, .storyText = storyText, .resourceIndex = resourceIndex});
}

int CWorldRecordBuilder::AddJumpHotspot(const std::string& sceneKey, const std::string& name, const std::string& hint,
                                        const std::string& target, double pan, double tilt, int tag, double approachPan,
                                        double approachTilt, double approachFov, double destinationPan,
                                        double destinationTilt, double destinationFov)
{
    // A jump has no linkType or resourceIndex to pass on; both keep the record's defaults, so kind
    // must be looked at before either is used.
    return BuildHotspot({.sceneKey = sceneKey, .kind = HotspotDescription::Kind::Jump, .name = name, .hint = hint,
                         .target = target, .pan = pan, .tilt = tilt, .tag = tag, .approachPan = approachPan,
                         .approachTilt = approachTilt, .approachFov = approachFov, .destinationPan = destinationPan,
                         .destinationTilt = destinationTilt, .destinationFov = destinationFov});
}

// The approach and destination views stay at their defaults, as a link leads to no scene. linkKind
// is stored as it comes, even outside 0 to 4: an e-mail link arrives as 3 and becomes linkType 3.
int CWorldRecordBuilder::AddLinkHotspot(const std::string& sceneKey, const std::string& name, const std::string& hint,
                                        const std::string& target, double pan, double tilt, int integer, int linkKind,
                                        int resourceIndex)
{
    // The formats' uninterpreted integer travels as the tag.
    return BuildHotspot({.sceneKey = sceneKey, .kind = HotspotDescription::Kind::Link, .name = name, .hint = hint,
                         .target = target, .pan = pan, .tilt = tilt, .tag = integer, .linkType = linkKind,
                         .resourceIndex = resourceIndex});
}

} // namespace vorlinde
