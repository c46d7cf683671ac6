#pragma once

#include <string>

namespace vorlinde {

class CMemoryImage;
class IProgress;
struct PictureSetup;

// What scene nodes and their hotspots ask of the tour that owns them. The
// tour manager implements it; a node outside a tour has none.
class ISceneOwner {
public:
    virtual ~ISceneOwner() = default;

    // Size of the tour's view in pixels; 0 until the view has reported it.
    virtual int ViewWidth() const = 0;
    virtual int ViewHeight() const = 0;
    // Progress sink for pictures loaded without one of their own; may be null.
    virtual IProgress* ProgressSink() = 0;
    // True when scene pictures are entries of the package appended to the running program.
    virtual bool InPackageMode() const = 0;
    // The show-hotspots switch: hotspots are drawn at rest only while it is on.
    virtual bool ShowsHotspots() const = 0;
    // Replaces the hint text drawn next to the pointer; empty for none.
    virtual void SetHintText(const std::string& text) = 0;
    // Shows the current scene's caption again (after a hotspot was added).
    virtual void RefreshCaption() = 0;
    // Sets the navigation controller up again for the current scene (after a pan-range change).
    virtual void BindController() = 0;
    // Shows message `index` with `argument` in a box of `style` (buttons and icon);
    // answers the button pressed (6 for Yes).
    virtual int Report(int style, int index, const std::string& argument) = 0;
    // Jumps to the scene with picture path `key`: the current view glides to the
    // approach view, then the target is shown with the destination view (a key
    // equal to the current scene's glides there directly). -1 keeps an angle,
    // a target pan range of 0 derives it from the picture, speed is in degrees
    // per second. Answers 1 when started or done, 0 without a current scene.
    virtual int JumpTo(const std::string& key, double approachPan, double approachTilt, double approachFov,
                       double destinationPan, double destinationTilt, double destinationFov,
                       double targetPanRange, double speed) = 0;

    // Pictures kept ready below the scenes, so a scene can show without
    // reading its file. Take moves the prepared picture of the scene keyed
    // image.path into `image` when one was prepared as `setup` asks (its pan
    // range is then written back); Keep is offered the prepared, unmarked
    // picture of a scene giving its pixels up and answers whether it moved it
    // out. Neither keeps anything by default.
    virtual bool TakePreparedPicture(CMemoryImage& /*image*/, PictureSetup& /*setup*/) { return false; }
    virtual bool KeepPreparedPicture(CMemoryImage& /*image*/, const PictureSetup& /*setup*/) { return false; }
};

} // namespace vorlinde
