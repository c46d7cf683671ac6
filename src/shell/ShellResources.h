#pragma once

#include <string>

#include <QImage>
#include <QString>

namespace vorlinde::shell {

class CResourceLibrary;

// The viewer's one resource library, reached from every window of the shell.
// The application installs it at start; before that (and after a failed
// load) every look-up answers empty.
CResourceLibrary* Resources();
void SetResources(CResourceLibrary* library);

// Resource string `id`, empty when the library has none.
std::string ResourceString(unsigned id);
QString ResourceText(unsigned id);

// A resource string used as a printf format with its one argument.
std::string FormatResource(unsigned id, int value);
std::string FormatResource(unsigned id, double value);
std::string FormatResource(unsigned id, const std::string& value);

// Bitmap resource `id` as a picture, null when the library has none.
QImage ResourceBitmap(unsigned id);

// The caption of the program's own message boxes.
std::string MessageCaption();

// Shows resource string `id` in a message box of `style`; answers the button.
int ShowResourceMessage(unsigned id, unsigned style);

} // namespace vorlinde::shell
