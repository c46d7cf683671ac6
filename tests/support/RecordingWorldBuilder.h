/*
 * Acts as a small in-memory tour behind the builder interface. Each call is first written to a
 * text log, then checked against the refusal settings, and only then applied to the scene list.
 * Scenes are keyed by their picture, and that key is what hotspots and the start request must
 * name. A test compares the log for exact arguments and the scene list for the resulting state.
 */
#pragma once

#include "tour/WorldBuilder.h"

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
class RecordingWorldBuilder final : public IWorldBuilder {
public:
    // Holds the values of the latest accepted call for its picture, except archiveIndex and the
    // hotspot count, which an update leaves alone.
    struct Scene {
        std::string key, name, caption, storyText;
        double pan = 0, tilt = 0, fov = 0;
        int archiveIndex = -1;  // from the call that made the scene
        int hotspots = 0;
    };

    int AddScene(int projection, const std::string& name, const std::string& caption, const std::string& picture,
                 double panRange, double initialPan, double initialTilt, double initialFov,
                 const std::string& storyText, int resourceIndex) override
    {
        Record("AddScene(" + Int(projection) + ", " + Quote(name) + ", " + Quote(caption) + ", " + Quote(picture) +
               ", " + Num(panRange) + ", " + Num(initialPan) + ", " + Num(initialTilt) + ", " + Num(initialFov) +
               ", " + Quote(storyText) + ", " + Int(resourceIndex) + ")");
        // The projection and pan range appear only in the log; MakeScene does not store them.
        return Answer(MakeScene(name, caption, picture, initialPan, initialTilt, initialFov, storyText, resourceIndex));
    }

    int AddObjectScene(const std::string& name, const std::string& caption, const std::string& picture,
                       double panRange, int frameCount, int startFrame, double objectParameter,
                       const std::string& storyText, int resourceIndex) override
    {
        Record("AddObjectScene(" + Quote(name) + ", " + Quote(caption) + ", " + Quote(picture) + ", " +
               Num(panRange) + ", " + Int(frameCount) + ", " + Int(startFrame) + ", " + Num(objectParameter) +
               ", " + Quote(storyText) + ", " + Int(resourceIndex) + ")");
        // Object scenes share the list and the keys with ordinary ones. The zeros reset the view,
        // so reusing an ordinary scene's picture here clears its pan, tilt and fov.
        return Answer(MakeScene(name, caption, picture, 0, 0, 0, storyText, resourceIndex));
    }

    int AddJumpHotspot(const std::string& sceneKey, const std::string& name, const std::string& hint,
                       const std::string& target, double pan, double tilt, int tag, double approachPan,
                       double approachTilt, double approachFov, double destinationPan, double destinationTilt,
                       double destinationFov) override
    {
        Record("AddJumpHotspot(" + Quote(sceneKey) + ", " + Quote(name) + ", " + Quote(hint) + ", " +
               Quote(target) + ", " + Num(pan) + ", " + Num(tilt) + ", " + Int(tag) + ", " + Num(approachPan) +
               ", " + Num(approachTilt) + ", " + Num(approachFov) + ", " + Num(destinationPan) + ", " +
               Num(destinationTilt) + ", " + Num(destinationFov) + ")");
        // Only sceneKey is checked; a jump to a target not yet added is accepted, since the target
        // is merely logged.
        return Answer(AddHotspot(sceneKey));
    }

    int AddLinkHotspot(const std::string& sceneKey, const std::string& name, const std::string& hint,
                       const std::string& target, double pan, double tilt, int integer, int linkKind,
                       int resourceIndex) override
    {
        Record("AddLinkHotspot(" + Quote(sceneKey) + ", " + Quote(name) + ", " + Quote(hint) + ", " +
               Quote(target) + ", " + Num(pan) + ", " + Num(tilt) + ", " + Int(integer) + ", " + Int(linkKind) +
               ", " + Int(resourceIndex) + ")");
        return Answer(AddHotspot(sceneKey));
    }

    int StartAt(const std::string& key) override
    {
        Record("StartAt(" + Quote(key) + ")");
        // Needs the scene to have been added already. The accepted start key is not kept anywhere
        // but in the log.
        return Answer(!Refused() && Find(key) != nullptr);
    }

    // The returned pointer aims into the scenes vector, so adding another scene may invalidate it;
    // look the scene up again after further calls.
    const Scene* Find(const std::string& key) const
    {
        for (const Scene& scene : scenes)
            if (scene.key == key)
                return &scene;
        return nullptr;
    }

    // Quotes inside the text are not escaped: it's becomes 'it's' in the log.
    static std::string Quote(const std::string& text) { return "'" + text + "'"; }
    static std::string Int(int value) { return std::to_string(value); }
    // Seventeen significant digits tell any two different finite doubles apart, so 360 prints as
    // 360 but 0.1 as 0.10000000000000001, and expected lines must be written that way.
    static std::string Num(double value)
    {
        char text[40];
        std::snprintf(text, sizeof text, "%.17g", value);
        return text;
    }

    std::vector<std::string> calls;
    std::vector<Scene> scenes;
    // Numbers run over all builder methods together: {2} refuses the third recorded call whichever
    // method it is, and that call still appears in the log.
    std::set<std::size_t> refuse;  // 0-based numbers of calls answered with 0
    bool refuseAll = false;

private:
    // Has to run before Refused, which takes calls.size() - 1 as the current call's number.
    // Clearing calls between phases of a test restarts the numbering at 0.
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

    bool MakeScene(const std::string& name, const std::string& caption, const std::string& picture, double pan,
                   double tilt, double fov, const std::string& storyText, int resourceIndex)
    {
        // Leaving before the lookup means a refused repeat does not alter the scene made earlier.
        if (Refused())
            return false;
        Scene* scene = FindScene(picture);
        if (!scene) {
            // May move the whole vector to new storage, so the pointer is taken from the new
            // element and earlier scene pointers cannot be relied on.
            scene = &scenes.emplace_back();
            scene->key = picture;
            // Set only on creation: adding a picture with index 2 and again with 5 keeps 2, while
            // the name, texts and view below take the second call's values.
            scene->archiveIndex = resourceIndex;
        }
        scene->name = name;
        scene->caption = caption;
        scene->storyText = storyText;
        scene->pan = pan;
        scene->tilt = tilt;
        scene->fov = fov;
        return true;
    }

    // Only the count is kept; both hotspot kinds raise the same one, and their details are found
    // in the log.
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
