/*
 * Tests CResourceLibrary from two sides: the resources the built library carries, and the static
 * loader, decoder and parsers when they are fed bad input. Tests on shipped resources go through
 * Library(), which loads once and hands the same instance to each caller, so they need no set
 * order. Ids tie the resources together: a menu command must have a prompt string under its own
 * id, and an accelerator must name a menu command. Broken bitmaps, menus and tool bars must come
 * back null or empty as a whole, whereas bad accelerator lines are dropped one by one.
 */
#include "shell/ResourceLibrary.h"

#include <QDialog>
#include <QPlainTextEdit>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>

#include "imaging/ImageStatus.h"
#include "imaging/MemoryImage.h"
#include "support/TempFolder.h"

namespace vorlinde::shell {
namespace {

using test::ScopedEnvironment;

// The library found the way the program finds it: by name, along the run path.
const CResourceLibrary& Library()
{
    // The static local is initialised once, on the first call. A failed load is kept as well: the
    // pointer then stays null and each later call ends in the throw below without trying again.
    static const std::unique_ptr<CResourceLibrary> library = [] {
        // The variable is overridden just for the duration of the load, so a path set in the shell
        // that runs the tests does not decide which file is found.
        ScopedEnvironment noOverride(CResourceLibrary::kPathVariable, nullptr);
        std::string error;
        auto loaded = CResourceLibrary::Load(&error);
        // ASSERT_TRUE cannot stand here because it returns void and this lambda returns a value.
        // The failure is recorded with its message, and the null check after the lambda stops the
        // caller.
        EXPECT_TRUE(loaded) << error;
        return loaded;
    }();
    if (!library)
        throw std::runtime_error("resource library missing");
    return *library;
}

// ---- Loading ----

TEST(ResourceLibraryLoad, FindsTheLibraryByNameAndNamesThePlatformFile)
{
    EXPECT_EQ(CResourceLibrary::FileName(), "libVorlindeRes.so");
    EXPECT_EQ(CResourceLibrary::MissingMessage(), "Unable to locate libVorlindeRes.so");
    // A library found by name reports the bare name as its path, not the full path the system
    // loader resolved it to.
    EXPECT_EQ(Library().Path(), "libVorlindeRes.so");
}

TEST(ResourceLibraryLoad, TheOverrideLoadsFromItsPath)
{
    const std::string path = std::string(VORLINDE_RES_DIR) + "/libVorlindeRes.so";
    ScopedEnvironment overridePath(CResourceLibrary::kPathVariable, path.c_str());
    // The marker text shows that a successful load leaves the caller's error string alone; an
    // empty start value could not tell "not written" from "cleared".
    std::string error = "untouched";
    auto library = CResourceLibrary::Load(&error);
    ASSERT_TRUE(library);
    EXPECT_EQ(library->Path(), path);
    EXPECT_EQ(error, "untouched");
    EXPECT_FALSE(library->String(res::kStrCannotOpen).isEmpty());
}

TEST(ResourceLibraryLoad, WhatIsNotTheLibraryGivesTheMissingMessage)
{
    vorlinde::test::TempFolder folder;
    // The file has the right name but holds plain text, so a check for name or existence alone
    // would not be enough to refuse it.
    const std::string textFile = folder.Write("libVorlindeRes.so", {'n', 'o', 't', ' ', 'E', 'L', 'F'});
    const struct {
        const char* what;
        std::string path;
    } cases[] = {
        {"no such file", "/nonexistent/libVorlindeRes.so"},
        {"no such name", "libVorlindeResNotThere.so"},
        {"a file that is no library", textFile},
        {"a library without our entry points", "libm.so.6"},
        {"an empty path", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_FALSE(CResourceLibrary::LoadFrom(c.path, &error));
        EXPECT_EQ(error, "Unable to locate libVorlindeRes.so");
        // The error pointer is optional on the failing path too, where there is a message to
        // store.
        EXPECT_FALSE(CResourceLibrary::LoadFrom(c.path, nullptr));
    }
    // The library can still be found by name here, as Library() shows, yet Load must fail: an
    // override that leads nowhere is not followed by a second try along the run path.
    ScopedEnvironment missing(CResourceLibrary::kPathVariable, "/nonexistent");
    std::string error;
    EXPECT_FALSE(CResourceLibrary::Load(&error));
    EXPECT_EQ(error, CResourceLibrary::MissingMessage());
}

TEST(ResourceLibraryLoad, ResourcesKeepTheirBytesAndEndInNul)
{
    const uint8_t* first = nullptr;
    const uint8_t* second = nullptr;
    size_t size = 0;
    // Two lookups of the same resource must give the same pointer, so Find hands out the stored
    // bytes and not a fresh copy for each call. The size may be left out by passing nullptr.
    ASSERT_TRUE(Library().Find(res::kResString, res::kStrOpenFilter, &first, &size));
    ASSERT_TRUE(Library().Find(res::kResString, res::kStrOpenFilter, &second, nullptr));
    EXPECT_EQ(first, second);
    // The reported size does not count the terminator: the NUL stands at index size, one past the
    // last byte of the resource.
    EXPECT_EQ(first[size], 0);
    ASSERT_TRUE(Library().FindBitmap(res::kBmpHotspotSprites, &first, &size));
    ASSERT_TRUE(Library().FindBitmap(res::kBmpHotspotSprites, &second, nullptr));
    EXPECT_EQ(first, second);
}

TEST(ResourceLibraryLoad, UnknownKindsAndIdsAreMissing)
{
    // Both output pointers may be null, which makes Find usable as a plain test for existence.
    EXPECT_FALSE(Library().Find(0, res::kStrCannotOpen, nullptr, nullptr));
    EXPECT_FALSE(Library().Find(99, 1, nullptr, nullptr));
    EXPECT_FALSE(Library().HasString(1));
    EXPECT_TRUE(Library().String(65535).isEmpty());
    EXPECT_TRUE(Library().Bitmap(res::kBmpControlBar).isNull()); // the program's own bitmap
    EXPECT_TRUE(Library().Menu(1).IsEmpty());
    EXPECT_TRUE(Library().Accelerators(1).empty());
    EXPECT_TRUE(Library().ToolBar(1).IsEmpty());
    EXPECT_EQ(Library().LoadDialog(4242, nullptr), nullptr);
}

// ---- Strings ----

enum class Argument { None, Int, Double, String };

// The argument kind picks the branch of the switch in the test below. It has to agree with the
// type the program passes to Format for this id, since the text's conversion is checked against
// it.
struct NamedString {
    unsigned id;
    Argument argument;
};

// Every string the viewer's parts name, with the argument its text takes.
constexpr NamedString kNamedStrings[] = {
    {res::kStrDocumentTemplate, Argument::None},
    {res::kStrIndicatorPan, Argument::None},
    {res::kStrIndicatorTilt, Argument::None},
    {res::kStrIndicatorFov, Argument::None},
    {res::kStrIndicatorFrameRate, Argument::None},
    {res::kStrAppTitle, Argument::None},
    {res::kStrIdleMessage, Argument::None},
    {res::kStrCannotOpen, Argument::None},
    {res::kStrTurnImage, Argument::None},
    {res::kStrAppletMissing, Argument::None},
    {res::kStrPackageFailed, Argument::None},
    {res::kStrPackageCaption, Argument::None},
    {res::kStrNoPrinter, Argument::None},
    {res::kStrWebPageCaption, Argument::None},
    {res::kStrExportWritten, Argument::None},
    {res::kStrPictureSize, Argument::Int},
    {res::kStrOpenFilter, Argument::None},
    {res::kStrPageFailed, Argument::None},
    {res::kStrWorldFailed, Argument::None},
    {res::kStrWebPageFilter, Argument::None},
    {res::kStrPackageFilter, Argument::None},
    {res::kStrExportOneScene, Argument::None},
    {res::kStrNotCylinder, Argument::None},
    {res::kStrHelpBoxText, Argument::String},
    {res::kStrHelpBoxCaption, Argument::None},
    {res::kStrToolTextFirst + 0, Argument::None},
    {res::kStrToolTextFirst + 1, Argument::None},
    {res::kStrToolTextFirst + 2, Argument::None},
    {res::kStrToolTextFirst + 3, Argument::None},
    {res::kStrToolTextFirst + 4, Argument::None},
    {res::kStrToolTextFirst + 5, Argument::None},
    {res::kStrToolTextFirst + 6, Argument::None},
    {res::kStrVersionLine, Argument::String},
    {res::kStrStatusPan, Argument::Double},
    {res::kStrStatusTilt, Argument::Double},
    {res::kStrStatusFov, Argument::Double},
    {res::kStrStatusFrameRate, Argument::Double},
    {res::kStrVersionQuery, Argument::String},
    {res::kStrProjectionFirst + 0, Argument::None},
    {res::kStrProjectionFirst + 1, Argument::None},
    {res::kStrProjectionFirst + 2, Argument::None},
    {res::kStrProjectionFirst + 3, Argument::None},
    {res::kStrLinkSafety, Argument::String},
    {res::kStrLinkRefused, Argument::String},
    {res::kStrProgressDecode, Argument::None},
    {res::kStrProgressConvert, Argument::None},
    {res::kStrFolderFilter, Argument::None},
    {res::kStrNoFolderPictures, Argument::String},
};

// The printf conversions of a text, "%%" left out.
QStringList Conversions(const QString& text)
{
    // Matches flags, width, precision, an optional l and the conversion letter, as in "%d", "%.1f"
    // or "%-5ld". A space counts as a flag, so "%%" must be removed first: in "50%% done" the
    // second percent sign would otherwise match as "% d".
    static const QRegularExpression conversion(QStringLiteral("%[-+ #0]*[0-9]*(\\.[0-9]*)?l?[a-zA-Z]"));
    QStringList found;
    QString rest = text;
    rest.replace(QLatin1String("%%"), QString());
    for (auto it = conversion.globalMatch(rest); it.hasNext();)
        found.append(it.next().captured(0));
    return found;
}

TEST(ResourceStrings, EveryNamedStringHasTextWithExactlyTheConversionItTakes)
{
    // The ASSERT checks inside the loop leave the whole test, so the first text that is empty or
    // has the wrong number of conversions hides the state of those after it. The trace names its
    // id.
    for (const NamedString& named : kNamedStrings) {
        SCOPED_TRACE(named.id);
        const QString text = Library().String(named.id);
        ASSERT_FALSE(text.trimmed().isEmpty());
        const QStringList conversions = Conversions(text);
        QString rest = text;
        rest.replace(QLatin1String("%%"), QString());
        switch (named.argument) {
        case Argument::None:
            // Looks for a bare percent sign instead of asking for zero conversions, so a malformed
            // one that the pattern does not recognise, such as a percent sign at the end of the
            // text, fails as well.
            EXPECT_FALSE(rest.contains(QLatin1Char('%'))) << text.toStdString();
            break;
        case Argument::Int:
            // The count must be asserted before conversions[0] is read; a text without a
            // conversion would give an empty list.
            ASSERT_EQ(conversions.size(), 1);
            EXPECT_TRUE(conversions[0].endsWith(QLatin1Char('d')));
            break;
        case Argument::Double:
            ASSERT_EQ(conversions.size(), 1);
            EXPECT_TRUE(conversions[0].endsWith(QLatin1Char('f')) || conversions[0].endsWith(QLatin1Char('g')));
            break;
        case Argument::String:
            ASSERT_EQ(conversions.size(), 1);
            // Stricter than the numeric cases: a precision such as "%.5s" would cut the argument
            // short, so nothing but the plain form passes.
            EXPECT_EQ(conversions[0], QStringLiteral("%s"));
            break;
        }
    }
}

TEST(ResourceStrings, FormatsTakeTheirArgument)
{
    const CResourceLibrary& library = Library();
    EXPECT_TRUE(library.Format(res::kStrLinkSafety, QStringLiteral("tool.exe")).contains(QLatin1String("tool.exe")));
    // -12.25 is exact in binary and lies halfway between two one-decimal values; rounding to even
    // gives -12.2. A text with two decimals would pass too, because "-12.25" contains "-12.2".
    EXPECT_TRUE(library.Format(res::kStrStatusPan, -12.25).contains(QLatin1String("-12.2")));
    EXPECT_TRUE(library.Format(res::kStrStatusFrameRate, 1 / 0.03).contains(QLatin1String("33.3")));
    EXPECT_TRUE(library.Format(res::kStrPictureSize, 4096).contains(QLatin1String("4096")));
    EXPECT_TRUE(library.Format(res::kStrVersionLine, QStringLiteral("1.2.3")).contains(QLatin1String("1.2.3")));
    // The doubled backslash is C++ escaping: the formatted text has to end in a single backslash
    // followed by the name.
    EXPECT_TRUE(library.Format(res::kStrVersionQuery, QStringLiteral("ProductVersion"))
                    .endsWith(QLatin1String("\\ProductVersion")));
    // A help text with a product description is longer than the text alone.
    EXPECT_TRUE(library.Format(res::kStrHelpBoxText, QStringLiteral("A viewer")).startsWith(QLatin1String("A viewer")));
}

TEST(ResourceStrings, TheOpenFilterOffersEveryKindTheViewerOpensFirst)
{
    // Qt's file dialogs separate filters with ";;", and the first entry is the one checked for the
    // patterns of the kinds the viewer opens.
    const QStringList filters = Library().String(res::kStrOpenFilter).split(QStringLiteral(";;"));
    ASSERT_GE(filters.size(), 2);
    for (const char* pattern : {"*.jpg", "*.vtw", "*.htm", "*.html"})
        EXPECT_TRUE(filters[0].contains(QLatin1String(pattern))) << pattern;
    // A filter is a description, a space and a bracketed list of patterns parted by single spaces.
    // "All files (*)" and "Pictures (*.jpg *.vtw)" fit; "*.*", capital letters or digits in an
    // extension, and a missing description do not.
    static const QRegularExpression filterForm(QStringLiteral("^[^()]+ \\((\\*(\\.[a-z]+)?)( \\*\\.[a-z]+)*\\)$"));
    for (const QString& filter : filters)
        EXPECT_TRUE(filterForm.match(filter).hasMatch()) << filter.toStdString();
}

TEST(ResourceStrings, StatusPaneSizingTextsAreAsWideAsTheirValues)
{
    // The pane is sized by its indicator text; a formatted value should fit.
    const struct {
        unsigned indicator;
        unsigned format;
        // The value expected to take the most characters. The angles for pan and tilt are negative
        // because the minus sign needs a place of its own.
        double widest;
    } panes[] = {
        {res::kStrIndicatorPan, res::kStrStatusPan, -180.0},
        {res::kStrIndicatorTilt, res::kStrStatusTilt, -90.0},
        {res::kStrIndicatorFov, res::kStrStatusFov, 180.0},
        {res::kStrIndicatorFrameRate, res::kStrStatusFrameRate, 1000.0},
    };
    for (const auto& pane : panes) {
        SCOPED_TRACE(pane.indicator);
        // Compares numbers of characters, not pixels, so it holds for the drawn width just as far
        // as the characters are about equally wide.
        EXPECT_GE(Library().String(pane.indicator).size(), Library().Format(pane.format, pane.widest).size());
    }
}

// ---- Bitmaps ----

uint32_t Le32(const uint8_t* p)
{
    // Puts the value together byte by byte, so it depends neither on the host's byte order nor on
    // alignment: 28 00 00 00 gives 40. The casts come before the shifts because a top byte of 0x80
    // or more, shifted by 24 as an int, would reach the sign bit. Four readable bytes are
    // required.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

TEST(ResourceBitmaps, TheSpriteStripIsThreeFramesOf24At24Bits)
{
    const uint8_t* data = nullptr;
    size_t size = 0;
    ASSERT_TRUE(Library().FindBitmap(res::kBmpHotspotSprites, &data, &size));
    // The reads below go up to offset 15 of the 40-byte header, so a shorter resource has to end
    // the test here.
    ASSERT_GE(size, 40u);
    EXPECT_EQ(Le32(data), 40u);
    EXPECT_EQ(int32_t(Le32(data + 4)), 24);
    // The sign of a bitmap's height tells the row order, negative meaning top row first. Either
    // order is accepted; 72 is three frames of 24 rows.
    EXPECT_EQ(std::abs(int32_t(Le32(data + 8))), 72);
    EXPECT_EQ(data[14] | data[15] << 8, 24);
    // 24 pixels of 3 bytes make 72 bytes a row, already a multiple of four, and there are 72 rows:
    // 40 + 5184 = 5224 bytes in all, with no colour table and nothing after the pixels.
    EXPECT_EQ(size, 40u + 72u * 72u); // rows of 72 bytes need no padding

    // The core reads it as it reads every module bitmap.
    CMemoryImage strip;
    ASSERT_EQ(strip.LoadBitmapResource(&Library(), res::kBmpHotspotSprites), kImageOk);
    EXPECT_EQ(strip.width, 24u);
    EXPECT_EQ(strip.height, 72u);
    EXPECT_EQ(strip.depth, 24u);
}

// Green of frame 0, top row first, as the hotspots take their mask.
std::vector<int> SpriteMask()
{
    CMemoryImage strip;
    EXPECT_EQ(strip.LoadBitmapResource(&Library(), res::kBmpHotspotSprites), kImageOk);
    std::vector<int> mask(24 * 24);
    for (int y = 0; y < 24; ++y) {
        // The offset of 1 picks the middle byte of each 3-byte pixel, which is green whether the
        // bytes run blue to red or red to blue. Rows are stepped by the stride and not by 72, so
        // padding would do no harm. Rows 0 to 23 are the first frame.
        for (int x = 0; x < 24; ++x)
            mask[size_t(y * 24 + x)] = strip.Pixels()[size_t(y) * strip.stride + size_t(x) * 3 + 1];
    }
    return mask;
}

TEST(ResourceBitmaps, TheMaskIsASoftRoundDisc)
{
    const std::vector<int> mask = SpriteMask();
    auto at = [&](int x, int y) { return mask[size_t(y * 24 + x)]; };
    // With an even width of 24 the centre falls between pixels 11 and 12, so both of them are
    // checked as middle pixels.
    EXPECT_EQ(at(11, 11), 255);
    EXPECT_EQ(at(12, 12), 255);
    for (int corner : {at(0, 0), at(23, 0), at(0, 23), at(23, 23)})
        EXPECT_EQ(corner, 0);
    int soft = 0;
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 24; ++x) {
            // Round: the same in all eight symmetric places.
            EXPECT_EQ(at(x, y), at(23 - x, y));
            EXPECT_EQ(at(x, y), at(x, 23 - y));
            // Swapping x and y, combined with the two mirrors above, also yields the quarter
            // turns, which completes the eight places.
            EXPECT_EQ(at(x, y), at(y, x));
            // Opaque inside, clear outside, in between only on the rim.
            const double d = std::hypot(x + 0.5 - 12.0, y + 0.5 - 12.0);
            // The added 0.5 measures from pixel centres. Pixel (11, 11) lies 0.71 from the middle
            // and must be 255; corner (0, 0) lies 16.26 away and must be 0. Between 9.0 and 12.5
            // any value is allowed, which leaves room for the soft rim.
            if (d < 9.0) {
                EXPECT_EQ(at(x, y), 255) << x << "," << y;
            }
            if (d > 12.5) {
                EXPECT_EQ(at(x, y), 0) << x << "," << y;
            }
            // The condition adds 1 for each partly opaque pixel. A disc with a hard edge would
            // leave the sum at 0 and fail the check after the loops.
            soft += at(x, y) > 0 && at(x, y) < 255;
        }
    }
    EXPECT_GT(soft, 20);
}

TEST(ResourceBitmaps, TheButtonFramesDifferWherePressed)
{
    const QImage strip = Library().Bitmap(res::kBmpHotspotSprites);
    // Asserted because the loops read rows up to 71, which must exist in the image.
    ASSERT_EQ(strip.size(), QSize(24, 72));
    int differing = 0;
    // Compares the second frame, from row 24, with the third, from row 48, pixel by pixel. A frame
    // has 576 pixels, so more than 200 differences means over a third of it changes.
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 24; ++x)
            differing += strip.pixel(x, 24 + y) != strip.pixel(x, 48 + y);
    }
    // The disc changes when pressed; not one or two stray pixels.
    EXPECT_GT(differing, 200);
}

