// The POSIX folder lister on real scratch folders: what it lists, and what it
// does with folders that are missing or cannot be read.
#include "platform/FolderLister.h"
#include "support/FakeFolderLister.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <unistd.h>

namespace vorlinde {
namespace {

namespace fs = std::filesystem;

// The file system returns entries in no particular order, so both sides are sorted before
// comparing. The parameter is a copy, and the caller's list keeps its order.
std::vector<std::string> Sorted(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

TEST(FolderLister, ListsEveryEntryButDotAndDotDotWithTheNamesAsTheyAre)
{
    test::TempFolder folder;
    ASSERT_TRUE(folder.Ok());
    // Quotes, a leading dash, a backslash and UTF-8 bytes would be altered or misread if names
    // passed through a shell or were unescaped.
    const std::vector<std::string> files = {"plain.jpg", "with space.jpg", "quote'and\"double.jpg",
                                            "\xC3\xA9t\xC3\xA9 \xE5\x8C\x97\xE4\xBA\xAC.jpg", "-dash.bmp",
                                            "back\\slash.jpeg", "no extension"};
    for (const std::string& name : files)
        folder.Write(name, {1});
    // A folder with a picture's extension is listed too: the lister does not filter by type.
    fs::create_directory(folder / "sub.jpg");
    // Must be gone afterwards, which shows that List replaces the content instead of appending.
    std::vector<std::string> names = {"left over"};
    platform::CPosixFolderLister lister;
    ASSERT_TRUE(lister.List(folder.Path().string() + "/", names));
    std::vector<std::string> expected = files;
    expected.push_back("sub.jpg");
    EXPECT_EQ(Sorted(names), Sorted(expected));
}

TEST(FolderLister, AMissingFolderOrAFileIsReportedWithNoNames)
{
    test::TempFolder folder;
    ASSERT_TRUE(folder.Ok());
    platform::CPosixFolderLister lister;
    std::vector<std::string> names = {"left over"};
    EXPECT_FALSE(lister.List((folder / "missing").string() + "/", names));
    EXPECT_TRUE(names.empty());
    EXPECT_FALSE(lister.List("", names));
    // The explicit length keeps the embedded zero byte; a C call would see only the path "a".
    EXPECT_FALSE(lister.List(std::string("a\0b", 3), names));
    // A file is not a folder.
    const std::string file = folder.Write("file.jpg", {1});
    EXPECT_FALSE(lister.List(file + "/", names));
}

TEST(FolderLister, AFolderWithoutReadPermissionIsReportedWithNoNames)
{
    test::TempFolder folder;
    ASSERT_TRUE(folder.Ok());
    platform::CPosixFolderLister lister;
    std::vector<std::string> names;
    // Permissions mean nothing to the superuser: then the case cannot be made.
    if (::geteuid() == 0)
        GTEST_SKIP() << "running as root: every folder is readable";
    const fs::path locked = folder / "locked";
    fs::create_directory(locked);
    folder.Write("locked/inside.jpg", {1});
    // Done after the file is written, since nothing can be created inside once the permissions are
    // gone.
    fs::permissions(locked, fs::perms::none);
    names = {"left over"};
    EXPECT_FALSE(lister.List(locked.string() + "/", names));
    EXPECT_TRUE(names.empty());
    // Given back so that the scratch folder can be cleaned up. The checks above are EXPECTs, which
    // do not return early and skip this.
    fs::permissions(locked, fs::perms::owner_all);
}

TEST(FolderLister, TheInstalledListerStandsInUntilItIsRemoved)
{
    test::FakeFolderLister fake;
    // Deliberately unsorted, to show that the order is passed on unchanged.
    fake.folders["/pics/"] = {"b.jpg", "a.jpg"};
    {
        test::ScopedFolderLister use(fake);
        std::vector<std::string> names;
        ASSERT_TRUE(platform::GetFolderLister().List("/pics/", names));
        EXPECT_EQ(names, (std::vector<std::string>{"b.jpg", "a.jpg"}));
    }
    // Compared by address, as the interface type, once the scope that installed the fake has
    // ended.
    EXPECT_NE(&platform::GetFolderLister(), static_cast<platform::IFolderLister*>(&fake));
}

} // namespace
} // namespace vorlinde
