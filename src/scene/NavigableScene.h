#pragma once

namespace vorlinde {

class IHotspotTarget;

// Projection types of a scene; each has its own renderer.
enum Projection : int {
    kProjectionNone = -1,
    kProjectionCylinder = 0,
    kProjectionFlat = 1,
    kProjectionObjectMovie = 2,
    kProjectionSphere = 3,
};

// Renderer parameter of the smoothing switch (bilinear filtering): 0 off, 1 on.
inline constexpr int kRendererParamSmoothing = 2000;

// What the navigation controller needs of the scene it moves the view in.
// Operations that forward to the active renderer answer the renderer's status
// (RenderStatus); without an active renderer they answer 0 and leave their
// outputs untouched, so callers preload outputs with the value to keep.
class INavigableScene {
public:
    virtual ~INavigableScene() = default;

    // The chosen projection (a Projection value, kProjectionNone before one is chosen).
    virtual int GetProjection() const = 0;
    // The scene's own pan range in degrees (its panRange); within 0.0001 of 360
    // means a full circle.
    virtual double GetPanRange() const = 0;

    // View limits of the active renderer, in degrees.
    // The renderer's pan range.
    virtual int GetPanRangeOfRenderer(double* degrees) = 0;
    // The largest tilt (symmetric) at fov; also makes fov the renderer's own.
    virtual int TiltLimitForFov(double* tiltLimit, double fov) = 0;
    // The tilts allowed at fov, low to high; a scene whose picture covers
    // only part of the sphere's height answers a range that need not be
    // symmetric. By default the symmetric limit of TiltLimitForFov.
    virtual int TiltRangeForFov(double* low, double* high, double fov)
    {
        double limit = *high;
        const int status = TiltLimitForFov(&limit, fov);
        if (status == 0) {
            *low = -limit;
            *high = limit;
        }
        return status;
    }
    virtual int GetMaxFov(double* degrees) = 0;
    virtual int GetMinFov(double* degrees) = 0;
    // Pan kept clear of each end of a partial panorama at the renderer's fov; 0 for a full circle.
    virtual int GetPanMargin(double* degrees) = 0;

    // Sets a renderer parameter (kRendererParamSmoothing among them).
    virtual int SetRendererParameter(int code, int value) = 0;
    // Object movie: +1 shows the next frame, any other value the previous one.
    // Answers 1 when the step ran into the first or last frame of a movie that
    // does not wrap, else 0.
    virtual int StepFrame(int direction) = 0;

    // The topmost hotspot under view pixel (x, y), or null.
    virtual IHotspotTarget* HotspotAt(int x, int y) = 0;
    // Draws every hotspot into the picture (when the tour shows hotspots).
    virtual void DrawHotspots() = 0;
    // Takes every hotspot out of the picture and clears the tour's hint text.
    virtual void EraseHotspots() = 0;
};

} // namespace vorlinde
