/*
 * Opens targets with the desktop shell, sends a background HTTP request, answers version queries,
 * takes paths and leading numbers apart and writes debug lines. The functions share no state of
 * their own: the shell opener, settings store and debug output are fetched from the platform layer
 * at each call. LastSeparator serves the folder, file name and version lookups, so all three agree
 * on what a separator is. The exported functions check their pointers for null, and the helpers in
 * the unnamed namespace rely on that.
 */
#include "scene/ShellUtils.h"

#include "Version.h"
#include "platform/DebugOutput.h"
#include "platform/HttpGet.h"
#include "platform/Settings.h"
#include "platform/ShellOpen.h"

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <system_error>
#include <thread>

namespace vorlinde {

namespace {

constexpr const char* kUsagePingAgent = "Quenmark Viewer";
constexpr std::size_t kDebugBufferSize = 512;

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

// The path must not be null. With mixed separators the rightmost one counts: for "a\b/c" the
// result points at the "/". Null means there is none.
const char* LastSeparator(const char* path)
{
    const char* last = nullptr;
    for (const char* p = path; *p; ++p)
        if (IsSeparator(*p))
            last = p;
    return last;
}

// An address such as "http://..." or "mailto:..." rather than a path: a
// scheme of two or more characters before the first ":" (one letter followed
// by ":" is a drive).
bool HasUrlScheme(const char* text)
{
    auto isAlpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (!isAlpha(text[0]))
        return false;
    std::size_t i = 1;
    // The scan stops at the terminator at the latest. i ends as the number of scheme characters: 4
    // for "http:", 1 for "C:".
    while (isAlpha(text[i]) || (text[i] >= '0' && text[i] <= '9') || text[i] == '+' || text[i] == '-' ||
           text[i] == '.')
        ++i;
    return text[i] == ':' && i >= 2;
}

bool IsSchemeCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-' ||
           c == '.';
}

// Folds only A to Z, so the result does not depend on the locale.
bool EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

} // namespace

std::string UrlSchemeOf(const std::string& target)
{
    std::size_t at = 0;
    // Without the cast, bytes from 0x80 up would be negative where char is signed and would be
    // skipped like blanks.
    while (at < target.size() && static_cast<unsigned char>(target[at]) <= ' ')
        ++at;
    std::string scheme;
    for (; at < target.size(); ++at) {
        const char c = target[at];
        if (c == '\t' || c == '\n' || c == '\r')
            continue;
        if (c == ':')
            break;
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (scheme.empty() ? !letter : !IsSchemeCharacter(c))
            return std::string();
        scheme += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    // Running off the end means no ":" was met. "C:\x" stops at the colon with "c", which is too
    // short to be a scheme.
    if (at >= target.size() || scheme.size() < 2)
        return std::string();
    return scheme;
}

int OpenWithShell(const char* target, const char* parameters)
{
    if (!target || !*target)
        return 1;
    std::string folder;
    if (HasUrlScheme(target))
        folder = target;
    else
        FolderOf(folder, target);
    platform::GetShellOpener().Open(target, parameters ? parameters : "", folder);
    return 1;
}

int StartUsagePing(const char* address)
{
    platform::HttpAddress parsed;
    if (!address || !*address || !platform::ParseHttpAddress(address, parsed))
        return 0;
    try {
        // The lambda holds its own copy because the caller's buffer, such as the local string of
        // the overload below, may be gone before the thread reads it. Detaching is required:
        // destroying a joinable std::thread terminates the program.
        std::thread([url = std::string(address)] { platform::HttpGet(url, kUsagePingAgent); }).detach();
    } catch (const std::system_error&) {
        return 0;
    }
    return 1;
}

int StartUsagePing()
{
    std::string address = platform::ReadSetting(platform::GetSettings(), platform::kUsagePingAddress);
    return StartUsagePing(address.c_str());
}

int ReadVersionString(const char* queryPath, char* buffer, std::size_t size, std::size_t* length)
{
    if (length)
        *length = 0;
    if (!queryPath || !buffer)
        return 0;
    const char* separator = LastSeparator(queryPath);
    std::string_view name = separator ? separator + 1 : queryPath;
    if (!EqualsNoCase(name, "ProductVersion") && !EqualsNoCase(name, "FileVersion"))
        return 0;
    std::string_view value = VORLINDE_VERSION_STRING;
    // Equal sizes fail too, since the terminator needs a byte: a version of 7 characters needs a
    // size of 8.
    if (value.size() >= size)
        return 0;
    std::memcpy(buffer, value.data(), value.size());
    buffer[value.size()] = '\0';
    if (length)
        *length = value.size();
    return 1;
}

const char* FindExtension(const char* text)
{
    if (!text)
        return nullptr;
    return std::strrchr(text, '.');
}

int FolderOf(std::string& folder, const char* path)
{
    if (!path || !*path)
        return 0;
    const char* separator = LastSeparator(path);
    // A separator at the very start gives an empty folder and still answers 1, as for "/x".
    folder.assign(path, separator ? static_cast<std::size_t>(separator - path) : std::strlen(path));
    return 1;
}

const char* FileNameOf(const char* path)
{
    if (!path)
        return nullptr;
    const char* separator = LastSeparator(path);
    return separator ? separator + 1 : path;
}

int ParseLeadingNumber(const char** cursor, int* value)
{
    if (!cursor || !*cursor || !value)
        return 0;
    const char* p = *cursor;
    long long number = 0;
    // The number stops growing once it has passed INT_MAX, so it cannot overflow long long, while
    // the remaining digits are still stepped over.
    for (; *p >= '0' && *p <= '9'; ++p)
        if (number <= INT_MAX)
            number = number * 10 + (*p - '0');
    *value = number > INT_MAX ? INT_MAX : static_cast<int>(number);
    *cursor = p;
    return 1;
}

void DebugPrint(const char* format, ...)
{
    platform::IDebugOutput& output = platform::GetDebugOutput();
    if (!format || !output.Enabled())
        return;
    char buffer[kDebugBufferSize];
    va_list arguments;
    va_start(arguments, format);
    int written = std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    if (written < 0)
        return;
    // vsnprintf answers the length before cutting: 600 here means 511 characters are in the
    // buffer.
    std::size_t length = static_cast<std::size_t>(written) < sizeof buffer ? static_cast<std::size_t>(written)
                                                                             : sizeof buffer - 1;
    output.Write(std::string_view(buffer, length));
}

} // namespace vorlinde
