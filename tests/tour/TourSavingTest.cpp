#include "tour/TourSaving.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "scene/SceneNode.h"
#include "tour/ByteStream.h"
#include "tour/TourFixtures.h"
#include "tour/TourPaths.h"
#include "tour/WorldReader.h"
#include "tour/WorldWriter.h"

namespace vorlinde {
namespace {

namespace fs = std::filesystem;
using test::TourTest;

HotspotDescription Jump(const std::string& target, double pan, double tilt, int tag)
{
    HotspotDescription spot;
    spot.kind = HotspotDescription::Kind::Jump;
    spot.name = "To " + target;
    spot.hint = "Go to " + target;
    spot.target = target;
    spot.pan = pan;
    spot.tilt = tilt;
    spot.tag = tag;
    spot.approachPan = pan;
    spot.approachTilt = tilt;
    spot.approachFov = 60;
    spot.destinationPan = 270.5;
    spot.destinationTilt = -2.25;
    spot.destinationFov = 80;
    return spot;
}

HotspotDescription Link(int kind, const std::string& target, double pan)
{
    HotspotDescription spot;
    spot.name = "Link " + std::to_string(kind);
    spot.hint = "Hint " + std::to_string(kind);
    spot.target = target;
    spot.pan = pan;
    spot.tilt = 4.5;
    spot.linkType = kind;
    return spot;
}

SceneDescription Scene(int projection, const std::string& name, const std::string& picture, double panRange)
{
    SceneDescription scene;
    scene.projection = projection;
    scene.name = name;
    scene.caption = "The " + name;
    scene.picture = picture;
    scene.panRange = panRange;
    scene.storyText = name + " story,\nover two lines";
    if (projection == 2) {
        scene.frameCount = 36;
        scene.startFrame = 4;
        scene.objectParameter = 0.25;
    } else {
        scene.initialPan = 10.5;
        scene.initialTilt = -3;
        scene.initialFov = 90;
    }
    return scene;
}

// Every record kind, with angles that 16.16 holds exactly; links carry no
// integer, since a tour keeps none for them.
TourDescription EveryKind()
{
    TourDescription tour;
    tour.scenes = {Scene(0, "Hall", "hall.jpg", 0), Scene(1, "Gallery", "rooms/gallery.jpg", 120),
                   Scene(2, "Statue", "statue.jpg", 360), Scene(3, "Ball", "ball.jpg", 0),
                   Scene(0, "Terrace", "terrace.jpg", 180)};
    tour.scenes[0].hotspots = {Jump("rooms/gallery.jpg", 90, 0, 1), Jump("ball.jpg", 270.5, -2.25, 2),
                               Link(0, "http://example.org/", 20), Link(1, "birds.wav", 120),
                               Link(2, "film.avi", 200), Link(3, "mailto:guide@example.org", 330),
                               Link(4, "", 0)};
    tour.scenes[3].hotspots = {Jump("hall.jpg", 180, 5, 7)};
    return tour;
}

// The tour with its pictures and jump targets as keys: joined to folder.
TourDescription Keyed(TourDescription tour, const std::string& folder)
{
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
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The records of a world file, names as stored.
TourDescription StoredRecords(const fs::path& path)
{
    const std::string bytes = Slurp(path);
    CByteStream source = CByteStream::FromMemory(bytes.data(), bytes.size());
    CDescriptionBuilder builder;
    EXPECT_EQ(ReadWorld(&source, builder), kWorldLoaded) << path;
    return builder.tour;
}

class TourSaving : public TourTest {
protected:
    // The tour of EveryKind opened from a world in the scratch folder, its
    // first scene shown (which fills in the pan range from the picture).
    void OpenEveryKind()
    {
        Picture("hall.jpg");
        fs::create_directories(folder / "rooms");
        ASSERT_TRUE(SaveWorld((folder / "tour.vtw").string(), EveryKind()));
        ASSERT_EQ(LoadWorld((folder / "tour.vtw").string(), tour), kWorldLoaded);
        ASSERT_EQ(tour.StartAt(tour.FirstScene()->Key()), 1);
        ASSERT_TRUE(tour.CurrentScene()->IsLoaded());
        ASSERT_NE(tour.CurrentScene()->GetPanRange(), 0);
    }
};

TEST_F(TourSaving, WritesTheRecordsTheTourWasReadFromNamedForWhereItGoes)
{
    OpenEveryKind();
    fs::create_directories(folder / "rooms" / "saved");
    const std::string root = folder.Path().string() + "/";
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
    for (const fs::path& path : {folder / "hall.jpg", folder / "rooms" / ".." / "hall.jpg", folder / "link.vtw"}) {
        const TourSaveResult result = SaveTour(tour, path.string());
        EXPECT_EQ(result.status, TourSaveStatus::OverwritesPicture) << path;
        EXPECT_EQ(result.detail, (folder / "hall.jpg").string());
    }
    EXPECT_EQ(Slurp(folder / "hall.jpg"), picture);
    EXPECT_TRUE(fs::is_symlink(folder / "link.vtw"));
}

TEST_F(TourSaving, ReportsAnEmptyTourAndAFileThatCannotBeWritten)
{
    EXPECT_EQ(SaveTour(tour, (folder / "empty.vtw").string()).status, TourSaveStatus::NoScene);
    EXPECT_FALSE(fs::exists(folder / "empty.vtw"));
    OpenEveryKind();
    const TourSaveResult result = SaveTour(tour, (folder / "missing" / "t.vtw").string());
    EXPECT_EQ(result.status, TourSaveStatus::Failed);
    EXPECT_FALSE(result.detail.empty());
}

TEST(StoredPictureName, IsRelativeBelowTheWorldsFolderAndAbsoluteElsewhere)
{
    const std::string here = fs::current_path().generic_string();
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
