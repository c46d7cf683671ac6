/*
 * Each override works in the same order: it formats its record, appends the line to the log, then
 * decides the answer, 1 for done and 0 for refused or impossible. The decision reads the log's
 * length to learn the number of the current call, so logging has to come first. Accepted scenes
 * are kept in a list keyed by picture, which later hotspot and start calls search; a refused call
 * leaves its line in the log but changes no scene.
 */
#pragma once

#include "imaging/Projection.h"
#include "tour/TourDescription.h"
#include "tour/WorldRecordBuilder.h"

#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace vorlinde::test {

// Records every builder call as one readable line, such as
//   AddScene(0, 'Hall', 'Entrance', 'hall.jpg', 360, 0, 0, 90, 'Story', 2)
// with numbers printed exactly, and answers like a tour would: scenes are
// made (one per picture; a repeated picture updates the earlier scene),
// hotspots only for a scene that exists. Tests can refuse chosen calls.
class RecordingWorldBuilder final : public CWorldRecordBuilder {
public:
    struct Scene {
        std::string key, name, caption, storyText;
        double pan = 0, tilt = 0, fov = 0;
        int archiveIndex = -1;  // from the call that made the scene
        int hotspots = 0;
    };

    int BuildScene(const SceneRecord& scene) override
    {
        // Both forms share these four leading fields; only AddScene prints the projection before
        // them, since the other name already implies it.
        const std::string texts = Quote(scene.name) + ", " + Quote(scene.caption) + ", " + Quote(scene.picture) + ", " +
                                  Num(scene.panRange) + ", ";
        const std::string tail = Quote(scene.storyText) + ", " + Int(scene.resourceIndex) + ")";
        if (scene.projection == kProjectionObjectMovie)
            Record("AddObjectScene(" + texts + Int(scene.frameCount) + ", " + Int(scene.startFrame) + ", " +
                   Num(scene.objectParameter) + ", " + tail);
        else
            Record("AddScene(" + Int(scene.projection) + ", " + texts + Num(scene.initialPan) + ", " +
                   Num(scene.initialTilt) + ", " + Num(scene.initialFov) + ", " + tail);
        // MakeScene asks Refused about the last logged line, so it must run after Record.
        return Answer(MakeScene(scene));
    }

    int BuildHotspot(const HotspotRecord& hotspot) override
    {
        const std::string head = Quote(hotspot.sceneKey) + ", " + Quote(hotspot.name) + ", " + Quote(hotspot.hint) +
                                 ", " + Quote(hotspot.target) + ", " + Num(hotspot.pan) + ", " + Num(hotspot.tilt) +
                                 ", " + Int(hotspot.tag) + ", ";
        if (hotspot.kind == HotspotDescription::Kind::Jump)
            Record("AddJumpHotspot(" + head + Num(hotspot.approachPan) + ", " + Num(hotspot.approachTilt) + ", " +
                   Num(hotspot.approachFov) + ", " + Num(hotspot.destinationPan) + ", " +
                   Num(hotspot.destinationTilt) + ", " + Num(hotspot.destinationFov) + ")");
        else
            Record("AddLinkHotspot(" + head + Int(hotspot.linkType) + ", " + Int(hotspot.resourceIndex) + ")");
        return Answer(AddHotspot(hotspot.sceneKey));
    }

    int StartAt(const std::string& key) override
    {
        Record("StartAt(" + Quote(key) + ")");
        // Changes no scene: the answer is 1 only when the call is not refused and an accepted
        // scene has this key.
        return Answer(!Refused() && Find(key) != nullptr);
    }

    // The pointer goes into the scenes vector, so a later call that makes a new scene may
    // invalidate it.
    const Scene* Find(const std::string& key) const
    {
        for (const Scene& scene : scenes)
            if (scene.key == key)
                return &scene;
        return nullptr;
    }

    // Quotes inside the text are not escaped: it's gives 'it's'.
    static std::string Quote(const std::string& text) { return "'" + text + "'"; }
    static std::string Int(int value) { return std::to_string(value); }
    static std::string Num(double value)
    {
        // Seventeen significant digits tell any two doubles apart: 90 prints as 90, but 0.1 as
        // 0.10000000000000001. The longest result is 24 characters, so 40 leave room.
        char text[40];
        std::snprintf(text, sizeof text, "%.17g", value);
        return text;
    }

    std::vector<std::string> calls;
    std::vector<Scene> scenes;
    // Scene, hotspot and start calls share one numbering, refused ones included: {1} refuses the
    // second call whatever its kind.
    std::set<std::size_t> refuse;  // 0-based numbers of calls answered with 0
    bool refuseAll = false;

private:
    void Record(std::string call) { calls.push_back(std::move(call)); }

    // Whether the call just recorded is to be refused.
    bool Refused() const { return refuseAll || refuse.count(calls.size() - 1) != 0; }
    static int Answer(bool done) { return done ? 1 : 0; }

    Scene* FindScene(const std::string& key)
    {
        for (Scene& scene : scenes)
            if (scene.key == key)
                return &scene;
        return nullptr;
    }

    bool MakeScene(const SceneRecord& made)
    {
        if (Refused())
            return false;
        Scene* scene = FindScene(made.picture);
        if (!scene) {
            // The key and archive index are set only here, so a picture sent with index 2 and
            // later with 5 keeps 2, and its hotspot count carries on.
            scene = &scenes.emplace_back();
            scene->key = made.picture;
            scene->archiveIndex = made.resourceIndex;
        }
        scene->name = made.name;
        scene->caption = made.caption;
        scene->storyText = made.storyText;
        // An object movie's record holds a view of zeros.
        scene->pan = made.initialPan;
        scene->tilt = made.initialTilt;
        scene->fov = made.initialFov;
        return true;
    }

    bool AddHotspot(const std::string& sceneKey)
    {
        if (Refused())
            return false;
        Scene* scene = FindScene(sceneKey);
        if (!scene)
            return false;
        ++scene->hotspots;
        return true;
    }
};

} // namespace vorlinde::test
