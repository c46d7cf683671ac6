/*
 * Forwards string, format and bitmap look-ups to one shared library pointer, testing it on each
 * call so that callers need no check of their own. Message boxes build on the same look-ups.
 */
#include "shell/ShellResources.h"

#include "platform/MessageBox.h"
#include "resources/ResourceIds.h"
#include "shell/ResourceLibrary.h"

namespace vorlinde::shell {

namespace {

// Not owned here: whoever installs a library must set this back to null before destroying it, as
// the application's destructor does.
CResourceLibrary* gLibrary = nullptr;

} // namespace

CResourceLibrary* Resources() { return gLibrary; }

void SetResources(CResourceLibrary* library) { gLibrary = library; }

std::string ResourceString(unsigned id) { return gLibrary ? gLibrary->StringUtf8(id) : std::string(); }

QString ResourceText(unsigned id) { return gLibrary ? gLibrary->String(id) : QString(); }

std::string FormatResource(unsigned id, int value)
{
    return gLibrary ? gLibrary->Format(id, value).toStdString() : std::string();
}

std::string FormatResource(unsigned id, double value)
{
    return gLibrary ? gLibrary->Format(id, value).toStdString() : std::string();
}

std::string FormatResource(unsigned id, const std::string& value)
{
    return gLibrary ? gLibrary->Format(id, QString::fromStdString(value)).toStdString() : std::string();
}

QImage ResourceBitmap(unsigned id) { return gLibrary ? gLibrary->Bitmap(id) : QImage(); }

std::string MessageCaption()
{
    // An empty title covers both no library and no such string, so a message box still gets a
    // caption.
    const std::string title = ResourceString(res::kStrAppTitle);
    return title.empty() ? std::string("Vorlinde") : title;
}

int ShowResourceMessage(unsigned id, unsigned style)
{
    return platform::ShowMessage(ResourceString(id), MessageCaption(), style);
}

} // namespace vorlinde::shell
