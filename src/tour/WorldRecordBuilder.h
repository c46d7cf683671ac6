#pragma once

#include "tour/TourDescription.h"
#include "tour/WorldBuilder.h"

#include <string>

namespace vorlinde {

// The world builder for those that build from records: it packs each call's
// arguments into a scene or hotspot description once and hands that record
// to a hook, so no builder of its own takes the readers' argument lists.
// StartAt stays each builder's own.
//
// The records belong to the adapter and are refilled by the next call (a
// hook copies what it keeps): refilling keeps the texts' storage, so packing
// costs no allocation once the longest texts have been seen.
class CWorldRecordBuilder : public IWorldBuilder {
public:
    int AddScene(int projection, const std::string& name, const std::string& caption, const std::string& picture,
                 double panRange, double initialPan, double initialTilt, double initialFov,
                 const std::string& storyText, int resourceIndex) final;
    int AddObjectScene(const std::string& name, const std::string& caption, const std::string& picture,
                       double panRange, int frameCount, int startFrame, double objectParameter,
                       const std::string& storyText, int resourceIndex) final;
    int AddJumpHotspot(const std::string& sceneKey, const std::string& name, const std::string& hint,
                       const std::string& target, double pan, double tilt, int tag, double approachPan,
                       double approachTilt, double approachFov, double destinationPan, double destinationTilt,
                       double destinationFov) final;
    int AddLinkHotspot(const std::string& sceneKey, const std::string& name, const std::string& hint,
                       const std::string& target, double pan, double tilt, int integer, int linkKind,
                       int resourceIndex) final;

    // One scene record. Projection 2 is an object movie (frame count, start
    // frame, object parameter), any other a panorama (initial view); the
    // other kind's fields are zero and the hotspot list is empty. Answers as
    // AddScene and AddObjectScene do.
    virtual int BuildScene(const SceneDescription& scene, int resourceIndex) = 0;
    // One hotspot record for the scene keyed sceneKey; a jump's resource
    // index is -1. Answers as AddJumpHotspot and AddLinkHotspot do.
    virtual int BuildHotspot(const std::string& sceneKey, const HotspotDescription& hotspot, int resourceIndex) = 0;

private:
    // The record emptied to a fresh one's values, with the fields every
    // scene or hotspot has filled in.
    SceneDescription& PackScene(int projection, const std::string& name, const std::string& caption,
                                const std::string& picture, double panRange, const std::string& storyText);
    HotspotDescription& PackHotspot(HotspotDescription::Kind kind, const std::string& name, const std::string& hint,
                                    const std::string& target, double pan, double tilt, int tag);

    SceneDescription sceneRecord;
    HotspotDescription hotspotRecord;
};

} // namespace vorlinde
