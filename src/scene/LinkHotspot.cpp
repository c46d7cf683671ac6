#include "scene/LinkHotspot.h"

#include <array>
#include <cstring>
#include <strings.h>

#include "platform/MessageBox.h"
#include "scene/SceneOwner.h"
#include "scene/ShellUtils.h"

namespace vorlinde {

namespace {

constexpr std::array<const char*, 3> kSafePrefixes = {"http://", "https://", "www."};
// Addresses that run script or carry their own content in the handler.
constexpr std::array<const char*, 3> kRefusedSchemes = {"javascript", "data", "vbscript"};
// The schemes whose addresses may open without asking.
constexpr std::array<const char*, 2> kWebSchemes = {"http", "https"};

bool OneOf(const std::string& text, const auto& list)
{
    for (const char* entry : list)
        if (text == entry)
            return true;
    return false;
}

// "\\\\host\\share" or "//host/share": a path to another machine.
bool NamesOtherMachine(const std::string& target)
{
    auto separator = [](char c) { return c == '\\' || c == '/'; };
    return target.size() >= 2 && separator(target[0]) && separator(target[1]);
}

// Web pages, sounds and videos: what the shell hands to a browser or a player.
constexpr std::array<const char*, 32> kSafeExtensions = {
    ".htm", ".html", ".shtm", ".shtml", ".stm", ".asp", ".cfm", ".cfml", ".wav", ".snd", ".au",
    ".aif", ".aifc", ".aiff", ".wma", ".mid", ".rmi", ".midi", ".mp3", ".ra", ".ram", ".rm",
    ".rmj", ".mpeg", ".mpg", ".m1v", ".mp2", ".mov", ".qt", ".avi", ".wmv", ".swf",
};

} // namespace

CLinkHotspot::TargetRule CLinkHotspot::RuleFor(const std::string& target)
{
    const std::string scheme = UrlSchemeOf(target);
    if (OneOf(scheme, kRefusedSchemes))
        return TargetRule::kRefuse;
    if (!scheme.empty() && !OneOf(scheme, kWebSchemes))
        return TargetRule::kAsk;
    if (scheme.empty() && NamesOtherMachine(target))
        return TargetRule::kAsk;
    return IsListedTarget(target) ? TargetRule::kOpen : TargetRule::kAsk;
}

bool CLinkHotspot::IsSafeTarget(const std::string& target)
{
    return RuleFor(target) == TargetRule::kOpen;
}

bool CLinkHotspot::IsListedTarget(const std::string& target)
{
    for (const char* prefix : kSafePrefixes)
        if (target.compare(0, std::strlen(prefix), prefix) == 0)
            return true;
    // Only what is listed is safe; a target without a "." has no extension.
    const char* extension = FindExtension(target.c_str());
    if (!extension)
        return false;
    for (const char* known : kSafeExtensions)
        if (strcasecmp(extension, known) == 0)
            return true;
    return false;
}

int CLinkHotspot::OnUp()
{
    ISceneOwner* tour = Owner();
    if (!tour)
        return 0;
    Erase();
    if (linkType == kLinkLabel)
        return 1;
    tour->SetHintText(std::string());
    if (target.empty())
        return 1;
    switch (RuleFor(target)) {
    case TargetRule::kRefuse:
        tour->Report(kRefusedStyle, kRefusedIndex, target);
        return 1;
    case TargetRule::kAsk:
        if (tour->Report(kSafetyQuestionStyle, kSafetyQuestionIndex, target) != platform::kIdYes)
            return 1;
        break;
    case TargetRule::kOpen:
        break;
    }
    OpenWithShell(target.c_str());
    return 1;
}

} // namespace vorlinde
