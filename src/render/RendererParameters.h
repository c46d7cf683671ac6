#pragma once

namespace vorlinde {

// Parameter ids of the view renderers (CViewRenderer::SetParameter and
// GetParameter), one set for all four; each renderer takes some of them.

// Bilinear smoothing, 0 off or 1 on (cylinder, and sphere pictures wider than
// 1024 columns); the navigation controller sets it while the view rests.
inline constexpr int kRendererParamSmoothing = 2000;
// Cylinder.
inline constexpr int kRendererParam2100 = 2100;
inline constexpr int kRendererParamForcePlain = 2200;
inline constexpr int kRendererParamLimitedPan = 2300;
inline constexpr int kRendererParamMethod = 2400;
inline constexpr int kRendererParamRowOrder = 2500;
inline constexpr int kRendererParam2700 = 2700;
// Our own (cylinder, sphere): worker threads for Draw. 0 = one per core
// (default), 1 = off, N = at most N.
inline constexpr int kRendererParamThreads = 2800;
// Our own (sphere): 1 (default) lets wide kernels draw where the processor
// has them; 0 draws every pixel with the plain loop.
inline constexpr int kRendererParamWide = 2801;
// Object movie: the number of frames stacked in its picture.
inline constexpr int kRendererParamFrameCount = 3000;
// Object movie: stored and readable only.
inline constexpr int kRendererParam3001 = 3001;

} // namespace vorlinde