TEST(ResourceBitmaps, TheEmptyViewShowsWordsOnWhite)
{
    const QImage picture = Library().Bitmap(res::kBmpEmptyView);
    ASSERT_FALSE(picture.isNull());
    // Small enough to stand centred in the initial view of the 550 x 360 frame.
    EXPECT_LE(picture.width(), 500);
    EXPECT_LE(picture.height(), 240);
    EXPECT_EQ(picture.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(picture.pixel(picture.width() - 1, picture.height() - 1), qRgb(255, 255, 255));
    // Text is dark on white: the lower half (the name and the hint) holds dark pixels.
    int dark = 0;
    for (int y = picture.height() / 2; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            dark += qGray(picture.pixel(x, y)) < 96;
    }
    EXPECT_GT(dark, 500);

    // The same resource is decoded a second way, through CMemoryImage, and both decoders must
    // agree on the width.
    CMemoryImage image;
    EXPECT_EQ(image.LoadBitmapResource(&Library(), res::kBmpEmptyView), kImageOk);
    EXPECT_EQ(int(image.width), picture.width());
}

// One input that the decoder must refuse; the label appears in the failure trace.
struct BrokenBitmap {
    const char* what;
    std::vector<uint8_t> bytes;
};

// Builds a 40-byte bitmap header followed by bitsBytes filler bytes of 0x80. The arguments are not
// checked against one another, so a caller can announce a picture or colour table that the bytes
// do not back. A colour table gets no space of its own: it has to come out of bitsBytes.
std::vector<uint8_t> PackedHeader(int32_t width, int32_t height, uint16_t bits, uint32_t colours, size_t bitsBytes)
{
    std::vector<uint8_t> out;
    auto put32 = [&](uint32_t v) {
        // Writes the low byte first, the order in which bitmap headers store their numbers and in
        // which Le32 reads them.
        for (int i = 0; i < 4; ++i)
            out.push_back(uint8_t(v >> (8 * i)));
    };
    put32(40);
    put32(uint32_t(width));
    put32(uint32_t(height));
    out.push_back(1);
    out.push_back(0);
    out.push_back(uint8_t(bits));
    out.push_back(uint8_t(bits >> 8));
    put32(0);
    put32(uint32_t(bitsBytes));
    put32(0);
    put32(0);
    put32(colours);
    put32(0);
    out.resize(out.size() + bitsBytes, 0x80);
    return out;
}

TEST(ResourceBitmaps, BrokenBitmapBytesDecodeToNothing)
{
    // A valid bitmap to start from: a row of two 24-bit pixels takes 6 bytes, padded to 8, and two
    // rows make 16. Replacing the first byte turns the stated header size from 40 into 7.
    std::vector<uint8_t> wrongHeaderSize = PackedHeader(2, 2, 24, 0, 16);
    wrongHeaderSize[0] = 7;
    // The sizes stated go beyond the bytes given. 256 colours of 4 bytes need 1024 where 4 follow,
    // and 1000 x 1000 pixels at 24 bits need 3,000,000 where 10 follow. The absurd size comes to
    // nearly 2^64 bytes, too much for 32-bit or signed 64-bit arithmetic, so an overflowing
    // product must not pass for a small one.
    const BrokenBitmap cases[] = {
        {"empty", {}},
        {"shorter than a header", std::vector<uint8_t>(20, 0)},
        {"header size below 40", wrongHeaderSize},
        {"colour table larger than 256", PackedHeader(2, 2, 8, 100000, 16)},
        {"colour table beyond the bytes", PackedHeader(2, 2, 8, 256, 4)},
        {"bits missing", PackedHeader(1000, 1000, 24, 0, 10)},
        {"absurd size", PackedHeader(0x7FFFFFFF, 0x7FFFFFFF, 32, 0, 16)},
    };
    for (const BrokenBitmap& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(CResourceLibrary::DecodePackedBitmap(c.bytes.data(), c.bytes.size()).isNull());
    }
    // A null pointer must be refused even when the size claims that there are bytes.
    EXPECT_TRUE(CResourceLibrary::DecodePackedBitmap(nullptr, 100).isNull());
    // The counterpart to the refusals: these are the bytes of the first bad header without its one
    // changed byte, so that case is refused because of the header size and nothing else.
    const std::vector<uint8_t> good = PackedHeader(2, 2, 24, 0, 16);
    EXPECT_EQ(CResourceLibrary::DecodePackedBitmap(good.data(), good.size()).size(), QSize(2, 2));
}

// ---- Menu, accelerators, tool bar ----


void CollectCommands(const std::vector<MenuEntry>& entries, std::set<unsigned>& commands)
{
    // Walks the tree depth first and keeps the ids of commands at any level; popups and separators
    // add no id themselves. Recursion ends at entries without children, and the set folds a
    // command that appears twice into one.
    for (const MenuEntry& entry : entries) {
        if (entry.kind == MenuEntry::Kind::Command)
            commands.insert(entry.id);
        CollectCommands(entry.entries, commands);
    }
}

TEST(ResourceMenus, TheMainMenuIsABarOfPopupsWithPromptsForEveryCommand)
{
    const MenuResource menu = Library().Menu(res::kMenuMain);
    ASSERT_FALSE(menu.IsEmpty());
    for (const MenuEntry& popup : menu.entries) {
        EXPECT_EQ(popup.kind, MenuEntry::Kind::Popup);
        EXPECT_FALSE(popup.text.isEmpty());
        EXPECT_FALSE(popup.entries.empty());
    }
    std::set<unsigned> commands;
    CollectCommands(menu.entries, commands);
    // These commands must be somewhere in the menu, at whatever depth. The list may be shorter
    // than the menu; the loop after it covers each command that was collected.
    for (unsigned id : {res::kCmdFileOpen, res::kCmdFileMruFirst, res::kCmdAppExit, res::kCmdPreferences,
                        res::kCmdHelpContents, res::kCmdAppAbout, res::kCmdSceneProperties, res::kCmdStoryPanel,
                        res::kCmdFilePrint, res::kCmdFilePrintPreview, res::kCmdFilePrintSetup, res::kCmdEditCopy,
                        res::kCmdBrowseFolder, res::kCmdNextFolderFile, res::kCmdPreviousFolderFile,
                        res::kCmdPlaySlideShow, res::kCmdExportWebPage, res::kCmdExportPackage})
        EXPECT_TRUE(commands.count(id)) << id;
    for (unsigned id : commands) {
        // The prompt is looked up under the command's own id, so a new menu item needs a string
        // with the same number.
        EXPECT_TRUE(Library().HasString(id)) << "no prompt for command " << id;
    }
}

TEST(ResourceMenus, AcceleratorsReachMenuCommandsAndLeaveTheViewItsLetters)
{
    const auto accelerators = Library().Accelerators(res::kAccelMain);
    ASSERT_FALSE(accelerators.empty());
    std::set<unsigned> commands;
    CollectCommands(Library().Menu(res::kMenuMain).entries, commands);
    for (const Accelerator& accelerator : accelerators) {
        SCOPED_TRACE(accelerator.keys.toString().toStdString());
        // A shortcut must lead to a command that the main menu offers as well; an accelerator for
        // anything else fails here.
        EXPECT_TRUE(commands.count(accelerator.command)) << accelerator.command;
        // A key sequence can hold several chords; the first one decides whether the view would
        // lose a letter.
        const QKeyCombination key = accelerator.keys[0];
        // A and H (and every other plain letter) belong to the view.
        if (key.key() >= Qt::Key_A && key.key() <= Qt::Key_Z) {
            // Shift is masked out because a shifted letter is still a plain letter to the view.
            // Ctrl+O keeps Ctrl and passes; Shift+A leaves no modifier and fails. Keys other than
            // letters, such as F1, are not restricted.
            EXPECT_NE(key.keyboardModifiers() & ~Qt::ShiftModifier, Qt::NoModifier);
        }
    }
}

TEST(ResourceMenus, TheToolBarHasTheSceneListAtEntryTenAndAPictureForEachButton)
{
    const ToolBarResource bar = Library().ToolBar(res::kToolBarMain);
    // The scene list is found by its index, so that entry must exist before it is read below.
    ASSERT_GT(bar.buttons.size(), size_t(res::kToolBarSceneListIndex));
    EXPECT_EQ(bar.buttonSize, QSize(16, 15));
    // No separator may stand before the scene list or in its place. An entry inserted ahead of it
    // would shift the index and put another command there.
    for (size_t i = 0; i <= res::kToolBarSceneListIndex; ++i)
        EXPECT_FALSE(bar.buttons[i].separator) << i;
    EXPECT_EQ(bar.buttons[res::kToolBarSceneListIndex].command, res::kCtlSceneList);
    for (size_t i = 0; i < bar.buttons.size(); ++i) {
        const ToolBarButton& button = bar.buttons[i];
        SCOPED_TRACE(i);
        if (button.separator) {
            EXPECT_TRUE(button.image.isNull());
            continue;
        }
        ASSERT_EQ(button.image.size(), bar.buttonSize);
        // The scene list's entry carries a control id, so it needs neither a tool tip nor a drawn
        // picture, although its cell must still have the button size.
        if (i == res::kToolBarSceneListIndex)
            continue;
        EXPECT_TRUE(Library().HasString(button.command)) << "no tool tip for " << button.command;
        // A picture: some opaque pixels, and the background see-through.
        int opaque = 0;
        for (int y = 0; y < button.image.height(); ++y) {
            for (int x = 0; x < button.image.width(); ++x)
                opaque += qAlpha(button.image.pixel(x, y)) == 255;
        }
        // More than 20 opaque pixels rules out an empty cell; fewer than 16 x 15 = 240 means that
        // at least one pixel lets the background through.
        EXPECT_GT(opaque, 20);
        EXPECT_LT(opaque, 16 * 15);
    }
}

TEST(ResourceMenus, BrokenMenusGiveNothing)
{
    // One bad line must void the whole menu, not just the item. The last text is balanced, with
    // nine popups and nine ends, and is refused for its depth alone.
    const char* broken[] = {
        "popup File\nitem 57601 Open\n",                  // no end
        "end\n",                                          // end without popup
        "item 57601 Open\n",                              // an item on the bar
        "popup File\nitem x Open\nend\n",                 // no id
        "popup File\nitem 0 Open\nend\n",                 // id 0
        "popup File\nitem 70000 Open\nend\n",             // beyond 16 bits
        "popup File\nfrobnicate\nend\n",                  // unknown line
        "popup a\npopup b\npopup c\npopup d\npopup e\npopup f\npopup g\npopup h\npopup i\nend\nend\nend\nend\nend\nend\nend\nend\nend\n",
    };
    for (const char* text : broken) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(CResourceLibrary::ParseMenu(QByteArray(text)).IsEmpty());
    }
    // Comments, blank lines and indentation carry no meaning here: nesting follows from popup and
    // end. The inner popup counts as one entry of File beside the item and the separator, which
    // makes three.
    const MenuResource good = CResourceLibrary::ParseMenu("# comment\n\npopup &File\n  item 57601 &Open...\n  separator\n"
                                                          "  popup More\n    item 57665 E&xit\n  end\nend\n");
    ASSERT_EQ(good.entries.size(), 1u);
    ASSERT_EQ(good.entries[0].entries.size(), 3u);
    EXPECT_EQ(good.entries[0].entries[0].text, QStringLiteral("&Open..."));
    EXPECT_EQ(good.entries[0].entries[1].kind, MenuEntry::Kind::Separator);
    EXPECT_EQ(good.entries[0].entries[2].entries[0].id, 57665u);
}

