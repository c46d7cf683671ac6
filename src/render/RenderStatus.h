#pragma once

namespace vorlinde {

// Status numbers of every renderer operation.
enum RenderStatus : int {
    kRenderOk = 0,
    kRenderBadArgument = 1,
    kRenderOutOfMemory = 2,
    kRenderNotReady = 3,
};

} // namespace vorlinde
