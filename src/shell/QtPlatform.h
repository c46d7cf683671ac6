#pragma once

#include <memory>

#include "shell/QtMessageBox.h"
#include "shell/QtSettings.h"
#include "shell/QtShellOpener.h"

namespace vorlinde::shell {

// Installs the Qt implementations of the platform layer over the headless
// defaults for as long as it lives: message boxes, settings (the user's
// native store unless another is given), the shell opener and the screen
// depth. The destructor puts back what it replaced. Create it after the
// QApplication, on the user-interface thread.
class CQtPlatform {
public:
    CQtPlatform();
    explicit CQtPlatform(std::unique_ptr<CQtSettings> settings);
    ~CQtPlatform();
    CQtPlatform(const CQtPlatform&) = delete;
    CQtPlatform& operator=(const CQtPlatform&) = delete;

    CQtSettings& Settings() { return *settings_; }
    CQtShellOpener& ShellOpener() { return shellOpener_; }

private:
    CQtMessageBox messageBox_;
    CQtShellOpener shellOpener_;
    std::unique_ptr<CQtSettings> settings_;
    platform::IMessageBoxProvider* previousMessageBox_ = nullptr;
    platform::ISettings* previousSettings_ = nullptr;
    platform::IShellOpener* previousOpener_ = nullptr;
};

} // namespace vorlinde::shell
