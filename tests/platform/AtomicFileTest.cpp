/*
 * Checks that a file is replaced whole or not at all. CAtomicFile is driven through its sequence
 * of Open, Write and Commit, and the one-call helpers WriteFileAtomically and CopyFileAtomically
 * are tried with targets and sources that must fail. After most runs the tests compare the
 * target's content and list the scratch folder, since a leftover temporary file counts as a
 * failure too. SameFile is tested separately with links and different spellings of a path.
 */
#include "platform/AtomicFile.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "support/TempFolder.h"
#include "support/ToolRunner.h"

namespace vorlinde::platform {
namespace {

namespace fs = std::filesystem;

class AtomicFileTest : public ::testing::Test {
protected:
    // Only builds a path; Put is the one that creates a file.
    std::string Target(const std::string& name = "out.bin") const { return (dir / name).string(); }
    std::string Put(const std::string& name, const std::string& text) const
    {
        return dir.Write(name, std::vector<uint8_t>(text.begin(), text.end()));
    }
    // Every name in the folder: no temporary file may be left over.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir.Root()))
            names.push_back(entry.path().filename().string());
        return names;
    }

    test::TempFolder dir;
};

TEST_F(AtomicFileTest, ACommittedFileReplacesTheTargetAndKeepsItsMode)
{
    const std::string target = Put("out.bin", "old");
    ::chmod(target.c_str(), 0640);
    CAtomicFile file;
    ASSERT_TRUE(file.Open(target)) << file.Error();
    EXPECT_EQ(test::Slurp(target), "old");  // nothing changes before the commit
    ASSERT_TRUE(file.Write("new ", 4));
    // Write and direct use of the stream may be mixed, and the bytes land in call order.
    std::fputs("bytes", file.Stream());
    ASSERT_TRUE(file.Commit()) << file.Error();
    EXPECT_EQ(test::Slurp(target), "new bytes");
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    // The mask drops the file type bits. 0640 differs from the 0644 a new file would get under the
    // common mask 022, so the old mode must have been carried over.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(Names(), std::vector<std::string>{"out.bin"});
}

TEST_F(AtomicFileTest, ANewFileGetsTheUsualModeUnderTheMask)
{
    // The mask belongs to the whole process, so it is fixed for this one write: 0666 without 022
    // gives 0644.
    const mode_t mask = ::umask(022);
    ASSERT_TRUE(WriteFileAtomically(Target(), "x", 1));
    ::umask(mask);
    struct stat info {};
    ASSERT_EQ(::stat(Target().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0644u);
}

TEST_F(AtomicFileTest, WithoutACommitTheTargetStaysAndTheTemporaryFileGoes)
{
    const std::string target = Put("out.bin", "old");
    {
        // Lives in an inner block so that its destructor has run, without a commit, before the
        // folder is inspected.
        CAtomicFile file;
        ASSERT_TRUE(file.Open(target));
        ASSERT_TRUE(file.Write("half", 4));
        EXPECT_TRUE(fs::exists(file.TemporaryPath()));
    }
    EXPECT_EQ(test::Slurp(target), "old");
    EXPECT_EQ(Names(), std::vector<std::string>{"out.bin"});
}

// A file size limit makes the kernel refuse the write past it (EFBIG), the way
// a full disk refuses it (ENOSPC); the child reports what it saw.
TEST_F(AtomicFileTest, AFailingWriteLeavesTheTargetAndNoTemporaryFile)
{
    const std::string target = Put("out.bin", "old");
    // The size limit cannot be raised again without privilege and would hit later tests, so only a
    // child process takes it on.
    const pid_t child = ::fork();
    if (child == 0) {
        // The default action of this signal kills the process; ignored, the write returns an error
        // instead.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const std::vector<char> bytes(100000, 'x');
        std::string error;
        // The exit code carries the result: 0 for the expected error text, 1 for another error, 2
        // for a write that wrongly succeeded. _exit skips the destructors and exit handlers
        // inherited from the parent, so the child does not remove the scratch folder.
        const bool written = WriteFileAtomically(target, bytes.data(), bytes.size(), &error);
        ::_exit(written ? 2 : error.find("File too large") != std::string::npos ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child killed by a signal has no exit code to read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(test::Slurp(target), "old");
    EXPECT_EQ(Names(), std::vector<std::string>{"out.bin"});
}

TEST_F(AtomicFileTest, TargetsThatAreNotRegularFilesAreNeverReplaced)
{
    fs::create_directory(dir / "folder");
    ASSERT_EQ(::mkfifo(Target("pipe").c_str(), 0600), 0);
    // A folder, a pipe, a file in a folder that does not exist, and a path ending in a slash.
    for (const std::string& target : {Target("folder"), Target("pipe"), Target("missing/out.bin"), Target("") + "/"}) {
        SCOPED_TRACE(target);
        std::string error;
        EXPECT_FALSE(WriteFileAtomically(target, "x", 1, &error));
        EXPECT_FALSE(error.empty());
    }
    EXPECT_TRUE(fs::is_directory(dir / "folder"));
    EXPECT_TRUE(fs::is_fifo(dir / "pipe"));
    // Just the folder and the pipe, so the refused writes left no temporary file.
    EXPECT_EQ(Names().size(), 2u);
}

TEST_F(AtomicFileTest, ACopyReplacesTheTargetOnlyWhenComplete)
{
    const std::string big(200000, 'p');
    const std::string source = Put("picture.jpg", big);
    const std::string target = Put("copy.jpg", "old");
    ASSERT_TRUE(CopyFileAtomically(source, target));
    EXPECT_EQ(test::Slurp(target), big);
    // Onto itself: nothing to do, nothing lost.
    EXPECT_TRUE(CopyFileAtomically(source, source));
    EXPECT_EQ(test::Slurp(source), big);
    // From nowhere: the target stays.
    std::string error;
    // The target holds the big text by now, so any damage from the failed copy would show.
    EXPECT_FALSE(CopyFileAtomically(Target("missing.jpg"), target, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(test::Slurp(target), big);
    EXPECT_EQ(Names().size(), 2u);
}

TEST_F(AtomicFileTest, SameFileSeesThroughLinksAndSpellings)
{
    const std::string a = Put("a.txt", "a");
    const std::string b = Put("b.txt", "b");
    fs::create_symlink(a, dir / "soft");
    // A hard link shares no path with the original, so comparing resolved names would not be
    // enough to match it.
    fs::create_hard_link(a, dir / "hard");
    struct Case {
        std::string first, second;
        bool same;
    };
    const Case cases[] = {
        {a, a, true},
        {a, (dir.Root() / "." / "a.txt").string(), true},
        {a, Target("soft"), true},
        {a, Target("hard"), true},
        {a, b, false},
        {a, Target("missing"), false},
        {Target("missing"), Target("missing"), false},
    };
    // A missing file is not the same as anything, not even itself under an identical path.
    for (const Case& c : cases)
        EXPECT_EQ(SameFile(c.first, c.second), c.same) << c.first << " / " << c.second;
}

} // namespace
} // namespace vorlinde::platform
