#pragma once

#include <string>

#include "scene/Hotspot.h"

namespace vorlinde {

// A hotspot that opens a web address, a sound, a video or a mail address with
// the desktop shell, or only shows its hint (a label). Targets outside a short
// list of web addresses and media types are opened only after the user agreed.
class CLinkHotspot : public CHotspot {
public:
    // Values of linkType, as world records name them.
    enum LinkType : int {
        kLinkUrl = 0,    // "URL"
        kLinkAudio = 1,  // "AUD"
        kLinkVideo = 2,  // "VID"
        kLinkMail = 3,   // "EML"
        kLinkLabel = 4,  // "LBL": no action
    };

    // Style and message of the safety question: Yes/No with a warning icon.
    static constexpr int kSafetyQuestionStyle = 52;
    static constexpr int kSafetyQuestionIndex = 0;
    // Style and message of the notice that a target is refused: OK with an error icon.
    static constexpr int kRefusedStyle = 16;
    static constexpr int kRefusedIndex = 2;

    // What a click does with a target.
    enum class TargetRule {
        kOpen,     // opens without asking
        kAsk,      // asks the safety question first
        kRefuse,   // never opens: the address would run code or carry its own content
    };

    CLinkHotspot() = default;
    ~CLinkHotspot() override = default;

    // The click: takes the sprite off, then opens the target (asking first when
    // it is not safe). 0 without an owner, else 1.
    int OnUp() override;

    // javascript:, data: and vbscript: addresses are refused. Only http:
    // and https: addresses and plain local or relative paths may open without
    // asking, when they begin with "http://", "https://" or "www." (exactly)
    // or their text from the last "." on is one of the known web and media
    // extensions (any case); every other scheme, and a path to another
    // machine (two leading separators), asks.
    static TargetRule RuleFor(const std::string& target);
    // RuleFor(target) == kOpen.
    static bool IsSafeTarget(const std::string& target);

    std::string target;
    int linkType = kLinkUrl;
    int resourceIndex = -1;  // the record's package entry; no part in the action

private:
    // The target begins with a safe prefix or ends in a known extension.
    static bool IsListedTarget(const std::string& target);
};

} // namespace vorlinde
