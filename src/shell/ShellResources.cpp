/*
 * Turns resource texts into UTF-8 strings and shows them in message boxes, using the library each
 * caller passes in and keeping no state.
 */
#include "shell/ShellResources.h"

#include "platform/MessageBox.h"
#include "resources/ResourceIds.h"
#include "shell/ResourceLibrary.h"

namespace vorlinde::shell {

std::string FormatResource(const CResourceLibrary& library, unsigned id, int value)
{
    return library.Format(id, value).toStdString();
}

std::string FormatResource(const CResourceLibrary& library, unsigned id, double value)
{
    return library.Format(id, value).toStdString();
}

std::string FormatResource(const CResourceLibrary& library, unsigned id, const std::string& value)
{
    return library.Format(id, QString::fromStdString(value)).toStdString();
}

std::string MessageCaption(const CResourceLibrary& library)
{
    const std::string title = library.StringUtf8(res::kStrAppTitle);
    // StringUtf8 answers empty for a missing title, so the box still gets a caption.
    return title.empty() ? std::string("Vorlinde") : title;
}

int ShowResourceMessage(const CResourceLibrary& library, unsigned id, unsigned style)
{
    // A missing id gives a box with empty text; ShowMessage's answer is returned unchanged.
    return platform::ShowMessage(library.StringUtf8(id), MessageCaption(library), style);
}

} // namespace vorlinde::shell
