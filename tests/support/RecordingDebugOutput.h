#pragma once

#include "platform/DebugOutput.h"
#include "support/ScopedService.h"

#include <string>
#include <string_view>
#include <vector>

namespace vorlinde::test {

// Keeps every debug write as one entry, so tests can check trace lines such
// as "Awaken\n" exactly.
class RecordingDebugOutput final : public platform::IDebugOutput {
public:
    bool Enabled() const override { return enabled; }
    void Write(std::string_view text) override { lines.emplace_back(text); }

    bool Contains(std::string_view line) const
    {
        for (const std::string& written : lines)
            if (written == line)
                return true;
        return false;
    }

    std::vector<std::string> lines;
    bool enabled = true;
};

using ScopedDebugOutput = ScopedService<platform::IDebugOutput, platform::SetDebugOutput>;

} // namespace vorlinde::test