TEST(ResourceMenus, BadAcceleratorLinesAreSkipped)
{
    // Three of the five lines are dropped: an id that is no number, an id without keys, and id 0.
    // The two good ones keep their order, so a bad line costs one shortcut and not the table.
    const auto table = CResourceLibrary::ParseAccelerators("57601 Ctrl+O\nx Ctrl+P\n57600\n0 F2\n108 F1\n");
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[0].command, 57601u);
    EXPECT_EQ(table[0].keys, QKeySequence(QStringLiteral("Ctrl+O")));
    EXPECT_EQ(table[1].keys, QKeySequence(Qt::Key_F1));
}

TEST(ResourceMenus, ToolBarPicturesAreCutInOrderAndMissingOnesLeftOut)
{
    // Eight by four pixels hold two 4 x 4 cells. Each has a coloured pixel in its top left corner
    // on the grey that is declared transparent, so the tests can tell which cell a button
    // received.
    QImage pictures(8, 4, QImage::Format_RGB32);
    pictures.fill(qRgb(192, 192, 192));
    pictures.setPixel(0, 0, qRgb(255, 0, 0));
    pictures.setPixel(4, 0, qRgb(0, 0, 255));
    // A separator uses up no cell: button 1 takes x = 0 and button 2 takes x = 4. Button 3 would
    // start at x = 8, past the edge, and stays in the bar without a picture.
    const ToolBarResource bar = CResourceLibrary::ParseToolBar(
        "size 4 4\ntransparent 192 192 192\nbutton 1\nseparator\nbutton 2\nbutton 3\n", pictures);
    ASSERT_EQ(bar.buttons.size(), 4u);
    EXPECT_EQ(bar.buttons[0].image.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(qAlpha(bar.buttons[0].image.pixel(1, 1)), 0);
    EXPECT_TRUE(bar.buttons[1].separator);
    EXPECT_EQ(bar.buttons[2].image.pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_TRUE(bar.buttons[3].image.isNull()); // beyond the bitmap
    EXPECT_EQ(bar.buttons[3].command, 3u);

    // Each text has one fault: no size line, a zero size, id 0, an unknown word, a third size
    // value, and a size that is too large. Any of them empties the whole bar.
    for (const char* text : {"button 1\n", "size 0 4\nbutton 1\n", "size 4 4\nbutton 0\n", "size 4 4\nwhat\n",
                             "size 4 4 4\nbutton 1\n", "size 9999 4\nbutton 1\n"}) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(CResourceLibrary::ParseToolBar(text, pictures).IsEmpty());
    }
}

// ---- Dialogs ----

TEST(ResourceDialogs, TheStoryPanelIsOneEditBoxStartingWithDots)
{
    // Loaded without a parent, the panel belongs to the caller, so the unique_ptr deletes it. The
    // edit box found in it is the panel's child and must not be deleted separately.
    std::unique_ptr<QWidget> panel(Library().LoadDialog(res::kDlgStoryPanel, nullptr));
    ASSERT_TRUE(panel);
    auto* edit = CResourceLibrary::FindControl<QPlainTextEdit>(panel.get(), res::kCtlStoryEdit);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("..."));
}

