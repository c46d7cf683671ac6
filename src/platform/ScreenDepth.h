#pragma once

namespace vorlinde::platform {

// Bits per pixel of the display as it reports them: 32 without a display,
// unless the environment variable VORLINDE_SCREEN_DEPTH names 8, 16, 24 or 32
// (other values are ignored), or a test has set an override.
int ScreenBitsPerPixel();

// The depth pictures and sprites are converted to: ScreenBitsPerPixel with 8
// or fewer bits counted as 16.
int ScreenDepth();

// Replaces the reported bits per pixel (1 to 32) until cleared with 0; other
// values clear it too. For tests and for the GUI, which knows its display.
void SetScreenBitsPerPixel(int bits);

} // namespace vorlinde::platform
