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

    CLinkHotspot() = default;
    ~CLinkHotspot() override = default;

    // The click: takes the sprite off, then opens the target (asking first when
    // it is not safe). 0 without an owner, else 1.
    int OnUp() override;

    // True when the target opens without asking: it begins with "http://",
    // "ftp://" or "www." (exactly), or its text from the last "." on is one of
    // the known web and media extensions (any case).
    static bool IsSafeTarget(const std::string& target);

    std::string target;
    int linkType = kLinkUrl;
    int resourceIndex = -1;  // the record's package entry; no part in the action
};

} // namespace vorlinde
