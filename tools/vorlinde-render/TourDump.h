#pragma once

#include <map>
#include <string>

#include "tour/TourManager.h"
#include "tour/WorldRecordBuilder.h"

namespace vorlinde {

// Passes every record on to the tour but keeps the pan range each scene
// held before any picture was read, and takes the start scene without
// awakening it, so that a dump reads no pictures.
class CDumpBuilder final : public CWorldRecordBuilder {
public:
    explicit CDumpBuilder(CTourManager& tour) : tour(tour) {}

    int BuildScene(const SceneRecord& scene) override;
    int BuildHotspot(const HotspotRecord& hotspot) override;
    int StartAt(const std::string& key) override;

    void Remember(const std::string& key);
    const std::map<std::string, double>& PanRanges() const { return panRanges; }
    const std::string& StartKey() const { return startKey; }

private:
    CTourManager& tour;
    std::map<std::string, double> panRanges;
    std::string startKey;
};

// The built tour as one JSON object: result, start scene key and every scene
// with its hotspots, in the tour's order.
std::string DumpTour(const CTourManager& tour, int result, const std::string& startKey,
                     const std::map<std::string, double>& panRanges);

} // namespace vorlinde
