/*
 * Tests the clock, debug output and settings, first as separate objects and then as process-wide
 * services reached through a getter. The service tests note the standard object's address, install
 * a replacement through a scoped helper, and compare addresses again once the scope has ended. A
 * replacement is declared before its helper, so it is destroyed after the helper has uninstalled
 * it. Environment variables are changed through scoped helpers as well, because they too are
 * shared by the tests in this program.
 */
#include "platform/Clock.h"
#include "platform/DebugOutput.h"
#include "platform/FileHandle.h"
#include "platform/Settings.h"
#include "support/FakeClock.h"
#include "support/RecordingDebugOutput.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <memory>
#include <string>

namespace vorlinde {
namespace {

using platform::GetClock;

// ---- Clock ----

TEST(SteadyClock, ReadingsAdvanceAcrossASleep)
{
    platform::CSteadyClock clock;
    std::uint32_t before = clock.Milliseconds();
    clock.Sleep(3);
    // The difference is unsigned, so it stays right if the counter wraps between the readings. A
    // clock that ran backwards would give a huge value and fail the upper bounds below.
    EXPECT_GE(clock.Milliseconds() - before, 3u);
    EXPECT_LT(clock.Milliseconds() - before, 10000u);
    // Subtracting a Milliseconds reading from TickCount works only if both count from the same
    // origin.
    EXPECT_LT(clock.TickCount() - before, 10000u);
}

TEST(FakeClock, SleepAdvancesInstantlyAndIsRecorded)
{
    test::FakeClock clock(1000);
    clock.Sleep(50);
    clock.Advance(7);
    clock.Sleep(0);
    clock.Sleep(33);
    // Sleeps and advances both move the time: 1000 + 50 + 7 + 0 + 33 = 1090.
    EXPECT_EQ(clock.Milliseconds(), 1090u);
    EXPECT_EQ(clock.TickCount(), 1090u);
    // Advance leaves no entry in the log, while a sleep of zero does, so the total is 50 + 0 + 33
    // = 83.
    EXPECT_EQ(clock.Sleeps(), (std::vector<std::uint32_t>{50, 0, 33}));
    EXPECT_EQ(clock.TotalSlept(), 83u);
    clock.ClearSleeps();
    EXPECT_TRUE(clock.Sleeps().empty());
}

TEST(FakeClock, WrapsLikeTheThirtyTwoBitClock)
{
    test::FakeClock clock(0xFFFFFF00u);
    std::uint32_t start = clock.Milliseconds();
    // 0xFFFFFF00 + 0x180 is 0x100000080, and dropping the carry out of 32 bits leaves 0x80.
    clock.Advance(0x180);
    EXPECT_EQ(clock.Milliseconds(), 0x80u);
    // Intervals survive the wrap as unsigned differences.
    EXPECT_EQ(clock.Milliseconds() - start, 0x180u);
}

TEST(ClockService, InstalledFakeIsUsedAndRemovalRestoresTheRealClock)
{
    platform::IClock* real = &GetClock();
    {
        test::FakeClock clock(42);
        test::ScopedClock use(clock);
        EXPECT_EQ(&GetClock(), &clock);
        GetClock().Sleep(50);
        EXPECT_EQ(clock.Now(), 92u);
        {
            // Installs a second fake over the first; leaving this block must bring back the outer
            // fake, not the real clock.
            test::FakeClock inner;
            test::ScopedClock useInner(inner);
            EXPECT_EQ(&GetClock(), &inner);
        }
        EXPECT_EQ(&GetClock(), &clock);
    }
    EXPECT_EQ(&GetClock(), real);
    // The setter returns the clock installed before, and null here means none was: the real clock
    // is a fallback and is not reported as installed.
    EXPECT_EQ(platform::SetClock(nullptr), nullptr);
}

// ---- Debug output ----

std::string ReadAll(std::FILE* file)
{
    // The position is at the end after writing, and C requires a repositioning or flush between
    // writing and reading the same stream.
    std::rewind(file);
    std::string text;
    char buffer[256];
    std::size_t got;
    // The buffer has no terminator, so the count from fread decides how much is appended; zero
    // ends the loop, and longer texts arrive in pieces of up to 256 bytes.
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, got);
    return text;
}

TEST(StreamDebugOutput, WritesOnlyWhileTheVariableIsSet)
{
    platform::FileHandle file(std::tmpfile());
    ASSERT_TRUE(file);
    // The output gets the raw pointer, so the file is declared first and outlives it.
    platform::CStreamDebugOutput output(file.get());
    {
        test::ScopedEnvironment unset("VORLINDE_DEBUG", nullptr);
        EXPECT_FALSE(output.Enabled());
        output.Write("hidden\n");
    }
    {
        // The same output object now reports enabled, so the variable is looked up after
        // construction and not just once at the start.
        test::ScopedEnvironment set("VORLINDE_DEBUG", "1");
        EXPECT_TRUE(output.Enabled());
        output.Write("shown\n");
    }
    {
        // Set but empty still counts as set.
        test::ScopedEnvironment empty("VORLINDE_DEBUG", "");
        output.Write("empty\n");
    }
    EXPECT_EQ(ReadAll(file.get()), "shown\nempty\n");
}

TEST(StreamDebugOutput, NullStreamIsNeverEnabled)
{
    // With the variable set, the missing stream is the only reason left for the output to be
    // disabled.
    test::ScopedEnvironment set("VORLINDE_DEBUG", "1");
    platform::CStreamDebugOutput output(nullptr);
    EXPECT_FALSE(output.Enabled());
    output.Write("nowhere\n");
}

TEST(DebugOutputService, ReplacementAndRestore)
{
    platform::IDebugOutput* standard = &platform::GetDebugOutput();
    {
        test::RecordingDebugOutput recorder;
        test::ScopedDebugOutput use(recorder);
        platform::GetDebugOutput().Write("Awaken\n");
        EXPECT_TRUE(recorder.Contains("Awaken\n"));
    }
    EXPECT_EQ(&platform::GetDebugOutput(), standard);
}

// ---- Settings ----

TEST(MemorySettings, UnwrittenValuesAnswerTheDefault)
{
    platform::CMemorySettings settings;
    EXPECT_EQ(settings.GetString("Settings", "Missing", "fallback"), "fallback");
    EXPECT_EQ(settings.GetInt("Settings", "Missing", -7), -7);
}

TEST(MemorySettings, GroupsAndKeysAreSeparate)
{
    platform::CMemorySettings settings;
    // Two groups share the key "Name" and one group holds two keys, so a lookup that ignored
    // either part would return a neighbour's value.
    settings.SetString("Settings", "Name", "a");
    settings.SetString("FileOpenDialog", "Name", "b");
    settings.SetString("Settings", "Other", "c");
    EXPECT_EQ(settings.GetString("Settings", "Name", ""), "a");
    EXPECT_EQ(settings.GetString("FileOpenDialog", "Name", ""), "b");
    EXPECT_EQ(settings.GetString("Settings", "Other", ""), "c");
    settings.SetString("Settings", "Name", "replaced");
    EXPECT_EQ(settings.GetString("Settings", "Name", ""), "replaced");
    // Writing an empty text is a value, not a removal.
    settings.SetString("Settings", "Name", "");
    // The fallback is not empty here, so a stored empty text can be told from a missing one.
    EXPECT_EQ(settings.GetString("Settings", "Name", "fallback"), "");
}

TEST(MemorySettings, IntegersRoundTripAndReadAsText)
{
    platform::CMemorySettings settings;
    // Covers both ends of the int range. The default 12345 is not among the values, so a failed
    // lookup cannot pass for a stored number.
    for (int value : {0, 1, -1, 180, INT_MAX, INT_MIN}) {
        settings.SetInt("Settings", "DefaultFov", value);
        EXPECT_EQ(settings.GetInt("Settings", "DefaultFov", 12345), value);
    }
    settings.SetInt("Settings", "AAState", 2);
    EXPECT_EQ(settings.GetString("Settings", "AAState", ""), "2");
}

TEST(MemorySettings, TextThatIsNoWholeIntReadsAsTheDefault)
{
    struct Case {
        const char* stored;
        int expected;
    };
    // The whole text must be a number that fits an int: a leading space, trailing letters or a
    // fraction gives the default 9. 2147483648 and -2147483649 lie just one outside the range,
    // where a wrapping conversion would return a wrong number instead.
    const Case cases[] = {
        {"42", 42},           {"-42", -42},       {"", 9},         {"12abc", 9}, {" 12", 9},
        {"1.5", 9},           {"abc", 9},         {"2147483648", 9}, {"-2147483649", 9},
        {"99999999999999999999", 9},
    };
    platform::CMemorySettings settings;
    for (const Case& c : cases) {
        settings.SetString("Settings", "Value", c.stored);
        EXPECT_EQ(settings.GetInt("Settings", "Value", 9), c.expected) << "stored \"" << c.stored << "\"";
    }
}

TEST(SettingDefinitions, UsagePingAddressIsEmptyUntilConfigured)
{
    EXPECT_EQ(platform::kUsagePingAddress.group, "Settings");
    EXPECT_EQ(platform::kUsagePingAddress.key, "UsagePingAddress");
    platform::CMemorySettings settings;
    EXPECT_EQ(platform::ReadSetting(settings, platform::kUsagePingAddress), "");
    platform::WriteSetting(settings, platform::kUsagePingAddress, "http://example.invalid/hit");
    // Reading by the literal group and key shows that WriteSetting stores under exactly these
    // names, not merely that it agrees with ReadSetting.
    EXPECT_EQ(settings.GetString("Settings", "UsagePingAddress", ""), "http://example.invalid/hit");
    EXPECT_EQ(platform::ReadSetting(settings, platform::kUsagePingAddress), "http://example.invalid/hit");
}

TEST(SettingDefinitions, IntSettingsUseTheirDefault)
{
    constexpr platform::IntSetting fov{"Settings", "DefaultFov", 180};
    platform::CMemorySettings settings;
    EXPECT_EQ(platform::ReadSetting(settings, fov), 180);
    platform::WriteSetting(settings, fov, 90);
    EXPECT_EQ(platform::ReadSetting(settings, fov), 90);
}

TEST(SettingsService, DefaultStoreIsInMemoryAndReplaceable)
{
    platform::ISettings* standard = &platform::GetSettings();
    // Holds only while no earlier test has written this setting to the standard store.
    EXPECT_EQ(platform::ReadSetting(*standard, platform::kUsagePingAddress), "");
    {
        platform::CMemorySettings replacement;
        // The guard takes the interface and its setter as template arguments, which lets the
        // settings do without a helper class of their own.
        test::ScopedService<platform::ISettings, platform::SetSettings> use(replacement);
        EXPECT_EQ(&platform::GetSettings(), &replacement);
    }
    EXPECT_EQ(&platform::GetSettings(), standard);
}

} // namespace
} // namespace vorlinde
