#pragma once

#include <string>

namespace vorlinde::platform {

// Message-box styles and answers, numbered as the desktop toolkit numbers them.
enum MessageStyle : unsigned {
    kMbOk = 0x0,
    kMbOkCancel = 0x1,
    kMbAbortRetryIgnore = 0x2,
    kMbYesNoCancel = 0x3,
    kMbYesNo = 0x4,
    kMbRetryCancel = 0x5,
    kMbButtonMask = 0xF,
    kMbIconError = 0x10,
    kMbIconQuestion = 0x20,
    kMbIconWarning = 0x30,
    kMbIconInformation = 0x40,
};

enum MessageAnswer : int {
    kIdOk = 1,
    kIdCancel = 2,
    kIdAbort = 3,
    kIdRetry = 4,
    kIdIgnore = 5,
    kIdYes = 6,
    kIdNo = 7,
};

// Shows a modal message and answers with the button the user chose. The GUI
// installs a provider with real dialogs; tests install a scripted one.
class IMessageBoxProvider {
public:
    virtual ~IMessageBoxProvider() = default;
    virtual int Show(const std::string& text, const std::string& caption, unsigned style) = 0;
};

// Installs `provider` (not owned; it must outlive its use) and returns the one
// it replaces. Null restores the headless default.
IMessageBoxProvider* SetMessageBoxProvider(IMessageBoxProvider* provider);

// The provider in use; never null.
IMessageBoxProvider& MessageBoxProvider();

// The headless default: writes "caption: text" to standard error and gives
// the cautious answer (OK for a plain message, No for Yes/No, Cancel where
// there is one, Abort for Abort/Retry/Ignore).
int ShowMessageHeadless(const std::string& text, const std::string& caption, unsigned style);

// Shows a message through the installed provider.
int ShowMessage(const std::string& text, const std::string& caption, unsigned style);

} // namespace vorlinde::platform
