#pragma once

namespace vorlinde::shell {

// For runs that never open a window (printing, snapshots): where no display
// is there to connect to, Qt draws offscreen instead of ending the program
// before it can report. With a display, or a platform chosen by the user,
// nothing changes.
void DrawOffscreenWithoutDisplay();

} // namespace vorlinde::shell
