#include "tour/PreviewFrame.h"

#include <cstring>

#include "scene/Navigator.h"
#include "scene/SceneNode.h"
#include "tour/TourManager.h"

namespace vorlinde {

void CPreviewFrame::ShowPreview(const CMemoryImage& preview, const PictureSetup& setup)
{
    CSceneNode* scene = tour.CurrentScene();
    const int projection = setup.projection;
    if (!scene || scene->IsLoaded() || projection != scene->GetProjection() || projection == kProjectionObjectMovie) {
        ++passedOver;
        return;
    }
    if (presenter)
        presenter->PreparePreview();
    CDibSurface& surface = tour.Surface();
    if (!surface.HasBitmap() || surface.Depth() != int(preview.depth) || !preview.HasPixels())
        return;

    // A stand-in scene without owner or hotspots: the renderer set up as the
    // scene's will be, on a copy of the preview (valid during this call only).
    CSceneNode node;
    node.SetPanRange(setup.panRange);
    node.SetProjection(projection);  // no pixels yet: nothing to turn
    node.SetViewSize(uint32_t(surface.Width()), uint32_t(surface.Height()));
    const size_t bytes = size_t(preview.stride) * preview.height;
    std::unique_ptr<uint8_t[]> pixels = AllocatePixels(bytes);
    if (!pixels)
        return;
    std::memcpy(pixels.get(), preview.Pixels(), bytes);
    node.Image().Adopt(std::move(pixels), preview.width, preview.height, preview.stride, preview.depth);
    node.SetProjection(projection);
    CViewRenderer* renderer = node.ActiveRenderer();
    if (!renderer)
        return;
    // Smoothed as the resting view will be: an eighth of the detail drawn
    // with nearest pixels would show blocks.
    const bool smoothed = tour.Controller()->GetSmoothingMode() != CNavigator::kSmoothNever;
    node.SetRendererParameter(kRendererParamSmoothing, smoothed ? 1 : 0);

    const SceneView view = BoundView(*scene, node, tour.Preferences().DefaultFov);
    renderer->Draw(surface.Pixels(), surface.Stride(), view.pan, view.tilt, view.fov);
    ++framesShown;
    lastView = view;
    lastPanRange = node.GetPanRange();
    if (presenter)
        presenter->PresentPreview();
}

} // namespace vorlinde
