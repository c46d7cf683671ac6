#pragma once

#include <QUrl>

#include <string>

#include "platform/ShellOpen.h"

namespace vorlinde::shell {

class CResourceLibrary;

// Opens targets with QDesktopServices::openUrl. A target is exactly one
// address or one file and is never handed to a command interpreter:
// - an address with a scheme of two or more letters ("http://...",
//   "mailto:...", "ftp://...") is taken as it stands, in strict parsing;
// - "www." at the start means a web address ("http://" is put in front);
// - a text with "@" and neither a scheme nor a folder separator is an e-mail address;
// - anything else is a file path: "\" counts as a folder separator, a relative
//   path is taken from the current directory (where the world file is), and
//   "C:\..." style paths are paths, not schemes.
//
// When the desktop cannot open a target and its opener program is not
// installed, a message says so: otherwise the click would do nothing silently.
// Its text comes from the resource library the application hands over once
// it has loaded one; before that the message is empty.
class CQtShellOpener final : public platform::IShellOpener {
public:
    explicit CQtShellOpener(QString openerProgram = QStringLiteral("xdg-open"))
        : openerProgram(std::move(openerProgram))
    {
    }

    // Refuses (false) an empty target, a NUL byte, parameters (a target takes
    // none) and a target that does not make a valid URL. workingFolder is not
    // used: QDesktopServices starts programs where the desktop chooses.
    bool Open(const std::string& target, const std::string& parameters, const std::string& workingFolder) override;

    // The URL handed to the desktop for a target; invalid when refused.
    static QUrl TargetUrl(const std::string& target);

    // The library of the message texts, or null; it has to outlive its use here.
    void SetResources(const CResourceLibrary* library) { resources = library; }

private:
    QString openerProgram;
    const CResourceLibrary* resources = nullptr;
};

} // namespace vorlinde::shell
