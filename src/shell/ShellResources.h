#pragma once

#include <string>

namespace vorlinde::shell {

class CResourceLibrary;

// Look-ups in the viewer's resource library that the shell's windows share.
// The application owns the library and hands it to each window it makes.

// A resource string used as a printf format with its one argument.
std::string FormatResource(const CResourceLibrary& library, unsigned id, int value);
std::string FormatResource(const CResourceLibrary& library, unsigned id, double value);
std::string FormatResource(const CResourceLibrary& library, unsigned id, const std::string& value);

// The caption of the program's own message boxes.
std::string MessageCaption(const CResourceLibrary& library);

// Shows resource string `id` in a message box of `style`; answers the button.
int ShowResourceMessage(const CResourceLibrary& library, unsigned id, unsigned style);

} // namespace vorlinde::shell
