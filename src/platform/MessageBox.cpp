/*
 * Routes messages to whichever provider sits in one atomic pointer, where null stands for the
 * built-in console fallback. ShowMessage looks the provider up on each call, so a replacement
 * takes effect from the next message on.
 */
#include "platform/MessageBox.h"

#include <atomic>
#include <cstdio>

namespace vorlinde::platform {

namespace {

class CHeadlessMessageBox final : public IMessageBoxProvider {
public:
    int Show(const std::string& text, const std::string& caption, unsigned style) override
    {
        return ShowMessageHeadless(text, caption, style);
    }
};

CHeadlessMessageBox g_headless;
std::atomic<IMessageBoxProvider*> g_provider{nullptr};

} // namespace

IMessageBoxProvider* SetMessageBoxProvider(IMessageBoxProvider* provider)
{
    IMessageBoxProvider* previous = g_provider.exchange(provider);
    // An empty slot is reported as the headless object, not as null, so the result can be passed
    // back later to get the same behaviour.
    return previous ? previous : &g_headless;
}

IMessageBoxProvider& MessageBoxProvider()
{
    IMessageBoxProvider* provider = g_provider.load();
    return provider ? *provider : g_headless;
}

int ShowMessageHeadless(const std::string& text, const std::string& caption, unsigned style)
{
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    std::fflush(stderr);
    // The mask drops the icon bits: 0x24, a Yes/No question, becomes 0x4 and answers kIdNo.
    switch (style & kMbButtonMask) {
    case kMbOkCancel:
    case kMbYesNoCancel:
    case kMbRetryCancel:
        return kIdCancel;
    case kMbAbortRetryIgnore:
        return kIdAbort;
    case kMbYesNo:
        return kIdNo;
    default:
        return kIdOk;
    }
}

int ShowMessage(const std::string& text, const std::string& caption, unsigned style)
{
    return MessageBoxProvider().Show(text, caption, style);
}

} // namespace vorlinde::platform
