/*
 * Checks the tour text form in both directions and the binary world file under it. Text is parsed
 * into a TourDescription, written to a world file, read back and printed, and must come out
 * unchanged. Tables of bad input then pin the line and message of parse errors, and the
 * descriptions that printing refuses. The last tests leave the reader out and decode the writer's
 * bytes by hand, so an error shared by writer and reader cannot cancel itself out.
 */
#include "tour/TourText.h"

#include "tour/WorldReader.h"
#include "tour/WorldWriter.h"

#include "support/WorldFixtures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace vorlinde {
namespace {

using ::testing::HasSubstr;

// A tour with every record kind, in the form PrintTourText writes.
const char kCanonical[] =
    "{CYL 'Hall' 'Entrance hall' 'hall.jpg' 360 0 0 90 'The hall'}\n"
    "  {URL 'Web' 'Visit us' 'http://example.com/' 10 5 0}\n"
    "  {SCE 'Door' 'To the garden' 'garden.jpg' 120 0 0 120 0 60 0 0 90}\n"
    "  {AUD 'Bell' 'Ring' 'sounds\\bell.wav' -0.5 1.5 3}\n"
    "{FLT 'Map' '' 'pics\\map.jpg' 0 0 0 60 ''}\n"
    "  {VID 'Film' 'Watch' 'film.avi' 359.99998474121094 -89.5 -7}\n"
    "  {EML 'Mail' 'Write' 'mailto:a@b.c' 0 0 2147483647}\n"
    "  {LBL 'Note' 'Just a label' '' 0 0 -2147483648}\n"
    "{OBV 'Vase' 'A vase' 'vase_vto_360_36.jpg' 360 36 4 0.25 'Turn it round'}\n"
    "{SPH 'Ball' '' 'ball.jpg' 360 -180 45 120.5 ''}\n"
    "  {SCE 'Back' 'Hall again' 'hall.jpg' 1.52587890625e-05 0 9 0 0 180 0 0 180}\n";

// A failed parse is reported but does not stop the test, and whatever the tour holds then is still
// returned. Callers therefore assert the number of scenes before they index into them.
TourDescription Parse(const std::string& text)
{
    TourDescription tour;
    TourTextError error;
    EXPECT_TRUE(ParseTourText(text, tour, error)) << error.line << ": " << error.message;
    return tour;
}

// As in Parse, a failure here is recorded without ending the test; the comparison in the caller
// then runs on whatever text was left.
std::string Print(const TourDescription& tour)
{
    std::string text;
    TourTextError error;
    EXPECT_TRUE(PrintTourText(tour, text, error)) << error.message;
    return text;
}

// The text compiled to a world file and read back through the reader.
TourDescription Compiled(const TourDescription& tour)
{
    return test::ThroughWorldFile(tour);
}

// This works only because the angles in kCanonical are exact multiples of 1/65536:
// 359.99998474121094 is 360 - 1/65536 and 1.52587890625e-05 is 1/65536 itself. An angle such as
// 0.1 there would come back changed, which the next test covers.
TEST(TourText, CompileThenDecompileGivesTheTextBack)
{
    TourDescription tour = Parse(kCanonical);
    ASSERT_EQ(tour.scenes.size(), 4u);
    EXPECT_EQ(tour.scenes[0].hotspots.size(), 3u);
    EXPECT_EQ(tour.scenes[3].projection, 3);
    TourDescription read = Compiled(tour);
    EXPECT_EQ(read, tour);
    EXPECT_EQ(Print(read), kCanonical);
}

TEST(TourText, AnglesAreRoundedToFixedPointOnceAndThenStay)
{
    TourDescription tour = Parse("{CYL 'a' 'b' 'c.jpg' 0.1 1e-9 -33.333333 90 ''}\n");
    TourDescription once = Compiled(tour);
    // 0.1 * 65536 is 6553.6, which rounds to 6554. Likewise 1e-9 falls far below half a step and
    // becomes 0, and -33.333333 gives -2184533.3, rounded to -2184533.
    EXPECT_EQ(once.scenes[0].panRange, 6554 / 65536.0);
    EXPECT_EQ(once.scenes[0].initialPan, 0);
    EXPECT_EQ(once.scenes[0].initialTilt, -2184533 / 65536.0);
    // The printed decimals must carry enough digits to land on the same fixed-point value again;
    // shorter output would make the angles drift with each round trip.
    TourDescription twice = Compiled(Parse(Print(once)));
    EXPECT_EQ(twice, once);
}

TEST(TourText, AcceptsCommentsBlankLinesIndentationAndWindowsLineEnds)
{
    // The lines mix both kinds of line end, and the last record has none, so the parser must also
    // accept a record that ends with the text.
    TourDescription tour = Parse(
        "# A tour\r\n"
        "\r\n"
        "   {CYL 'a' 'b' 'c.jpg' 360 0 0 90 'x # not a comment'}   # a comment\r\n"
        "\t{SCE 'd' 'e' 'f.jpg' 1 2 3}\n"
        "    # another\n"
        "{SCE 'g' 'h' 'i.jpg' 1 2 3 4 5 6}");
    ASSERT_EQ(tour.scenes.size(), 1u);
    EXPECT_EQ(tour.scenes[0].storyText, "x # not a comment");
    ASSERT_EQ(tour.scenes[0].hotspots.size(), 2u);
    // With only pan, tilt and tag given, both views of the jump are left out and their fields of
    // view default to 180.
    const HotspotDescription& shortJump = tour.scenes[0].hotspots[0];
    EXPECT_EQ(shortJump.tag, 3);
    EXPECT_EQ(shortJump.approachFov, 180);
    EXPECT_EQ(shortJump.destinationFov, 180);
    // Six numbers are pan, tilt, tag and then the approach view 4 5 6. The destination view is
    // absent and keeps its defaults.
    const HotspotDescription& approachOnly = tour.scenes[0].hotspots[1];
    EXPECT_EQ(approachOnly.approachFov, 6);
    EXPECT_EQ(approachOnly.destinationPan, 0);
    EXPECT_EQ(approachOnly.destinationFov, 180);
}

TEST(TourText, EmptyTextsMayStandAnywhere)
{
    TourDescription tour = Parse("{CYL '' '' '' 0 0 0 0 ''}\n{URL '' '' '' 0 0 0}\n");
    ASSERT_EQ(tour.scenes.size(), 1u);
    EXPECT_EQ(tour.scenes[0].hotspots.size(), 1u);
    EXPECT_EQ(Print(tour), "{CYL '' '' '' 0 0 0 0 ''}\n  {URL '' '' '' 0 0 0}\n");
}

TEST(TourText, ErrorsNameTheLine)
{
    struct Case {
        const char* text;
        int line;
        const char* message;
    };
    const Case cases[] = {
        {"{CYL 'a' 'b' 'c' 1 2 3 4 ''}\n{XYZ 'a'}\n", 2, "unknown record kind 'XYZ'"},
        {"{cyl 'a' 'b' 'c' 1 2 3 4 ''}\n", 1, "unknown record kind 'cyl'"},
        {"{CYL 'a' 'b' 'c' 1 2 3 4 ''}\n{SND 's' 'h' 'x' 1 2 3 4 5 'l' 6 7}\n", 2, "sound records"},
        {"\n\n{URL 'u' 'h' 't' 1 2 3}\n", 3, "hotspot before the first scene"},
        {"CYL 'a' 'b' 'c' 1 2 3 4 ''\n", 1, "expected a record in braces"},
        {"{CYL 'a' 'b' 'c' 1 2 3 4 ''\n", 1, "not closed"},
        {"{CYL 'a' 'b' 'c' 1 2 3 4 ''} {URL}\n", 1, "text after the record"},
        {"{CYL 'a' {'b' 'c' 1 2 3 4 ''}\n", 1, "'{' inside a record"},
        {"{CYL'a' 'b' 'c' 1 2 3 4 ''}\n", 1, "a space must follow"},
        {"{CYL 'a' 'b' 'c' 1 2 3 ''}\n", 1, "initial field of view is missing or malformed"},
        {"{CYL 'a' 'b' 'c' 1 2 3 4}\n", 1, "story text is missing or malformed"},
        {"{CYL 'a' 'b' 'c' 1 2 3 4 'open}\n", 1, "story text is missing or malformed"},
        {"{CYL 'a' 'b' 'c' 1 2 3 4 '' 5}\n", 1, "text after the last field"},
        {"{CYL 'a' 'b' 'c' x 2 3 4 ''}\n", 1, "pan range is missing or malformed"},
        {"{CYL 'a' 'b' 'c' inf 2 3 4 ''}\n", 1, "pan range is missing or malformed"},
        {"{CYL 'a' 'b' 'c' 40000 2 3 4 ''}\n", 1, "out of range"},
        {"{OBV 'a' 'b' 'c' 1 2.5 3 4 ''}\n", 1, "start frame is missing or malformed"},
        {"{CYL 'a' 'b' 'c' 1 2 3 4 ''}\n{SCE 'd' 'e' 'f' 1 2}\n", 2, "tag is missing or malformed"},
        {"{CYL 'a' 'b' 'c' 1 2 3 4 ''}\n{SCE 'd' 'e' 'f' 1 2 3 4 x}\n", 2, "approach tilt is missing or malformed"},
        {"{CYL 'a' 'b' 'c' 1 2 3 4 ''}\n{URL 'u' 'h' 't' 1 2}\n", 2, "integer is missing or malformed"},
        {"{CYL 'a' 'b' 'c' 1 2 3 4 ''}\n{URL 'u' 'h' 't' 1 2 3 4}\n", 2, "text after the last field"},
    };
    for (const Case& c : cases) {
        TourDescription tour;
        TourTextError error;
        EXPECT_FALSE(ParseTourText(c.text, tour, error)) << c.text;
        EXPECT_EQ(error.line, c.line) << c.text;
        EXPECT_THAT(error.message, HasSubstr(c.message)) << c.text;
    }
}

TEST(TourText, PrintingRefusesWhatTheFormCannotHold)
{
    struct Case {
        const char* what;
        void (*spoil)(TourDescription&);
        const char* message;
    };
    // Each entry spoils one thing in an otherwise plain tour that is built anew for every case.
    // Messages number scenes and hotspots from 1, so scenes[1] is reported as scene 2.
    const Case cases[] = {
        {"quote in a name", [](TourDescription& t) { t.scenes[1].name = "it's"; }, "scene 2: a text holds"},
        {"brace in a story", [](TourDescription& t) { t.scenes[0].storyText = "{x}"; }, "scene 1: a text holds"},
        {"line break in a hint", [](TourDescription& t) { t.scenes[0].hotspots[0].hint = "a\nb"; },
         "scene 1: hotspot 1: a text holds"},
        {"projection 4", [](TourDescription& t) { t.scenes[1].projection = 4; }, "scene 2: projection 4"},
        {"link type 7", [](TourDescription& t) { t.scenes[0].hotspots[0].linkType = 7; },
         "scene 1: hotspot 1: link type 7"},
    };
    for (const Case& c : cases) {
        TourDescription tour;
        tour.scenes = {test::Pano("a.jpg"), test::Pano("b.jpg")};
        tour.scenes[0].hotspots = {test::Link("L", 0)};
        c.spoil(tour);
        std::string text;
        TourTextError error;
        EXPECT_FALSE(PrintTourText(tour, text, error)) << c.what;
        EXPECT_THAT(error.message, HasSubstr(c.message)) << c.what;
    }
}

// ---- The writer's layout, read back with an independent decoder ----

std::int32_t Int32At(const std::string& bytes, std::size_t at)
{
    // Assembles a little-endian value from its highest byte down. The cast to unsigned char keeps
    // bytes above 0x7F from being sign-extended over the others, and at() throws on a short file
    // instead of reading past its end.
    std::uint32_t bits = 0;
    for (int i = 3; i >= 0; --i)
        bits = bits << 8 | static_cast<unsigned char>(bytes.at(at + i));
    return static_cast<std::int32_t>(bits);
}

TEST(WorldWriter, WritesTheHeaderAndALinkWithItsTargetAfterThePosition)
{
    TourDescription tour;
    tour.scenes = {test::Pano("a.jpg")};
    tour.scenes[0].hotspots = {test::Link("L", 1, "t.wav")};
    std::string bytes;
    ASSERT_TRUE(WriteWorld(tour, bytes));
    EXPECT_EQ(bytes.substr(0, 4), "VWLD");
    EXPECT_EQ(Int32At(bytes, 8), 101);
    EXPECT_EQ(Int32At(bytes, 12), 2);
    // The first chunk starts at byte 16, with its id there and its length at 20. The length
    // includes these eight bytes, so adding it to 16 lands on the next chunk's id.
    std::size_t link = 16 + static_cast<std::size_t>(Int32At(bytes, 20));  // after the scene chunk
    ASSERT_EQ(Int32At(bytes, link), 6001);
    EXPECT_EQ(static_cast<std::size_t>(Int32At(bytes, link + 4)), bytes.size() - link);
    std::size_t at = link + 8;
    EXPECT_EQ(Int32At(bytes, at), 2);  // "L" and its zero
    EXPECT_EQ(bytes.substr(at + 4, 2), std::string("L\0", 2));
    at += 6;
    EXPECT_EQ(Int32At(bytes, at), 7);  // "Hint L"
    // Skips the length field and the seven bytes of "Hint L" with its zero, which brings the
    // offset to the pan.
    at += 4 + 7;
    EXPECT_EQ(Int32At(bytes, at), 30 * 65536);
    EXPECT_EQ(Int32At(bytes, at + 4), 4 * 65536);
    EXPECT_EQ(Int32At(bytes, at + 8), 6);
    EXPECT_EQ(bytes.substr(at + 12, 6), std::string("t.wav\0", 6));
    EXPECT_EQ(Int32At(bytes, at + 18), 7);
    EXPECT_EQ(Int32At(bytes, at + 22), 1);
    // Nothing may follow the last integer: texts are stored without padding, and every byte of the
    // chunk is accounted for.
    EXPECT_EQ(at + 26, bytes.size());
}

TEST(WorldWriter, FixedPointRoundsAndSaturates)
{
    EXPECT_EQ(ToFixed(180), 180 * 65536);
    EXPECT_EQ(ToFixed(-0.5), -32768);
    EXPECT_EQ(ToFixed(0.1), 6554);
    EXPECT_EQ(ToFixed(1e9), INT32_MAX);
    EXPECT_EQ(ToFixed(-1e9), INT32_MIN);
    EXPECT_EQ(ToFixed(std::nan("")), 0);
    // The range is lopsided: -32768 * 65536 is exactly INT32_MIN, while 32768 * 65536 is one more
    // than INT32_MAX.
    EXPECT_TRUE(FitsFixed(-32768));
    EXPECT_FALSE(FitsFixed(32768));
    EXPECT_FALSE(FitsFixed(INFINITY));
}

TEST(WorldWriter, RefusesProjectionsWithoutAChunk)
{
    TourDescription tour;
    tour.scenes = {test::Pano("a.jpg", 4)};
    std::string bytes;
    EXPECT_FALSE(WriteWorld(tour, bytes));
}

} // namespace
} // namespace vorlinde
