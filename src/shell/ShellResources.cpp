#include "shell/ShellResources.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "platform/MessageBox.h"
#include "resources/ResourceIds.h"
#include "shell/ResourceLibrary.h"

namespace vorlinde {

namespace {

CResourceLibrary* gLibrary = nullptr;

// True when `format` holds exactly one conversion, and it is one of
// `conversions`, with no '*' width or precision and no length modifier
// other than "l" before a floating conversion.
bool TakesOneArgument(const std::string& format, const char* conversions)
{
    int found = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%')
            continue;
        ++i;
        if (i < format.size() && format[i] == '%')
            continue;
        while (i < format.size() && std::strchr("-+ #0", format[i]))
            ++i;
        while (i < format.size() && (std::isdigit(static_cast<unsigned char>(format[i])) || format[i] == '.'))
            ++i;
        bool longModifier = false;
        if (i < format.size() && format[i] == 'l') {
            longModifier = true;
            ++i;
        }
        if (i >= format.size() || !std::strchr(conversions, format[i]))
            return false;
        if (longModifier && !std::strchr("fFeEgG", format[i]))
            return false;
        ++found;
    }
    return found == 1;
}

template <typename T>
std::string FormatChecked(unsigned id, const char* conversions, T value)
{
    const std::string format = ResourceString(id);
    if (!TakesOneArgument(format, conversions))
        return format;
    char buffer[1024];
    std::snprintf(buffer, sizeof buffer, format.c_str(), value);
    return buffer;
}

} // namespace

CResourceLibrary* Resources() { return gLibrary; }

void SetResources(CResourceLibrary* library) { gLibrary = library; }

std::string ResourceString(unsigned id)
{
    return gLibrary ? gLibrary->String(id) : std::string();
}

QString ResourceText(unsigned id) { return QString::fromStdString(ResourceString(id)); }

std::string FormatResource(unsigned id, int value) { return FormatChecked(id, "diu", value); }

std::string FormatResource(unsigned id, double value) { return FormatChecked(id, "fFeEgG", value); }

std::string FormatResource(unsigned id, const std::string& value)
{
    return FormatChecked(id, "s", value.c_str());
}

QImage ResourceBitmap(unsigned id) { return gLibrary ? gLibrary->Bitmap(id) : QImage(); }

QString ControlName(unsigned id) { return QString::number(id); }

std::string MessageCaption()
{
    std::string title = ResourceString(res::kStrAppTitle);
    return title.empty() ? std::string("Vorlinde") : title;
}

int ShowResourceMessage(unsigned id, unsigned style)
{
    return platform::ShowMessage(ResourceString(id), MessageCaption(), style);
}

} // namespace vorlinde
