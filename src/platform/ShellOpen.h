#pragma once

#include <string>
#include <string_view>

namespace vorlinde::platform {

// Opens a document or an address with the program the desktop associates
// with it ("open" in the desktop's sense). Answers true when the request was
// handed to the desktop; whether a program then shows the target is not known.
class IShellOpener {
public:
    virtual ~IShellOpener() = default;
    // workingFolder is where the opened program should start; openers may
    // ignore it. parameters are extra arguments for an executable target.
    virtual bool Open(const std::string& target, const std::string& parameters,
                      const std::string& workingFolder) = 0;
};

// Hands the target to a desktop opener program ("xdg-open" by default) as its
// one and only argument, started directly (no command shell is involved, so
// quotes, ";", "$(...)" and the like in a target are just characters of it).
// The child is not waited for by the caller: the opener may block until the
// opened program exits, so a background thread reaps it.
class CXdgShellOpener final : public IShellOpener {
public:
    explicit CXdgShellOpener(std::string program = "xdg-open");

    // Refuses (false) an empty target, a target with a NUL byte and any
    // parameters: the opener takes a single target and nothing else. The
    // program starts in workingFolder when the target is an absolute path
    // and that folder exists; relative targets keep the caller's folder so
    // that they still name the file the caller meant.
    bool Open(const std::string& target, const std::string& parameters,
              const std::string& workingFolder) override;

    // The argument the opener program receives for target. A target starting
    // with "-" would be read as an option; it can only be a relative path (an
    // address starts with its scheme's letter, an absolute path with "/"), so
    // it is given as "./" + target, which names the same file.
    static std::string OpenerArgument(std::string_view target);

private:
    std::string program;
};

// The process-wide opener, the xdg one until the application installs its
// own. SetShellOpener answers the opener it replaced (nullptr for the default);
// nullptr restores the default. The replacement must outlive its installation.
IShellOpener* SetShellOpener(IShellOpener* opener);
IShellOpener& GetShellOpener();

} // namespace vorlinde::platform
