#pragma once

#include "tour/WorldRecordBuilder.h"

#include <string>
#include <vector>

namespace vorlinde {

// A tour as plain data, in the order of its records: what the world writer
// writes and the tour text form holds. No pictures, no behaviour.

struct HotspotDescription {
    enum class Kind { Jump, Link };
    Kind kind = Kind::Link;
    std::string name;
    std::string hint;
    std::string target;  // jump: key of the target scene; link: address or media file
    double pan = 0;
    double tilt = 0;
    int tag = 0;         // jump: its tag; link: the integer the formats carry uninterpreted
    // Jumps only.
    double approachPan = 0, approachTilt = 0, approachFov = 180;
    double destinationPan = 0, destinationTilt = 0, destinationFov = 180;
    // Links only: 0 web address, 1 sound, 2 video, 3 e-mail, 4 label.
    int linkType = 0;

    bool operator==(const HotspotDescription&) const = default;
};

struct SceneDescription {
    int projection = 0;  // 0 cylindrical, 1 flat, 2 object movie, 3 spherical
    std::string name;
    std::string caption;
    std::string picture;
    double panRange = 0;
    // Panorama scenes only.
    double initialPan = 0, initialTilt = 0, initialFov = 0;
    // Object movies only.
    int frameCount = 0, startFrame = 0;
    double objectParameter = 0;
    std::string storyText;
    std::vector<HotspotDescription> hotspots;  // belong to this scene, in order

    bool operator==(const SceneDescription&) const = default;
};

struct TourDescription {
    std::vector<SceneDescription> scenes;

    bool operator==(const TourDescription&) const = default;
};

// A scene as a reader hands it to a builder: the fields of a scene
// description and the resource index (-1: none), the texts borrowed from the
// reader for the one call. Projection 2 is an object movie (frame count,
// start frame, object parameter), any other a panorama (initial view); the
// other kind's fields stay zero.
struct SceneRecord {
    int projection = 0;
    const std::string& name;
    const std::string& caption;
    const std::string& picture;  // the scene's key
    double panRange = 0;
    double initialPan = 0, initialTilt = 0, initialFov = 0;
    int frameCount = 0, startFrame = 0;
    double objectParameter = 0;
    const std::string& storyText;
    int resourceIndex = -1;
};

// A hotspot as a reader hands it to a builder, for the scene keyed sceneKey:
// the fields of a hotspot description and the resource index (-1: none; a
// jump has none), the texts borrowed as above. The views are a jump's, the
// link type a link's; the other kind's stay zero.
struct HotspotRecord {
    const std::string& sceneKey;
    HotspotDescription::Kind kind = HotspotDescription::Kind::Link;
    const std::string& name;
    const std::string& hint;
    const std::string& target;
    double pan = 0, tilt = 0;
    int tag = 0;
    double approachPan = 0, approachTilt = 0, approachFov = 0;
    double destinationPan = 0, destinationTilt = 0, destinationFov = 0;
    int linkType = 0;
    int resourceIndex = -1;
};

// A builder that turns the calls of a reader into a description. Hotspots go
// to the latest scene and must name it, as readers do; others are refused
// with 0, like a hotspot for a scene the tour does not have. A repeated
// picture makes a new entry, so the description keeps the records as read.
class CDescriptionBuilder final : public CWorldRecordBuilder {
public:
    int BuildScene(const SceneRecord& scene) override;
    int BuildHotspot(const HotspotRecord& hotspot) override;
    int StartAt(const std::string& key) override;

    TourDescription tour;
    std::string startKey;  // the latest StartAt key
};

} // namespace vorlinde