// A dialog id with the control ids that must be found in its template. Adding a control to a
// dialog's code calls for adding it here too.
struct DialogControls {
    unsigned dialog;
    std::vector<unsigned> controls;
};

// Templates the dialogs' own code brings; checked once they are there.
TEST(ResourceDialogs, EachDialogTemplateHasTheControlsItsCodeUses)
{
    const DialogControls dialogs[] = {
        {res::kDlgPreferences,
         {res::kCtlPrefsAutoSpin, res::kCtlPrefsQuality, res::kCtlPrefsInertia, res::kCtlPrefsAutoSpinSpeed,
          res::kCtlPrefsSpinSpeed, res::kCtlPrefsZoomSpeed, res::kCtlPrefsWideView, res::kCtlPrefsDefaults}},
        {res::kDlgSceneProperties,
         {res::kCtlScenePropsSlider, res::kCtlScenePropsPanRange, res::kCtlScenePropsProjection,
          res::kCtlScenePropsWidth, res::kCtlScenePropsHeight, res::kCtlScenePropsDerive, res::kCtlScenePropsFull,
          res::kCtlScenePropsHalf, res::kCtlScenePropsCustom, res::kCtlScenePropsFrameCount,
          res::kCtlScenePropsFrameSpin}},
        {res::kDlgAbout, {res::kCtlAboutVersion, res::kCtlAboutLink}},
    };
    int present = 0;
    for (const DialogControls& d : dialogs) {
        SCOPED_TRACE(d.dialog);
        // A template that is absent is passed over, but one that is present must load and have all
        // the listed controls.
        if (!Library().HasDialog(d.dialog))
            continue;
        ++present;
        std::unique_ptr<QWidget> widget(Library().LoadDialog(d.dialog, nullptr));
        ASSERT_TRUE(widget);
        EXPECT_TRUE(qobject_cast<QDialog*>(widget.get()));
        for (unsigned control : d.controls)
            EXPECT_TRUE(CResourceLibrary::FindControlObject(widget.get(), control)) << "control " << control;
    }
    // Without this the test would count as passed although it had checked nothing.
    if (present == 0)
        GTEST_SKIP() << "no dialog templates in the library yet";
}

