#pragma once

#include <string>

namespace vorlinde {

// How the world file reader and the applet page reader build a tour. The tour
// manager implements it; the readers only decode their formats and make one
// call per record they know. Angles are degrees. The picture argument of the
// scene operations is the scene's key (its picture's path), and hotspots name
// their scene by that key. A resource index of -1 means none. Every operation
// answers 1 when it did its work and 0 when it could not (no scene could be
// made, or the scene key names no scene).
class IWorldBuilder {
public:
    virtual ~IWorldBuilder() = default;

    // A panorama scene: projection 0 cylindrical, 1 flat, 3 spherical. A pan
    // range of 0 is derived from the picture. A picture that already keys a
    // scene updates that scene's texts and initial view instead.
    virtual int AddScene(int projection, const std::string& name, const std::string& caption,
                         const std::string& picture, double panRange, double initialPan,
                         double initialTilt, double initialFov, const std::string& storyText,
                         int resourceIndex) = 0;

    // An object-movie scene (projection 2); the object parameter is only stored.
    virtual int AddObjectScene(const std::string& name, const std::string& caption,
                               const std::string& picture, double panRange, int frameCount,
                               int startFrame, double objectParameter, const std::string& storyText,
                               int resourceIndex) = 0;

    // A scene-jump hotspot in the scene keyed sceneKey, leading to the scene
    // keyed target; the tag is carried without effect.
    virtual int AddJumpHotspot(const std::string& sceneKey, const std::string& name,
                               const std::string& hint, const std::string& target, double pan,
                               double tilt, int tag, double approachPan, double approachTilt,
                               double approachFov, double destinationPan, double destinationTilt,
                               double destinationFov) = 0;

    // A link hotspot in the scene keyed sceneKey. linkKind: 0 web address,
    // 1 sound, 2 video, 3 e-mail, 4 label. The integer is not interpreted.
    virtual int AddLinkHotspot(const std::string& sceneKey, const std::string& name,
                               const std::string& hint, const std::string& target, double pan,
                               double tilt, int integer, int linkKind, int resourceIndex) = 0;

    // Shows the scene keyed key; 0 when no scene has that key.
    virtual int StartAt(const std::string& key) = 0;
};

} // namespace vorlinde
