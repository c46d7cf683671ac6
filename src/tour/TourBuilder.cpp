// How the world file and page readers build a tour.
#include "render/RendererParameters.h"
#include "scene/JumpHotspot.h"
#include "scene/LinkHotspot.h"
#include "scene/SceneNode.h"
#include "tour/TourManager.h"

namespace vorlinde {

namespace {

// What the builder gives every jump hotspot: the target's pan range is
// derived from its picture, and the speed stays the hotspot's default.
constexpr double kDerivedPanRange = 0;
// Negative on purpose, so it differs from a speed of 0; it reaches CSceneNode::AddJumpHotspot as
// the last argument.
constexpr double kDefaultJumpSpeed = -1;

} // namespace

// Finds or makes the scene without activating it, so reading records does not switch the view.
// OpenScene uses panRange and projection only when it makes a scene: for a picture already in the
// tour both are ignored. Null when the key is too long or contains a NUL.
CSceneNode* CTourManager::OpenIndexedScene(const std::string& key, double panRange, int projection,
                                           int resourceIndex)
{
    bool created = false;
    CSceneNode* scene = OpenScene(key, panRange, false, projection, &created);
    // A picture named again keeps the index of its first record.
    if (created)
        scene->SetArchiveIndex(resourceIndex);
    return scene;
}

// A repeated picture is not refused: its later record overwrites name, caption, story text and
// initial view, while pan range, projection and archive index stay those of the first.
int CTourManager::AddScene(int projection, const std::string& name, const std::string& caption,
                           const std::string& picture, double panRange, double initialPan, double initialTilt,
                           double initialFov, const std::string& storyText, int resourceIndex)
{
    CSceneNode* scene = OpenIndexedScene(picture, panRange, projection, resourceIndex);
    if (!scene)
        return 0;
    scene->name = name;
    scene->caption = caption;
    scene->storyText = storyText;
    scene->SetInitialView(initialPan, initialTilt, initialFov);
    return 1;
}

// Differs from AddScene in setting no initial view. A picture already opened with another
// projection keeps that projection and still receives these object values.
int CTourManager::AddObjectScene(const std::string& name, const std::string& caption, const std::string& picture,
                                 double panRange, int frameCount, int startFrame, double objectParameter,
                                 const std::string& storyText, int resourceIndex)
{
    CSceneNode* scene = OpenIndexedScene(picture, panRange, kProjectionObjectMovie, resourceIndex);
    if (!scene)
        return 0;
    scene->name = name;
    scene->caption = caption;
    scene->storyText = storyText;
    scene->SetRendererParameter(kRendererParamFrameCount, frameCount);
    scene->SetRendererParameter(kRendererParam3001, startFrame);
    scene->objectParameter = objectParameter;
    return 1;
}

// The scene may be any one already opened, not just the latest, but it must exist by now. The
// target is passed on without a look-up, so it may name a scene whose record comes later.
int CTourManager::AddJumpHotspot(const std::string& sceneKey, const std::string& name, const std::string& hint,
                                 const std::string& target, double pan, double tilt, int tag, double approachPan,
                                 double approachTilt, double approachFov, double destinationPan,
                                 double destinationTilt, double destinationFov)
{
    CSceneNode* scene = FindScene(sceneKey);
    if (!scene)
        return 0;
    return scene->AddJumpHotspot(name, hint, pan, tilt, target, approachPan, approachTilt, approachFov,
                                 destinationPan, destinationTilt, destinationFov, kDerivedPanRange, tag,
                                 kDefaultJumpSpeed) != nullptr;
}

// The unnamed integer is dropped here; CDescriptionBuilder keeps it as the tag.
int CTourManager::AddLinkHotspot(const std::string& sceneKey, const std::string& name, const std::string& hint,
                                 const std::string& target, double pan, double tilt, int /*integer*/,
                                 int linkKind, int resourceIndex)
{
    CSceneNode* scene = FindScene(sceneKey);
    if (!scene)
        return 0;
    return scene->AddLinkHotspot(name, hint, pan, tilt, target, linkKind, resourceIndex) != nullptr;
}

// To be called after the scenes are added, since an unknown key gives 0 and changes nothing. A
// known key gives 1 even if its scene is already current.
int CTourManager::StartAt(const std::string& key)
{
    CSceneNode* scene = FindScene(key);
    if (!scene)
        return 0;
    scene->Awaken(uint32_t(viewWidth), uint32_t(viewHeight));
    GoToScene(key, true);
    return 1;
}

} // namespace vorlinde
