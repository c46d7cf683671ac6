#pragma once

// The frame the core renders for what a window shows: the current scene of a
// shown tour rendered again without any window, as the headless renderer does.

#include <string>

#include <QImage>

#include "render/CylinderRenderer.h"
#include "scene/SceneNode.h"
#include "shell/QtDeviceContext.h"
#include "tour/TourManager.h"
#include "tour/TourOpener.h"

namespace vorlinde::test {

// The current scene of `tour` rendered again in a windowless tour of the same
// size: opened, completed and placed as the headless renderer does.
inline QImage RenderHeadless(const std::string& path, CTourManager& shown, const CPreferences& prefs)
{
    CTourManager tour;
    // The user's preferences from the start: a tour left to its own would spin.
    tour.ApplyPreferences(prefs);
    tour.SetViewSize(nullptr, shown.Surface().Width(), shown.Surface().Height());
    if (OpenTourFile(tour, path).result != 1)
        return QImage();
    CompleteTourOpen(tour, prefs);
    CNavigator* controller = tour.Controller();
    controller->pan = shown.CurrentPan();
    controller->tilt = shown.CurrentTilt();
    controller->SetFov(shown.CurrentFov());
    // A renderer that does not tell its smoothing (the sphere's) keeps what
    // the first step gave it, as the shown scene did.
    int bilinear = -1;
    shown.CurrentScene()->GetRendererParameter(CCylinderRenderer::kParamBilinear, &bilinear);
    if (bilinear != -1)
        tour.CurrentScene()->SetRendererParameter(CCylinderRenderer::kParamBilinear, bilinear);
    tour.RenderFrame();
    // The display's reading of the surface's pixels, as one 32-bit picture
    // of its own (the wrapped pixels go with the tour).
    return shell::CQtDeviceContext::WrapSurface(tour.Surface()).convertToFormat(QImage::Format_RGB32).copy();
}

} // namespace vorlinde::test
