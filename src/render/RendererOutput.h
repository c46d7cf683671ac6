#pragma once

#include "render/RenderStatus.h"

namespace vorlinde {

// Largest output width or height any renderer accepts.
inline constexpr int kMaxOutputSize = 1000000;

// Writes a query's answer; a missing output is a bad argument.
inline int WriteOut(double* out, double value)
{
    if (out == nullptr)
        return kRenderBadArgument;
    *out = value;
    return kRenderOk;
}

} // namespace vorlinde
