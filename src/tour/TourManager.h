#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "imaging/DibSurface.h"
#include "platform/Progress.h"
#include "scene/NamedObject.h"
#include "scene/Navigator.h"
#include "scene/SceneOwner.h"
#include "scene/TransitionTarget.h"
#include "tour/Preferences.h"
#include "tour/TourInterfaces.h"
#include "tour/WorldRecordBuilder.h"

namespace vorlinde {

class CPictureCache;
class CSceneNode;
class INavigatorListener;
class IPicturePreview;
namespace platform { class IDeviceContext; }

// The model behind the document: a tour of scenes, one of them current, the
// navigation controller that moves the view inside it and the screen surface
// every frame is rendered into.
//
// Scenes are keyed by their picture's path, compared byte for byte. Only the
// current scene holds pixels, and during a jump its target: a scene that is
// left hibernates, so a tour of any length needs memory for two pictures.
// Below that, a picture cache within its own budget keeps prepared pictures:
// the targets of the current scene's jumps, decoded ahead while the view is
// at rest, and the scenes left, for a return.
// A jump is driven by the controller: it glides the view to the approach
// view, then calls the four transition operations, one per frame, while the
// tour cross-fades for one second into a picture of the target.
class CTourManager : public ITransitionTarget,
                     public CNamedObject,
                     public CWorldRecordBuilder,
                     public ISceneOwner,
                     public INavigatorOwner {
public:
    // Virtual-key codes OnKeyUp acts on.
    static constexpr int kKeyProjection = 'A';
    static constexpr int kKeyQuality = 'H';
    // Quality state the 'H' key switches to and back from.
    static constexpr int kQualityToggled = 2;
    // A frame time of exactly 0 stands for one nominal frame.
    static constexpr double kNominalFrameTime = 0.03;
    // Caption of the tour's own message boxes; longest text they show.
    static constexpr char kMessageCaption[] = "Vorlinde";
    static constexpr size_t kMaxMessageLength = 1023;

    CTourManager();
    ~CTourManager() override;
    CTourManager(const CTourManager&) = delete;
    CTourManager& operator=(const CTourManager&) = delete;

    // ---- Set-up and queries ----
    void SetProgressTarget(IProgress* target) { progressTarget = target; }
    void SetAnimationHost(IAnimationHost* host) { animationHost = host; }
    void SetSceneListener(ISceneListener* listener) { sceneListener = listener; }
    void SetMessageReporter(IMessageReporter* reporter) { messageReporter = reporter; }
    // The control bar registers itself here (null when it goes).
    void SetControlBar(IControlBar* bar) { controlBar = bar; }
    void SetControllerListener(INavigatorListener* listener);
    // Scene pictures are entries of the package appended to the running program.
    void SetPackageMode(bool on) { packageMode = on; }
    // Where scenes made from now on send the preview of a large picture
    // while they read it (not owned; none by default).
    void SetPicturePreview(IPicturePreview* sink) { picturePreview = sink; }

    // Drops the whole tour. → 1.
    int Reset();
    // Device pixels per logical pixel of the view; mouse positions come in
    // device pixels, drags are measured in logical ones.
    void SetPixelRatio(double ratio);
    // The view's size changed: a new surface at the screen's depth. → 1, or 0
    // for a negative size (nothing changes).
    int SetViewSize(const void* window, int width, int height);

    CSceneNode* FindScene(const std::string& key) const;
    // Finds or creates the scene keyed `key`; activate shows it. Null when no
    // scene can be made (a key that cannot be a picture path).
    CSceneNode* OpenScene(const std::string& key, double panRange, bool activate, int projection);
    CSceneNode* CurrentScene() const { return current; }
    bool HasScene() const { return current != nullptr; }
    CSceneNode* FirstScene() const;
    CSceneNode* NextScene(const CSceneNode* scene) const;
    int SceneCount() const { return int(scenes.size()); }
    bool HasHistory() const { return !history.empty(); }
    bool CurrentSceneHasHotspots() const;
    double CurrentPan() const;
    double CurrentTilt() const;
    double CurrentFov() const;
    int SetFov(double fov);
    void SetShowHotspots(bool flag);
    int ApplyPreferences(const CPreferences& record);

    // ---- Scene changes and animation ----
    // Switches at once; remember puts the scene left into the history.
    // Nonzero when a scene is current afterwards.
    virtual int GoToScene(const std::string& key, bool remember);
    // Back to the most recently remembered scene, forgetting every entry of it.
    void Back();
    void ResetView();
    // Glides the view by the given steps from where it is: pan and tilt in
    // eighths of the field of view, zoom in steps that each narrow the field
    // of view by kZoomStep (negative steps widen it). 0 without a scene.
    int NudgeView(double panSteps, double tiltSteps, double zoomSteps);
    static constexpr double kZoomStep = 0.85;
    static constexpr double kNudgeSpeed = 240;
    // Ends a jump that glides or fades: the view stays in the current scene
    // where it is and the target goes back to sleep. False when none does.
    bool EndJump();
    int StartAutoSpin();
    // Whether the current scene turns by itself; stopping lets it settle.
    bool AutoSpinning() const;
    void StopAutoSpin();
    // One frame of frameTime seconds; the controller's answer (nonzero while
    // it wants frames).
    int Step(double frameTime);
    virtual void RequestRedraw();
    virtual void RestartFrameTiming();
    // Renders the current view into the surface (cross-faded during a jump). → 1.
    int RenderFrame();
    // The hint label and the surface onto the context. → 1.
    int Paint(platform::IDeviceContext& deviceContext);
    void ClearSurface();

    // ---- Transition (called by the controller) ----
    void BeginTransition() override;
    void SetFadeFactor(double factor) override;
    void SwitchToTarget() override;
    void EndTransition() override;
    void DropPendingTarget() override;

    // ---- Input relays ----
    int OnLButtonDown(int flags, int x, int y);
    int OnLButtonUp(int flags, int x, int y);
    int OnRButtonDown(int flags, int x, int y);
    int OnRButtonUp(int flags, int x, int y);
    int OnMouseMove(int flags, int x, int y);
    // 'A' turns a cylinder flat and back, 'H' toggles the quality. → 1.
    virtual int OnKeyUp(int key);

    // ---- ISceneOwner ----
    int ViewWidth() const override { return viewWidth; }
    int ViewHeight() const override { return viewHeight; }
    IProgress* ProgressSink() override { return &progressRelay; }
    bool InPackageMode() const override { return packageMode; }
    bool ShowsHotspots() const override { return preferences.ShowHotspots; }
    void SetHintText(const std::string& text) override { hintText = text; }
    void RefreshCaption() override;
    void BindController() override;
    int Report(int style, int index, const std::string& argument) override;
    int JumpTo(const std::string& key, double approachPan, double approachTilt, double approachFov,
               double destinationPan, double destinationTilt, double destinationFov, double targetPanRange,
               double speed) override;
    bool TakePreparedPicture(CMemoryImage& image, PictureSetup& setup) override;
    bool KeepPreparedPicture(CMemoryImage& image, const PictureSetup& setup) override;

    // ---- Pictures kept ready ----
    // Gives up every kept picture and stops decoding ahead (also on Reset).
    void ReleasePictureCache();
    CPictureCache& PictureCache() { return *pictureCache; }

    // ---- World building (the readers' calls, as records) ----
    int BuildScene(const SceneRecord& scene) override;
    int BuildHotspot(const HotspotRecord& hotspot) override;
    int StartAt(const std::string& key) override;

    // ---- State, for the document, the view and tests ----
    // Never null.
    CNavigator* Controller() const { return controller.get(); }
    const CDibSurface& Surface() const { return surface; }
    CDibSurface& Surface() { return surface; }
    const CDibSurface* TransitionSurface() const { return transitionSurface.get(); }
    const CPreferences& Preferences() const { return preferences; }
    const std::vector<CSceneNode*>& History() const { return history; }
    CSceneNode* PendingTarget() const { return pendingTarget; }
    const std::string& PendingTargetName() const { return pendingTargetName; }
    double PendingPan() const { return pendingPan; }
    double PendingTilt() const { return pendingTilt; }
    double PendingFov() const { return pendingFov; }
    double FadeFactor() const { return fadeFactor; }
    bool IsBlending() const { return blending; }
    int ScreenDepth() const { return screenDepth; }
    const std::string& HintText() const { return hintText; }
    IProgress& Progress() { return progressRelay; }

private:
    // Passes progress on to the progress target, when there is one. A member
    // rather than a base: IProgress::Step(int) beside the frame Step(double)
    // would catch Step(0).
    class CProgressRelay final : public IProgress {
    public:
        explicit CProgressRelay(CTourManager& tour) : tour(tour) {}
        void Begin(int phase) override;
        void Step(int percent) override;
        void End() override;
        bool Cancelled() override;

    private:
        CTourManager& tour;
    };

    // Whether the scene's renderer output fits the surface (size and depth).
    static bool FitsSurface(const CSceneNode& scene, const CDibSurface& target);
    // Forgets a pending jump and its fade; the target hibernates unless it is current.
    void AbandonJump();
    // OpenScene that also tells whether it made the scene.
    CSceneNode* OpenScene(const std::string& key, double panRange, bool activate, int projection, bool* created);
    // Appends a made scene to the list and its indexes.
    void AppendScene(std::unique_ptr<CSceneNode> scene);
    // OpenScene that also gives a scene it creates the resource index.
    CSceneNode* OpenIndexedScene(const std::string& key, double panRange, int projection, int resourceIndex);
    // At rest, asks the cache once per scene for the targets of its jumps.
    void PrefetchJumpTargets();
    // The cache's budget from the settings.
    void RefreshPictureBudget();

    double pendingPan = 0;
    double pendingTilt = 0;
    double pendingFov = 0;
    CDibSurface surface;
    CSceneNode* current = nullptr;
    // Made with the tour and never replaced.
    const std::unique_ptr<CNavigator> controller;
    IProgress* progressTarget = nullptr;
    IAnimationHost* animationHost = nullptr;
    ISceneListener* sceneListener = nullptr;
    IControlBar* controlBar = nullptr;
    IMessageReporter* messageReporter = nullptr;
    std::vector<CSceneNode*> history;
    std::vector<std::unique_ptr<CSceneNode>> scenes;
    // Beside the list, so that building, jumping and walking a tour stay
    // linear in its scenes: the first scene of each key (a scene's key never
    // changes once it is made) and each scene's place in the list.
    std::unordered_map<std::string, CSceneNode*> sceneByKey;
    std::unordered_map<const CSceneNode*, size_t> sceneIndex;
    CSceneNode* pendingTarget = nullptr;
    std::unique_ptr<CDibSurface> transitionSurface;
    double fadeFactor = 1;
    bool blending = false;
    std::string pendingTargetName;
    int viewWidth = 0;
    int viewHeight = 0;
    int screenDepth = 0;
    CPreferences preferences;
    // The quality 'H' returns to from the toggled state: the value it had at
    // the previous toggle, kept for the tour's whole life (scene switches and
    // new documents alike); none before the first toggle.
    std::optional<int> toggledQuality;
    std::string hintText;
    int lastMouseX = 0;
    int lastMouseY = 0;
    // Device pixels per logical pixel, at most 8 (a larger one is not taken).
    double pixelRatio = 1;
    bool packageMode = false;
    IPicturePreview* picturePreview = nullptr;
    CProgressRelay progressRelay{*this};
    std::unique_ptr<CPictureCache> pictureCache;
    // The scene (and its hotspot count) whose targets were asked for last.
    const CSceneNode* prefetchedFor = nullptr;
    int prefetchedHotspots = 0;
    // The scene GoToScene is about to show: its kept picture is not pushed out
    // by the one it replaces.
    std::string arrivingKey;
};

} // namespace vorlinde
