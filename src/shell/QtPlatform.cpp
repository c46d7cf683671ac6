#include "shell/QtPlatform.h"

#include "platform/ScreenDepth.h"
#include "shell/QtScreenDepth.h"

namespace vorlinde::shell {

CQtPlatform::CQtPlatform() : CQtPlatform(std::make_unique<CQtSettings>()) {}

CQtPlatform::CQtPlatform(std::unique_ptr<CQtSettings> settings) : settings_(std::move(settings))
{
    if (!settings_)
        settings_ = std::make_unique<CQtSettings>();
    previousMessageBox_ = platform::SetMessageBoxProvider(&messageBox_);
    previousSettings_ = platform::SetSettings(settings_.get());
    previousOpener_ = platform::SetShellOpener(&shellOpener_);
    InstallQtScreenDepth();
}

CQtPlatform::~CQtPlatform()
{
    settings_->Sync();
    platform::SetShellOpener(previousOpener_);
    platform::SetSettings(previousSettings_);
    // SetMessageBoxProvider answers the headless default for "none"; putting
    // that back is the same as restoring the default.
    platform::SetMessageBoxProvider(previousMessageBox_);
    platform::SetScreenBitsPerPixel(0);
}

} // namespace vorlinde::shell
