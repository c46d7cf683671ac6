#pragma once

namespace vorlinde {

class CSceneNode;

struct SceneView {
    double pan = 0;
    double tilt = 0;
    double fov = 0;
};

// The view the controller is bound at when a scene is shown: where `shown`
// was last drawn (or the start view its picture names), the fov at most the
// limit of `limits`' renderer, the pan kept inside a partial panorama.
// `limits` is the shown scene itself, or a stand-in for it (a preview of its
// picture); its renderer is left set to that fov, as binding leaves it.
SceneView BoundView(const CSceneNode& shown, CSceneNode& limits, double defaultFov);

} // namespace vorlinde
