#pragma once

#include <string>

namespace vorlinde::platform {

// Loads a shared library. A bare name is looked for along the program's own
// search path first (its run path, LD_LIBRARY_PATH, the system folders), then
// by the system's usual lookup; null with a reason when it cannot be loaded.
void* OpenDynamicLibrary(const std::string& name, std::string* reason);
void* DynamicSymbol(void* library, const char* name);
void CloseDynamicLibrary(void* library);

// The platform's file name of a shared library called `base`
// ("libVorlindeRes.so" on Linux, "VorlindeRes.dll" on Windows).
std::string SharedLibraryFileName(const std::string& base);

} // namespace vorlinde::platform
