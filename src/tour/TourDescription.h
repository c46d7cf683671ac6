#pragma once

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

} // namespace vorlinde
