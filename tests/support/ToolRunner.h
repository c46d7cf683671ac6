#pragma once

// Runs one of the project's command-line programs as a user would, capturing
// its exit status, standard output and standard error.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

#include "support/TempFolder.h"

namespace vorlinde::test {

// Programs are built into the build folder's "bin" beside the test programs'
// folder; empty when that cannot be found.
inline std::filesystem::path ToolPath(const std::string& name)
{
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
    return self.parent_path().parent_path() / "bin" / name;
}

inline std::string Slurp(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Single-quotes one argument for the shell that std::system starts.
inline std::string Quote(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

class ToolRunner {
public:
    explicit ToolRunner(const std::string& name) : tool(ToolPath(name)) {}

    bool Available() const { return !tool.empty() && std::filesystem::exists(tool); }

    // Runs the program with arguments (already quoted); answers its exit status.
    // `prefix` is shell text put before the program (limits, a change of user).
    int Run(const std::string& arguments, const std::string& prefix = std::string())
    {
        const std::string command = prefix + Quote(tool.string()) + " " + arguments + " >" +
                                    Quote((scratch / "out").string()) + " 2>" + Quote((scratch / "err").string());
        const int status = std::system(command.c_str());
        out = Slurp(scratch / "out");
        err = Slurp(scratch / "err");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::filesystem::path tool;
    TempFolder scratch;
    std::string out, err;
};

} // namespace vorlinde::test
