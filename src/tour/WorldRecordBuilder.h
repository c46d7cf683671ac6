#pragma once

#include "tour/WorldBuilder.h"

#include <string>

namespace vorlinde {

struct SceneRecord;    // tour/TourDescription.h
struct HotspotRecord;  // tour/TourDescription.h

// The world builder for those that build from records: it packs each call's
// arguments into one scene or hotspot record and hands that to a hook, so no
// builder of its own takes the readers' argument lists. A record borrows the
// call's texts, so packing copies none. StartAt stays each builder's own.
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

    // A scene record; answers as AddScene and AddObjectScene do.
    virtual int BuildScene(const SceneRecord& scene) = 0;
    // A hotspot record; answers as AddJumpHotspot and AddLinkHotspot do.
    virtual int BuildHotspot(const HotspotRecord& hotspot) = 0;
};

} // namespace vorlinde
