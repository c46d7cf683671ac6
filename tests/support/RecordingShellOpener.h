/*
 * Captures shell open requests in call order and gives each the same preset answer, whatever its
 * arguments, so a test can play success or failure; the alias at the end pairs the interface with
 * its platform setter for scoped installation.
 */
#pragma once

#include "platform/ShellOpen.h"
#include "support/ScopedService.h"

#include <string>
#include <vector>

namespace vorlinde::test {

struct ShellOpenCall {
    std::string target;
    std::string parameters;
    std::string workingFolder;
};

// Records every open request instead of starting anything; answers `answer`.
class RecordingShellOpener final : public platform::IShellOpener {
public:
    bool Open(const std::string& target, const std::string& parameters, const std::string& workingFolder) override
    {
        calls.push_back({target, parameters, workingFolder});
        return answer;
    }

    std::vector<ShellOpenCall> calls;
    bool answer = true;
};

using ScopedShellOpener = ScopedService<platform::IShellOpener, platform::SetShellOpener>;

} // namespace vorlinde::test
