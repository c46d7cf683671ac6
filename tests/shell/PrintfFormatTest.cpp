#include "shell/PrintfFormat.h"

#include <gtest/gtest.h>

#include <string>

namespace vorlinde::shell {
namespace {

struct Case {
    const char* format;
    const char* expected;
};

TEST(PrintfFormat, OneConversionOfTheArgumentsTypeIsFilledIn)
{
    const Case ints[] = {
        {"%d pixels", "640 pixels"}, {"[%5d]", "[  640]"}, {"%-4d|", "640 |"}, {"%x", "280"},
        {"100%% of %d", "100% of 640"}, {"no conversion", "no conversion"}, {"", ""},
    };
    for (const Case& c : ints)
        EXPECT_EQ(FormatPrintf(c.format, 640), c.expected) << c.format;
    const Case doubles[] = {
        {"Pan %.1f", "Pan -12.3"}, {"%f", "-12.260000"}, {"%g", "-12.26"}, {"%lf", "-12.260000"},
        {"%08.2f", "-0012.26"},
    };
    for (const Case& c : doubles)
        EXPECT_EQ(FormatPrintf(c.format, -12.26), c.expected) << c.format;
    const Case strings[] = {
        {"Open \"%s\"?", "Open \"tool.exe\"?"}, {"%10s|", "  tool.exe|"}, {"%.4s", "tool"},
    };
    for (const Case& c : strings)
        EXPECT_EQ(FormatPrintf(c.format, std::string_view("tool.exe")), c.expected) << c.format;
}

TEST(PrintfFormat, ConversionsThatDoNotFitStayText)
{
    // Each of these would make printf read or write what is not there.
    const Case cases[] = {
        {"%s", "%s"},                   // a string asked of an int
        {"%d and %d", "7 and %d"},      // a second conversion
        {"%n", "%n"},                   // a write
        {"%*d", "%*d"},                 // a width argument
        {"%ld", "%ld"},                 // a long
        {"%999999999d", "%999999999d"}, // a huge width
        {"%.999d", "%.999d"},           // a huge precision
        {"%f", "%f"},                   // a double asked of an int
        {"trailing %", "trailing %"},
        {"%-", "%-"},
        {"%c", "%c"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatPrintf(c.format, 7), c.expected) << c.format;
    EXPECT_EQ(FormatPrintf("%d", std::string_view("x")), "%d");
    EXPECT_EQ(FormatPrintf("%s %s", std::string_view("x")), "x %s");
    EXPECT_EQ(FormatPrintf("%d", 1.5), "%d");
}

TEST(PrintfFormat, ArgumentsArePlacedNotInterpreted)
{
    EXPECT_EQ(FormatPrintf("Open %s?", std::string_view("%s%n%d")), "Open %s%n%d?");
    EXPECT_EQ(FormatPrintf("[%s]", std::string_view("")), "[]");
    // Large values print whole.
    EXPECT_EQ(FormatPrintf("%.0f", 1e300).size(), 301u);
}

} // namespace
} // namespace vorlinde::shell
