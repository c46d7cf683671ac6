// Which entries of a folder are pictures to browse, and in what order.
#include "tour/FolderImages.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>

#include "support/FakeFolderLister.h"
#include "support/TempFolder.h"

namespace vorlinde {
namespace {

TEST(FolderImages, AnImageIsNamedByTheTextFromItsLastDot)
{
    // Only the text from the last dot counts, in any case of letters: "a.b.jpg" is an image and
    // "pano.jpg.txt" is not. A bare ".jpg" counts too, although std::filesystem would see no
    // extension in it.
    const struct {
        const char* name;
        bool image;
    } cases[] = {
        {"pano.jpg", true},      {"PANO.JPG", true},      {"pano.Jpeg", true},   {"pano.bmp", true},
        {".jpg", true},          {"a.b.jpg", true},       {"pano.jpg.txt", false}, {"pano.jpgx", false},
        {"pano.jpe", false},     {"pano", false},         {"", false},           {"pano.", false},
        {"jpg", false},          {"pano.png", false},     {"pano.vtw", false},   {"with space.jpg", true},
        {"\xC3\xA9t\xC3\xA9.JPG", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsFolderImageName(c.name), c.image) << c.name;
}

TEST(FolderImages, NamesAreInNaturalOrderIgnoringCase)
{
    // Each name sorts before the next.
    const char* ordered[] = {
        "1.jpg",    "2.jpg",    "10.jpg",   "a.jpg",    "A1.jpg",   "a2.jpg",   "a02b.jpg", "a2b.jpg",
        "A10.jpg",  "a10a.jpg", "B.jpg",    "img.jpg",  "img1.jpg", "Img2.jpg", "img9.jpg", "IMG10.jpg",
        "img010a.jpg", "img10a.jpg", "img99999999999999999999999.jpg", "img100000000000000000000000.jpg",
        "z.jpg",    "\xC3\xA9t\xC3\xA9.jpg",
    };
    // Neighbours are compared both ways round, so a comparison that answers "less" for both orders
    // is caught. Digits count by value: "a2.jpg" comes before "a02b.jpg" because 2 equals 02 and
    // '.' precedes 'b'. The long numbers exceed 64 bits, so converting them to an integer would
    // not do.
    for (size_t i = 0; i + 1 < std::size(ordered); ++i) {
        SCOPED_TRACE(std::string(ordered[i]) + " < " + ordered[i + 1]);
        EXPECT_LT(CompareNaturalNames(ordered[i], ordered[i + 1]), 0);
        EXPECT_GT(CompareNaturalNames(ordered[i + 1], ordered[i]), 0);
    }
    for (const char* name : ordered)
        EXPECT_EQ(CompareNaturalNames(name, name), 0) << name;
    // Names equal but for case or leading zeros still have a fixed order.
    EXPECT_NE(CompareNaturalNames("a.jpg", "A.jpg"), 0);
    // The two results must be exact negatives of each other, in size as well as in sign.
    EXPECT_EQ(CompareNaturalNames("a.jpg", "A.jpg"), -CompareNaturalNames("A.jpg", "a.jpg"));
    // When the values are equal, the name with more leading zeros comes first.
    EXPECT_LT(CompareNaturalNames("img02.jpg", "img2.jpg"), 0);
    EXPECT_LT(CompareNaturalNames("", "a"), 0);
}

TEST(FolderImages, ThePrefixIsThePathCutAfterItsLastSlash)
{
    // A path without a slash gives "./", so the prefix is never empty and a name can be appended
    // directly. A backslash is an ordinary character here: "/a b/c\d.jpg" is cut after "/a b/".
    const struct {
        const char* path;
        const char* prefix;
    } cases[] = {
        {"/pics/pano.jpg", "/pics/"},   {"/pics/", "/pics/"},      {"/pano.jpg", "/"},
        {"pano.jpg", "./"},             {"", "./"},                 {"a/b/c.jpg", "a/b/"},
        {"/a b/c\\d.jpg", "/a b/"},     {"//x", "//"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FolderPrefixOf(c.path), c.prefix) << c.path;
}

TEST(FolderImages, ListingKeepsTheImagesInNaturalOrder)
{
    test::FakeFolderLister fake;
    // Declared after the fake, so it is destroyed before the lister it refers to.
    test::ScopedFolderLister use(fake);
    fake.folders["/pics/"] = {"img10.jpg", "notes.txt", "img2.JPG", "Img1.jpeg", "world.vtw", "sub.jpg", "b.bmp"};
    fake.folders["/empty/"] = {"notes.txt"};
    fake.folders["/locked/"] = {"a.jpg"};
    // This folder has a picture listed, so the failure below comes from its being unreadable and
    // not from its being empty.
    fake.unreadable.insert("/locked/");

    std::vector<std::string> names;
    ASSERT_TRUE(ListFolderImages("/pics/", names));
    EXPECT_EQ(names, (std::vector<std::string>{"b.bmp", "Img1.jpeg", "img2.JPG", "img10.jpg", "sub.jpg"}));
    // A readable folder without pictures is a success with no names, unlike an unreadable or
    // missing one. The vector still holds the names from "/pics/", so this also shows that old
    // content is dropped.
    EXPECT_TRUE(ListFolderImages("/empty/", names));
    EXPECT_TRUE(names.empty());
    EXPECT_FALSE(ListFolderImages("/locked/", names));
    EXPECT_FALSE(ListFolderImages("/missing/", names));
    EXPECT_TRUE(names.empty());
}

TEST(FolderImages, TenThousandFilesAreListedQuickly)
{
    test::TempFolder folder;
    ASSERT_TRUE(folder.Ok());
    // Written in shuffled order, so the file system's order tells nothing.
    std::vector<int> numbers(10000);
    for (int i = 0; i < 10000; ++i)
        numbers[size_t(i)] = i + 1;
    // The fixed seed gives the generator the same sequence in every run.
    std::shuffle(numbers.begin(), numbers.end(), std::mt19937(13));
    for (const int n : numbers) {
        // Multiples of three become .txt files: 3333 of the 10000, which leaves 6667 images. 10000
        // isn't a multiple of three, so it is the last image.
        const std::string path = (folder / ("img" + std::to_string(n) + (n % 3 ? ".jpg" : ".txt"))).string();
        std::FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fclose(file);
    }
    std::vector<std::string> names;
    // The clock starts after the files are written, so only listing, filtering and sorting are
    // timed.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(ListFolderImages(folder.Path().string() + "/", names));
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("listed 10000 entries (%zu images) in %.1f ms\n", names.size(), ms);
    RecordProperty("ListMilliseconds", int(ms));
    ASSERT_EQ(names.size(), 6667u);
    EXPECT_EQ(names.front(), "img1.jpg");
    EXPECT_EQ(names[1], "img2.jpg");
    EXPECT_EQ(names.back(), "img10000.jpg");
    // Strictly less, so a name listed twice would fail as well as one out of order.
    for (size_t i = 1; i < names.size(); ++i)
        ASSERT_LT(CompareNaturalNames(names[i - 1], names[i]), 0) << names[i];
    // Generous even under the sanitizers on a busy two-core machine.
    EXPECT_LT(ms, 2000.0);
}

} // namespace
} // namespace vorlinde
