/*
 * Checks which source decides the reported screen depth and program path. For the depth, a value
 * set in code comes before the environment variable, which comes before 32 bits. Both overrides
 * last for the whole process, so the tests clear them before they end.
 */
#include "platform/Executable.h"
#include "platform/ScreenDepth.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/TempFolder.h"

namespace vorlinde {
namespace {

TEST(ScreenDepth, HeadlessIs32AndTheEnvironmentCanNameAnother)
{
    struct Case {
        const char* value;
        int bits;
        int depth;
    };
    // Unlisted or malformed texts such as "15", "24bits" and "-16" fall back to 32. "8" is
    // reported as 8 bits, but the depth is raised to 16.
    for (Case c : {Case{nullptr, 32, 32}, Case{"16", 16, 16}, Case{"24", 24, 24}, Case{"32", 32, 32},
                   Case{"8", 8, 16}, Case{"15", 32, 32}, Case{"", 32, 32}, Case{"24bits", 32, 32},
                   Case{"-16", 32, 32}}) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        test::ScopedEnvironment environment("VORLINDE_SCREEN_DEPTH", c.value);
        EXPECT_EQ(platform::ScreenBitsPerPixel(), c.bits);
        EXPECT_EQ(platform::ScreenDepth(), c.depth);
    }
}

TEST(ScreenDepth, ASetValueWinsUntilCleared)
{
    test::ScopedEnvironment environment("VORLINDE_SCREEN_DEPTH", "24");
    struct Case {
        int set;
        int bits;
        int depth;
    };
    // The values 0, 33 and -4 leave the environment's 24 in charge, which differs from the
    // built-in 32 and so shows which source answered.
    for (Case c : {Case{8, 8, 16}, Case{1, 1, 16}, Case{16, 16, 16}, Case{32, 32, 32}, Case{0, 24, 24},
                   Case{33, 24, 24}, Case{-4, 24, 24}}) {
        SCOPED_TRACE(c.set);
        platform::SetScreenBitsPerPixel(c.set);
        EXPECT_EQ(platform::ScreenBitsPerPixel(), c.bits);
        EXPECT_EQ(platform::ScreenDepth(), c.depth);
    }
    platform::SetScreenBitsPerPixel(0);
}

TEST(ExecutablePath, NamesThisProgramUnlessReplaced)
{
    const std::string self = platform::ExecutablePath();
    ASSERT_FALSE(self.empty());
    EXPECT_TRUE(std::filesystem::is_regular_file(self));
    // Tied to the name of the test binary, so renaming that target means changing this line.
    EXPECT_EQ(std::filesystem::path(self).filename(), "vorlinde_platform_tests");

    platform::SetExecutablePath("/opt/viewer/package.bin");
    EXPECT_EQ(platform::ExecutablePath(), "/opt/viewer/package.bin");
    // An empty path removes the replacement.
    platform::SetExecutablePath(std::string());
    EXPECT_EQ(platform::ExecutablePath(), self);
}

} // namespace
} // namespace vorlinde
