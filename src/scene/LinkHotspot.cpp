#include "scene/LinkHotspot.h"

#include <array>
#include <cstring>
#include <strings.h>

#include "platform/MessageBox.h"
#include "scene/SceneOwner.h"
#include "scene/ShellUtils.h"

namespace vorlinde {

namespace {

constexpr std::array<const char*, 3> kSafePrefixes = {"http://", "ftp://", "www."};

// Web pages, sounds and videos: what the shell hands to a browser or a player.
constexpr std::array<const char*, 32> kSafeExtensions = {
    ".htm", ".html", ".shtm", ".shtml", ".stm", ".asp", ".cfm", ".cfml", ".wav", ".snd", ".au",
    ".aif", ".aifc", ".aiff", ".wma", ".mid", ".rmi", ".midi", ".mp3", ".ra", ".ram", ".rm",
    ".rmj", ".mpeg", ".mpg", ".m1v", ".mp2", ".mov", ".qt", ".avi", ".wmv", ".swf",
};

} // namespace

bool CLinkHotspot::IsSafeTarget(const std::string& target)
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
    if (!IsSafeTarget(target) &&
        tour->Report(kSafetyQuestionStyle, kSafetyQuestionIndex, target) != platform::kIdYes)
        return 1;
    OpenWithShell(target.c_str());
    return 1;
}

} // namespace vorlinde