TEST(ResourceDialogs, ControlIdsComeFromObjectNames)
{
    // An id is either the whole name in digits or the digits after a final "idc_", in either case
    // of letters. Anything else gives 0: digits after another prefix, trailing letters, no digits,
    // or a number beyond 65535. With two markers the last one counts, so "idc_1_idc_2" gives 2.
    const struct {
        const char* name;
        unsigned id;
    } cases[] = {
        {"1013", 1013},          {"idc_1013", 1013}, {"autoSpin_idc_1013", 1013}, {"IDC_7", 7},
        {"label_2", 0},          {"idc_", 0},        {"", 0},                     {"idc_99999", 0},
        {"x1013", 0},            {"idc_10a", 0},     {"idc_1_idc_2", 2},          {"123456", 0},
    };
    for (const auto& c : cases) {
        QObject object;
        object.setObjectName(QString::fromLatin1(c.name));
        EXPECT_EQ(CResourceLibrary::ControlId(&object), c.id) << c.name;
    }
    EXPECT_EQ(CResourceLibrary::ControlId(nullptr), 0u);

    // The target sits two levels down below an unnamed child, so the search has to cover all
    // descendants and not just direct children. The root deletes both objects when it goes out of
    // scope.
    QObject root;
    auto* child = new QObject(&root);
    auto* grandchild = new QObject(child);
    grandchild->setObjectName(QStringLiteral("okButton_idc_1"));
    EXPECT_EQ(CResourceLibrary::FindControlObject(&root, res::kCtlOk), grandchild);
    EXPECT_EQ(CResourceLibrary::FindControlObject(&root, res::kCtlCancel), nullptr);
    // Unnamed objects such as the child have id 0, so a search for 0 must find nothing instead of
    // returning the first of them.
    EXPECT_EQ(CResourceLibrary::FindControlObject(&root, 0), nullptr);
}

