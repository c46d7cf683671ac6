#pragma once

#include "imaging/ScenePicture.h"
#include "tour/BoundView.h"

namespace vorlinde {

class CTourManager;

// Shows a frame drawn from a preview on the screen (the shell's side).
class IPreviewPresenter {
public:
    virtual ~IPreviewPresenter() = default;
    // A frame of the preview is about to be drawn: a window that is not on
    // screen yet may come up now, so that the frame gets its final size.
    virtual void PreparePreview() {}
    // The tour's surface holds a frame of the preview: paint it now, while
    // the full picture is still being read.
    virtual void PresentPreview() = 0;
};

// While the current scene reads a large picture, draws the picture's preview
// into the tour's surface with the scene's own kind of renderer, the full
// picture's pan range and the view the full picture will be bound at, then
// has it presented. The preview is drawn once and dropped within the call:
// once the full picture is there nothing is ever drawn from it. Previews of
// other reads (a jump's target, read while another scene is on screen) and
// of object movies are ignored.
class CPreviewFrame final : public IPicturePreview {
public:
    CPreviewFrame(CTourManager& tour, IPreviewPresenter* presenter) : tour(tour), presenter(presenter) {}

    void ShowPreview(const CMemoryImage& preview, const PictureSetup& setup) override;

    // Frames drawn from previews so far, and the last one's view and pan
    // range (diagnostics and tests).
    int FramesShown() const { return framesShown; }
    // Previews that came for a read other than the shown scene's.
    int PreviewsPassedOver() const { return passedOver; }
    const SceneView& LastView() const { return lastView; }
    double LastPanRange() const { return lastPanRange; }

private:
    CTourManager& tour;
    IPreviewPresenter* presenter;
    int framesShown = 0;
    int passedOver = 0;
    SceneView lastView;
    double lastPanRange = 0;
};

} // namespace vorlinde
