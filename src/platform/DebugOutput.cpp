/*
 * Routes trace text to one replaceable output. A null pointer in the atomic selects the
 * standard-error output, which is built on first use and checks the environment itself in Write.
 */
#include "platform/DebugOutput.h"

#include <atomic>
#include <cstdlib>

namespace vorlinde::platform {

namespace {

std::atomic<IDebugOutput*> installedOutput{nullptr};

IDebugOutput& StandardOutput()
{
    static CStreamDebugOutput output;
    return output;
}

} // namespace

CStreamDebugOutput::CStreamDebugOutput(std::FILE* stream) : stream(stream) {}

bool CStreamDebugOutput::Enabled() const
{
    return stream != nullptr && std::getenv("VORLINDE_DEBUG") != nullptr;
}

void CStreamDebugOutput::Write(std::string_view text)
{
    if (!Enabled() || text.empty())
        return;
    std::fwrite(text.data(), 1, text.size(), stream);
    // Flushed per call so that the text is out even if the program then crashes.
    std::fflush(stream);
}

IDebugOutput* SetDebugOutput(IDebugOutput* output)
{
    return installedOutput.exchange(output);
}

IDebugOutput& GetDebugOutput()
{
    IDebugOutput* output = installedOutput.load();
    return output ? *output : StandardOutput();
}

} // namespace vorlinde::platform
