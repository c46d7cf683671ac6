#pragma once

#include "tour/TourDescription.h"
#include "tour/WorldRecordBuilder.h"

#include <string>

namespace vorlinde {

// A builder that turns the calls of a reader into a description. Hotspots go
// to the latest scene and must name it, as readers do; others are refused
// with 0, like a hotspot for a scene the tour does not have. A repeated
// picture makes a new entry, so the description keeps the records as read.
class CDescriptionBuilder final : public CWorldRecordBuilder {
public:
    int BuildScene(const SceneDescription& scene, int resourceIndex) override;
    int BuildHotspot(const std::string& sceneKey, const HotspotDescription& hotspot, int resourceIndex) override;
    int StartAt(const std::string& key) override;

    TourDescription tour;
    std::string startKey;  // the latest StartAt key
};

} // namespace vorlinde
