/*
 * Starts a desktop opener program as a detached child and reports only whether it could be
 * started. Open checks its input, prepares the spawn attributes, launches the program and leaves
 * the child to a background thread. An atomic pointer selects the process-wide opener, with a
 * lazily built default while it is null.
 */
#include "platform/ShellOpen.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace vorlinde::platform {

namespace {

std::atomic<IShellOpener*> installedOpener{nullptr};

IShellOpener& DefaultOpener()
{
    static CXdgShellOpener opener;
    return opener;
}

// stat follows symbolic links, so a link to a folder counts as one.
bool IsFolder(const std::string& path)
{
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Owns the spawn attribute objects so every exit path destroys them.
class SpawnSetup {
public:
    SpawnSetup()
    {
        // Each result is kept separately because the destructor may destroy only what was
        // initialised.
        okActions = posix_spawn_file_actions_init(&actions) == 0;
        okAttributes = posix_spawnattr_init(&attributes) == 0;
    }
    ~SpawnSetup()
    {
        if (okActions)
            posix_spawn_file_actions_destroy(&actions);
        if (okAttributes)
            posix_spawnattr_destroy(&attributes);
    }
    // A copy would destroy the same spawn objects twice.
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    bool Ready() const { return okActions && okAttributes; }

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;

private:
    bool okActions = false;
    bool okAttributes = false;
};

// Collects the child's exit status so that it does not linger as a zombie; a wait interrupted by a
// signal is retried.
void ReapInBackground(pid_t pid)
{
    try {
        std::thread([pid] {
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
        // No thread to spare: the child stays a zombie until this process exits.
    }
}

} // namespace

CXdgShellOpener::CXdgShellOpener(std::string program) : program(std::move(program)) {}

std::string CXdgShellOpener::OpenerArgument(std::string_view target)
{
    if (!target.empty() && target.front() == '-')
        return "./" + std::string(target);
    return std::string(target);
}

bool CXdgShellOpener::Open(const std::string& target, const std::string& parameters,
                           const std::string& workingFolder)
{
    // A NUL inside the target would cut it short once passed as a C string.
    if (target.empty() || target.find('\0') != std::string::npos || !parameters.empty())
        return false;
    if (program.empty() || program.find('\0') != std::string::npos)
        return false;

    SpawnSetup setup;
    if (!setup.Ready())
        return false;

    // The child starts with default signal handling and nothing blocked, in a
    // session of its own, reading nothing from our standard input.
    sigset_t signals;
    // One set serves twice: empty as the child's signal mask, then full as the list of signals
    // reset to default.
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&setup.attributes, &signals);
    sigfillset(&signals);
    posix_spawnattr_setsigdefault(&setup.attributes, &signals);
    // The mask and the default list set above take effect only with these flags.
    posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);
    posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (!target.empty() && target.front() == '/' && IsFolder(workingFolder))
        posix_spawn_file_actions_addchdir_np(&setup.actions, workingFolder.c_str());

    // argv needs writable characters that live until the spawn call returns, hence the named local
    // copy.
    std::string argument = OpenerArgument(target);
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    // Looks the program up in PATH when its name has no slash. Failure is a nonzero return value,
    // and then there is no child to reap.
    if (posix_spawnp(&pid, program.c_str(), &setup.actions, &setup.attributes, argv, environ) != 0)
        return false;
    ReapInBackground(pid);
    return true;
}

IShellOpener* SetShellOpener(IShellOpener* opener)
{
    return installedOpener.exchange(opener);
}

IShellOpener& GetShellOpener()
{
    IShellOpener* opener = installedOpener.load();
    return opener ? *opener : DefaultOpener();
}

} // namespace vorlinde::platform
