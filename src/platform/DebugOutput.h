#pragma once

#include <cstdio>
#include <string_view>

namespace vorlinde::platform {

// Where debug trace lines go. Nothing written here ever reaches the user.
class IDebugOutput {
public:
    virtual ~IDebugOutput() = default;
    // False lets callers skip formatting altogether.
    virtual bool Enabled() const = 0;
    virtual void Write(std::string_view text) = 0;
};

// Writes to a standard stream (standard error by default), but only while the
// environment variable VORLINDE_DEBUG is set; it is looked up on every line so
// that a debugger session can switch it on and off.
class CStreamDebugOutput final : public IDebugOutput {
public:
    explicit CStreamDebugOutput(std::FILE* stream = stderr);
    bool Enabled() const override;
    void Write(std::string_view text) override;

private:
    std::FILE* stream;
};

// The process-wide debug output. SetDebugOutput installs a replacement
// (nullptr restores the standard-error one) and answers the one it replaced,
// nullptr for the standard one. The replacement must outlive its installation.
IDebugOutput* SetDebugOutput(IDebugOutput* output);
IDebugOutput& GetDebugOutput();

} // namespace vorlinde::platform
