#pragma once

#include <string>

#include "platform/MessageBox.h"

namespace vorlinde::shell {

// Unattended runs (the print switches, screenshots) show no message boxes:
// while one of these lives, messages are kept instead, the first becoming the
// reason a run names on standard error, and questions get the cautious answer.
class CMessageCollector final : public platform::IMessageBoxProvider {
public:
    CMessageCollector() : previous(platform::SetMessageBoxProvider(this)) {}
    ~CMessageCollector() override { platform::SetMessageBoxProvider(previous); }
    CMessageCollector(const CMessageCollector&) = delete;
    CMessageCollector& operator=(const CMessageCollector&) = delete;

    int Show(const std::string& text, const std::string&, unsigned style) override
    {
        if (first.empty())
            first = text;
        // No to questions, OK to the rest.
        return (style & platform::kMbButtonMask) == platform::kMbYesNo ? platform::kIdNo : platform::kIdOk;
    }

    std::string first;

private:
    platform::IMessageBoxProvider* previous;
};

} // namespace vorlinde::shell
