#pragma once

#include <cstdint>

#include "render/RenderStatus.h"
#include "render/RendererParameters.h"

namespace vorlinde {

// The interface of the four view renderers (cylinder, sphere, object movie,
// flat). Angles are degrees. Statuses: see RenderStatus. Output pointers may be
// null; an operation that needs one then answers kRenderBadArgument.
class CViewRenderer {
public:
    virtual int GetId() const = 0;
    virtual int SetParameter(int id, int value) = 0;
    virtual int GetParameter(int id, int* value) = 0;
    virtual int SetPanRange(double degrees) = 0;
    virtual int GetPanRange(double* degrees) = 0;
    virtual double GetVerticalFov() = 0;
    virtual int Draw(uint8_t* buffer, int stride, double pan, double tilt, double fov) = 0;
    virtual int GetTiltLimit(double* degrees) = 0;
    virtual int SetFov(double* tiltLimit, double fov) = 0;
    virtual int GetMaxFov(double* degrees) = 0;
    virtual int GetMinFov(double* degrees) = 0;
    virtual int ComputeMaxFov(double* degrees, int width, int height) = 0;
    virtual int GetPanMargin(double* degrees) = 0;
    virtual double GetMaxVerticalFov() = 0;
    virtual int SetOutputSize(int width, int height) = 0;
    virtual int ScreenToSource(int* x, int* y, int column, int row) = 0;
    virtual int SourceToAngles(double* pan, double* tilt, int x, int y) = 0;
    virtual int AnglesToSource(int* x, int* y, double* pan, double* tilt) = 0;
    virtual ~CViewRenderer() = default;
};

// Degree and radian conversions as the renderers compute them.
inline double DegreesToRadians(double degrees) { return degrees * 0.005555555555555556 * 3.14159265359; }
inline double RadiansToDegrees(double radians) { return radians * 0.318309886183769708 * 180.0; }

} // namespace vorlinde
