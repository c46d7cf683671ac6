#pragma once

#include <map>
#include <string>

#include "tour/TourManager.h"
#include "tour/WorldBuilder.h"

namespace vorlinde {

// Passes every builder call on to the tour but keeps the pan range each scene
// held before any picture was read, and takes the start scene without
// awakening it, so that a dump reads no pictures.
class CDumpBuilder final : public IWorldBuilder {
public:
    explicit CDumpBuilder(CTourManager& tour) : tour(tour) {}

    int AddScene(int projection, const std::string& name, const std::string& caption, const std::string& picture,
                 double panRange, double initialPan, double initialTilt, double initialFov,
                 const std::string& storyText, int resourceIndex) override;
    int AddObjectScene(const std::string& name, const std::string& caption, const std::string& picture,
                       double panRange, int frameCount, int startFrame, double objectParameter,
                       const std::string& storyText, int resourceIndex) override;
    int AddJumpHotspot(const std::string& sceneKey, const std::string& name, const std::string& hint,
                       const std::string& target, double pan, double tilt, int tag, double approachPan,
                       double approachTilt, double approachFov, double destinationPan, double destinationTilt,
                       double destinationFov) override;
    int AddLinkHotspot(const std::string& sceneKey, const std::string& name, const std::string& hint,
                       const std::string& target, double pan, double tilt, int integer, int linkKind,
                       int resourceIndex) override;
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
