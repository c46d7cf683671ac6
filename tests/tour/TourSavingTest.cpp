/*
 * Checks that a tour loaded from a world file can be saved in another place and read back the
 * same. The fixture writes a description with SaveWorld, loads it into a live tour and starts it;
 * the tests then call SaveTour and compare either the stored records or a second tour loaded from
 * them. A live tour names pictures by full path while a file names them from its own folder, so
 * expected values go through the same two conversions. The last test checks that naming rule
 * alone, on plain strings.
 */
#include "tour/TourSaving.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "scene/SceneNode.h"
#include "tour/TourFixtures.h"
#include "tour/TourPaths.h"
#include "tour/WorldReader.h"
#include "tour/WorldWriter.h"

#include "support/WorldFixtures.h"

namespace vorlinde {
namespace {

namespace fs = std::filesystem;
using test::TourTest;

// Every record kind, two scenes deriving their pan range; links carry no
// integer, since a tour keeps none for them.
TourDescription EveryKind()
{
    using test::Jump;
    SceneDescription hall = test::Pano("hall.jpg", 0, "Hall");
    // Zero asks for a range derived from the picture. Saving must write the zero back and not the
    // derived figure, or the range would be frozen at its first value.
    hall.panRange = 0;
    hall.storyText += ",\nover two lines";
    SceneDescription ball = test::Pano("ball.jpg", 3, "Ball");
    ball.panRange = 0;
    SceneDescription terrace = test::Pano("terrace.jpg", 0, "Terrace");
    terrace.panRange = 180;
    SceneDescription statue = test::ObjectMovie("statue.jpg");
    statue.initialPan = statue.initialTilt = statue.initialFov = 0;  // its record has no start view
    TourDescription tour;
    tour.scenes = {hall, test::Pano("rooms/gallery.jpg", 1, "Gallery"), statue, ball, terrace};
    tour.scenes[0].hotspots = {Jump("ToGallery", "rooms/gallery.jpg"), Jump("ToBall", "ball.jpg")};
    // The index is the link kind, so kind 1 gets birds.wav and kind 4 an empty target. With the
    // two jumps in front, kind 1 lands in hotspots[3].
    const char* targets[] = {"http://example.org/", "birds.wav", "film.avi", "mailto:guide@example.org", ""};
    for (int kind = 0; kind < 5; ++kind) {
        tour.scenes[0].hotspots.push_back(test::Link("Link", kind, targets[kind]));
        tour.scenes[0].hotspots.back().tag = 0;
    }
    tour.scenes[3].hotspots = {Jump("Back", "hall.jpg")};
    return tour;
}

// The tour with its pictures and jump targets as keys: joined to folder.
TourDescription Keyed(TourDescription tour, const std::string& folder)
{
    // Only jump targets name pictures, so link targets stay untouched. The tour is a copy, which
    // leaves the caller's description as it was.
    for (SceneDescription& scene : tour.scenes) {
        scene.picture = ResolvePictureName(folder, scene.picture);
        for (HotspotDescription& spot : scene.hotspots)
            if (spot.kind == HotspotDescription::Kind::Jump)
                spot.target = ResolvePictureName(folder, spot.target);
    }
    return tour;
}

std::string Slurp(const fs::path& path)
{
    // Binary mode keeps line ends unconverted, so contents can be compared byte for byte. A file
    // that does not open gives an empty string.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The records of a world file, names as stored.
TourDescription StoredRecords(const fs::path& path)
{
    return test::ReadRecords(Slurp(path));
}

class TourSaving : public TourTest {
protected:
    // The tour of EveryKind opened from a world in the scratch folder, its
    // first scene shown (which fills in the pan range from the picture).
    void OpenEveryKind()
    {
        Picture("hall.jpg");
        // One test saves into rooms and another reaches hall.jpg through "rooms/..", a path that
        // resolves only while the folder exists.
        fs::create_directories(folder / "rooms");
        ASSERT_TRUE(SaveWorld((folder / "tour.vtw").string(), EveryKind()));
        ASSERT_EQ(LoadWorld((folder / "tour.vtw").string(), tour), kWorldLoaded);
        ASSERT_EQ(tour.StartAt(tour.FirstScene()->Key()), 1);
        ASSERT_TRUE(tour.CurrentScene()->IsLoaded());
        // Without a derived, nonzero range here, finding 0 in the saved file later would prove
        // nothing.
        ASSERT_NE(tour.CurrentScene()->GetPanRange(), 0);
    }
};

TEST_F(TourSaving, WritesTheRecordsTheTourWasReadFromNamedForWhereItGoes)
{
    OpenEveryKind();
    fs::create_directories(folder / "rooms" / "saved");
    const std::string root = folder.Path().string() + "/";
    // The same picture is named differently by destination: seen from rooms, gallery.jpg lies
    // below and stays short, while hall.jpg lies above and gets its full path.
    const struct {
        fs::path path;
        std::string hall, gallery;  // how two of the pictures are named there
    } places[] = {
        {folder / "copy.vtw", "hall.jpg", "rooms/gallery.jpg"},
        {folder / "rooms" / "copy.vtw", root + "hall.jpg", "gallery.jpg"},
        {folder / "rooms" / "saved" / "copy.vtw", root + "hall.jpg", root + "rooms/gallery.jpg"},
    };
    for (const auto& place : places) {
        SCOPED_TRACE(place.path);
        const TourSaveResult saved = SaveTour(tour, place.path.string());
        ASSERT_EQ(saved.status, TourSaveStatus::Saved) << saved.detail;
        // First the names become full paths from the folder the tour was opened in, then they are
        // shortened for the folder it is saved to. Doing only the second step would leave names
        // relative to the wrong folder.
        TourDescription expected = Keyed(EveryKind(), folder.Path().string());
        StorePicturesFor(expected, place.path.parent_path().string());
        const TourDescription stored = StoredRecords(place.path);
        EXPECT_EQ(stored, expected);
        EXPECT_EQ(stored.scenes[0].picture, place.hall);
        EXPECT_EQ(stored.scenes[1].picture, place.gallery);
        EXPECT_EQ(stored.scenes[0].hotspots[0].target, place.gallery);
        // Link targets are written as they came.
        EXPECT_EQ(stored.scenes[0].hotspots[3].target, "birds.wav");
    }
}

TEST_F(TourSaving, ReopenedSaveBuildsTheSameTourWithTheEditsMade)
{
    OpenEveryKind();
    tour.CurrentScene()->storyText = "Edited in the panel";
    tour.FindScene((folder / "terrace.jpg").string())->SetPanRange(200);
    ASSERT_EQ(SaveTour(tour, (folder / "saved.vtw").string()).status, TourSaveStatus::Saved);

    test::RecordingTour reopened;
    reopened.SetViewSize(nullptr, kViewWidth, kViewHeight);
    ASSERT_EQ(LoadWorld((folder / "saved.vtw").string(), reopened), kWorldLoaded);
    const TourDescription again = DescribeTour(reopened);
    // The first tour has derived a range for its shown hall and the reopened one has not been
    // started, so they are equal only if DescribeTour reports a derived range as 0.
    EXPECT_EQ(again, DescribeTour(tour));
    ASSERT_EQ(again.scenes.size(), 5u);
    EXPECT_EQ(again.scenes[0].picture, (folder / "hall.jpg").string());
    EXPECT_EQ(again.scenes[0].storyText, "Edited in the panel");
    EXPECT_EQ(again.scenes[0].panRange, 0);  // derived again from the picture, as before
    EXPECT_EQ(again.scenes[4].panRange, 200);
    EXPECT_EQ(again.scenes[2].frameCount, 36);
    EXPECT_EQ(again.scenes[3].hotspots[0].target, (folder / "hall.jpg").string());
}

TEST_F(TourSaving, RefusesToOverwriteAScenesPictureByAnySpelling)
{
    OpenEveryKind();
    const std::string picture = Slurp(folder / "hall.jpg");
    fs::create_symlink(folder / "hall.jpg", folder / "link.vtw");
    // Three spellings of one file: the plain path, a detour through "..", and a symbolic link.
    // Comparing path strings alone would catch just the first.
    for (const fs::path& path : {folder / "hall.jpg", folder / "rooms" / ".." / "hall.jpg", folder / "link.vtw"}) {
        const TourSaveResult result = SaveTour(tour, path.string());
        EXPECT_EQ(result.status, TourSaveStatus::OverwritesPicture) << path;
        // The detail is the scene's own key, not the spelling that was passed in.
        EXPECT_EQ(result.detail, (folder / "hall.jpg").string());
    }
    EXPECT_EQ(Slurp(folder / "hall.jpg"), picture);
    // Replacing the link by a new file would leave the picture's bytes intact, so the link itself
    // is checked as well.
    EXPECT_TRUE(fs::is_symlink(folder / "link.vtw"));
}

TEST_F(TourSaving, ReportsAnEmptyTourAndAFileThatCannotBeWritten)
{
    // This has to come before OpenEveryKind, while the tour still has no scene.
    EXPECT_EQ(SaveTour(tour, (folder / "empty.vtw").string()).status, TourSaveStatus::NoScene);
    EXPECT_FALSE(fs::exists(folder / "empty.vtw"));
    OpenEveryKind();
    // The folder "missing" is never created, and SaveTour is expected to fail instead of making
    // it.
    const TourSaveResult result = SaveTour(tour, (folder / "missing" / "t.vtw").string());
    EXPECT_EQ(result.status, TourSaveStatus::Failed);
    EXPECT_FALSE(result.detail.empty());
}

TEST(StoredPictureName, IsRelativeBelowTheWorldsFolderAndAbsoluteElsewhere)
{
    const std::string here = fs::current_path().generic_string();
    // "Below" is decided on whole folder names after resolving dots: /a/bc is not inside /a/b
    // although the text starts alike, and /a/b/../x.jpg is really /a/x.jpg, outside /a/b.
    const struct {
        const char* key;
        const char* folder;
        std::string stored;
    } cases[] = {
        {"/a/b/x.jpg", "/a/b", "x.jpg"},
        {"/a/b/x.jpg", "/a/b/", "x.jpg"},
        {"/a/b/c/x.jpg", "/a/b", "c/x.jpg"},
        {"/a/b/../b/c/x.jpg", "/a/./b", "c/x.jpg"},
        {"/a/b/x.jpg", "/a/b/c", "/a/b/x.jpg"},
        {"/a/bc/x.jpg", "/a/b", "/a/bc/x.jpg"},
        {"/a/b/../x.jpg", "/a/b", "/a/b/../x.jpg"},  // not below: kept as spelt
        {"/x.jpg", "/", "x.jpg"},
        {"x.jpg", "/elsewhere", here + "/x.jpg"},     // a relative key is the current folder's
    };
    for (const auto& c : cases)
        EXPECT_EQ(StoredPictureName(c.key, c.folder), c.stored) << c.key << " in " << c.folder;
}

} // namespace
} // namespace vorlinde
