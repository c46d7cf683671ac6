#pragma once

namespace vorlinde::shell {

// Bits per pixel of the primary screen as Qt reports it (32 on true-colour
// displays); 0 without a GUI application or screen.
int QtScreenBitsPerPixel();

// Tells the platform layer the display's depth, so that ScreenDepth() gives
// it (16 for 8 bits or fewer; depths between the picture layouts, such as 30,
// count as the next one up: 16, 24 or 32). A valid VORLINDE_SCREEN_DEPTH (16, 24, 32)
// wins and is left in force, so every depth can be tried on any display.
// Answers the bits per pixel now in force.
int InstallQtScreenDepth();

} // namespace vorlinde::shell
