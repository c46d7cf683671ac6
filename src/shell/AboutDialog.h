#pragma once

#include <QString>

#include "shell/Dialog.h"

namespace vorlinde::shell {

// The about dialog (template 1540): the program's version line and a link to
// the maker's web site. A click anywhere on it but on a control closes it.
class CdlgAbout final : public CDialog {
    Q_OBJECT
public:
    // Text colour of the web link.
    static constexpr int kLinkRed = 16, kLinkGreen = 33, kLinkBlue = 140;
    // Side of the application icon shown above the product name.
    static constexpr int kIconSize = 64;
    // Longest version value read.
    static constexpr int kMaxVersionLength = 100;

    explicit CdlgAbout(const CResourceLibrary& library, QWidget* parent = nullptr);

    // Opens the maker's web address (a setting) with the shell.
    void OnLink();

    QString versionText;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange& dx) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace vorlinde::shell
