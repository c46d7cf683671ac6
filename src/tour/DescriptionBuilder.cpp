/*
 * Collects scenes in reading order; a hotspot joins the last scene pushed, so its scene must be
 * built first.
 */
#include "tour/DescriptionBuilder.h"

namespace vorlinde {

int CDescriptionBuilder::BuildScene(const SceneDescription& scene, int)
{
    tour.scenes.push_back(scene);
    return 1;
}

int CDescriptionBuilder::BuildHotspot(const std::string& sceneKey, const HotspotDescription& hotspot, int)
{
    if (tour.scenes.empty() || tour.scenes.back().picture != sceneKey)
        return 0;
    tour.scenes.back().hotspots.push_back(hotspot);
    return 1;
}

int CDescriptionBuilder::StartAt(const std::string& key)
{
    // The key is stored even when no scene matches and 0 is returned.
    startKey = key;
    for (const SceneDescription& scene : tour.scenes)
        if (scene.picture == key)
            return 1;
    return 0;
}

} // namespace vorlinde