// ---- Help ----

TEST(ResourceHelp, EveryPageLoadsAndEveryLinkLeadsToAPage)
{
    const QStringList pages = Library().HelpPages();
    ASSERT_TRUE(pages.contains(QStringLiteral("index.html")));
    for (const char* topic : {"opening.html", "navigation.html", "tours.html", "preferences.html"})
        EXPECT_TRUE(pages.contains(QLatin1String(topic))) << topic;
    // Captures the whole href value, which must then equal a page name. An external address or a
    // link with a fragment after the name would therefore fail.
    static const QRegularExpression link(QStringLiteral("href=\"([^\"]+)\""));
    for (const QString& page : pages) {
        SCOPED_TRACE(page.toStdString());
        const QByteArray html = Library().HelpPage(page);
        ASSERT_FALSE(html.isEmpty());
        EXPECT_TRUE(html.contains("<title>"));
        for (auto it = link.globalMatch(QString::fromUtf8(html)); it.hasNext();) {
            const QString target = it.next().captured(1);
            EXPECT_TRUE(pages.contains(target)) << target.toStdString();
        }
    }
}

TEST(ResourceHelp, OnlyPageNamesFindPages)
{
    // A name must match a page exactly. Folder parts, a leading dot or slash, and a trailing slash
    // are not tidied up into a page that exists, even where "index.html" is contained in them.
    for (const char* name : {"", "missing.html", "../index.html", "/index.html", ".index.html", "help/index.html",
                             "index.html/", "pages.txt/.."}) {
        EXPECT_TRUE(Library().HelpPage(QString::fromLatin1(name)).isEmpty()) << name;
    }
}

} // namespace
} // namespace vorlinde::shell
