/*
 * Feeds small world files, built in memory by WorldFixture, to ReadWorld and LoadWorld, and
 * compares the result code and the recorded builder calls with what the bytes should give. The
 * memory tests go through ReadBytes; the LoadWorld tests put the same bytes on disk with WriteFile
 * first. RecordingWorldBuilder stands in for the tour: it logs a call as text, keeps the scenes it
 * accepted and can be told to refuse a call. Calls made before a failure stay recorded, so many
 * tests check how far the reader came as well as its answer.
 */
#include "tour/WorldReader.h"

#include "support/RecordingWorldBuilder.h"
#include "support/ScopedCurrentDirectory.h"
#include "support/TempFolder.h"
#include "support/WorldFixtures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace vorlinde {
namespace {

using test::Jump;
using test::Link;
using test::ObjectMovie;
using test::Pano;
using test::RecordingWorldBuilder;
using test::WorldFixture;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Runs the reader over the bytes of a string. With the default empty folder the picture names
// reach the builder as stored, which lets the expected calls use bare names such as 'hall.jpg'.
int ReadBytes(const std::string& bytes, RecordingWorldBuilder& builder, const std::string& folder = {})
{
    CByteStream source = CByteStream::FromMemory(bytes.data(), bytes.size());
    return ReadWorld(&source, builder, folder);
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes)
{
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file, so a LoadWorld on the next line sees all the bytes. Binary mode keeps newline bytes
    // inside the chunks from being translated on Windows.
    std::ofstream(path, std::ios::binary) << bytes;
}

// A tour with every chunk kind, as the reader should turn it into calls.
WorldFixture EveryChunkKind()
{
    WorldFixture world;
    world.Scene(Pano("hall.jpg"))
        .Hotspot(Jump("Door", "garden.jpg"))
        .Hotspot(Link("Web", 0))
        .Scene(Pano("map.jpg", 1))
        .Unknown(7000, 12)
        .Scene(ObjectMovie("vase.jpg"))
        .Hotspot(Link("Film", 2, "film.avi"))
        .Scene(Pano("ball.jpg", 3));
    return world;
}

// The last number of the scene and link calls is the resource index. It starts at 2 and is used up
// by scenes and by links of kind 1 or 2: hall 2, map 3, vase 4, film 5, ball 6. The Web link has
// kind 0 and carries -1. The unknown chunk leaves no entry, so eight chunks give seven calls.
const std::vector<std::string> kEveryChunkKindCalls = {
    "AddScene(0, 'hall.jpg', 'Caption of hall.jpg', 'hall.jpg', 360, 10, -5, 90, 'Story of hall.jpg', 2)",
    "AddJumpHotspot('hall.jpg', 'Door', 'Hint Door', 'garden.jpg', 120, 1, 9, 121, 2, 60, 3, -4, 75)",
    "AddLinkHotspot('hall.jpg', 'Web', 'Hint Web', 'http://x', 30, 4, 7, 0, -1)",
    "AddScene(1, 'map.jpg', 'Caption of map.jpg', 'map.jpg', 360, 10, -5, 90, 'Story of map.jpg', 3)",
    "AddObjectScene('vase.jpg', 'Caption of vase.jpg', 'vase.jpg', 360, 36, 3, 0.25, 'Story of vase.jpg', 4)",
    "AddLinkHotspot('vase.jpg', 'Film', 'Hint Film', 'film.avi', 30, 4, 7, 2, 5)",
    "AddScene(3, 'ball.jpg', 'Caption of ball.jpg', 'ball.jpg', 360, 10, -5, 90, 'Story of ball.jpg', 6)",
};

TEST(ReadWorld, TurnsEveryKnownChunkIntoOneCallInFileOrder)
{
    RecordingWorldBuilder builder;
    EXPECT_EQ(ReadBytes(EveryChunkKind().Bytes(), builder), kWorldLoaded);
    EXPECT_EQ(builder.calls, kEveryChunkKindCalls);
    // Three AddScene calls and one AddObjectScene call, all with different pictures, so none of
    // them updates an earlier scene.
    EXPECT_EQ(builder.scenes.size(), 4u);
}

TEST(ReadWorld, WithoutAFileAnswersNoFile)
{
    RecordingWorldBuilder builder;
    EXPECT_EQ(ReadWorld(nullptr, builder), kWorldNoFile);
    EXPECT_THAT(builder.calls, IsEmpty());
}

// ReadHeader tells a wrong magic from a wrong version, but ReadWorld answers kWorldFailed for
// both. The test therefore runs each case twice, once through the whole reader and once through
// the header check alone.
TEST(ReadWorld, BadHeadersBuildNothing)
{
    WorldFixture world;
    world.Scene(Pano("a.jpg"));
    struct Case {
        const char* what;
        std::string bytes;
        int header;  // what the header check alone says
    };
    const Case cases[] = {
        {"version 100", world.Bytes({}, 100), kWorldBadVersion},
        {"version 102", world.Bytes({}, 102), kWorldBadVersion},
        {"magic in lower case", world.Bytes({}, 101, "vwld"), kWorldBadMagic},
        {"other magic", world.Bytes({}, 101, "RIFF"), kWorldBadMagic},
        {"empty file", "", kWorldFailed},
        {"magic only", "VWLD", kWorldFailed},
        {"no chunk count", world.Bytes().substr(0, 12), kWorldFailed},
    };
    for (const Case& c : cases) {
        RecordingWorldBuilder builder;
        EXPECT_EQ(ReadBytes(c.bytes, builder), kWorldFailed) << c.what;
        EXPECT_THAT(builder.calls, IsEmpty()) << c.what;
        // A second stream over the same bytes, so that the header check starts at the first byte
        // whatever the reader consumed before.
        CByteStream source = CByteStream::FromMemory(c.bytes.data(), c.bytes.size());
        std::int32_t count = 0;
        EXPECT_EQ(CWorldReader::ReadHeader(source, count), c.header) << c.what;
    }
}

TEST(ReadWorld, SkipsUnknownChunksByTheirLength)
{
    WorldFixture world;
    // The known chunk between the unknown ones shows that the skip lands exactly on the next id; a
    // few bytes off and the link would not be recognised. Unknown(-1, 0) is the smallest chunk
    // there can be, just its id and length.
    world.Scene(Pano("a.jpg")).Unknown(7000, 12).Hotspot(Link("After", 0)).Unknown(-1, 0).Unknown(5004, 3);
    std::string bytes = world.Bytes();
    // Offsets holds where the chunks end, so entry 1 minus entry 0 is the full size of chunk 1.
    // The stored length counts the id and the length field too: 4 + 4 + 12 = 20.
    ASSERT_EQ(world.Offsets()[1] - world.Offsets()[0], 20u);  // id 7000, length 20, 12 payload bytes
    RecordingWorldBuilder builder;
    EXPECT_EQ(ReadBytes(bytes, builder), kWorldLoaded);
    ASSERT_EQ(builder.calls.size(), 2u);
    EXPECT_EQ(builder.calls[1], "AddLinkHotspot('a.jpg', 'After', 'Hint After', 'http://x', 30, 4, 7, 0, -1)");
}

TEST(ReadWorld, UnknownChunkLengthsThatLeaveTheChunkEndTheLoad)
{
    // Shorter than its own id and length it would step back (and could loop);
    // longer than the rest of the file it is cut off.
    struct Case {
        const char* what;
        std::int32_t length;
    };
    // The smallest length that still moves forward is 8, the id and the length field themselves,
    // so 7 is the nearest wrong value from below.
    const Case cases[] = {{"length 0", 0}, {"length 7", 7}, {"negative", -100}, {"past the end", 1000},
                          {"huge", INT_MAX}};
    for (const Case& c : cases) {
        WorldFixture world;
        world.Scene(Pano("a.jpg")).Unknown(7000, 12, c.length).Scene(Pano("b.jpg"));
        RecordingWorldBuilder builder;
        EXPECT_EQ(ReadBytes(world.Bytes(), builder), kWorldFailed) << c.what;
        // The one call is a.jpg, built before the bad chunk. A second call would mean that the
        // reader had gone on to b.jpg.
        EXPECT_EQ(builder.calls.size(), 1u) << c.what;
    }
}

TEST(ReadWorld, KnownChunksAreReadByTheirFieldsNotTheirLength)
{
    WorldFixture world;
    // The layout of a 5000 chunk after its id and length: three strings, four fixed-point numbers
    // and a last string.
    world.Chunk(5000, [](CWorldBytes& out) {
        out.String("n").String("c").String("p.jpg").Fixed(0).Fixed(0).Fixed(0).Fixed(0).String("s");
    });
    std::string bytes = world.Bytes();
    // The first chunk starts right after the header with its four-byte id, so this overwrites the
    // first byte of its length. A reader that used the length of known chunks to find the next one
    // would go astray here.
    bytes[WorldFixture::kHeaderSize + 4] = 3;  // a false length
    RecordingWorldBuilder builder;
    EXPECT_EQ(ReadBytes(bytes, builder), kWorldLoaded);
    EXPECT_EQ(builder.calls.size(), 1u);
}

// A scene chunk whose name field is stored as given.
std::string SceneNamed(std::int32_t count, const std::string& stored)
{
    WorldFixture world;
    world.Chunk(5000, [&](CWorldBytes& out) {
        // RawString takes the count and the bytes separately, so the count can disagree with what
        // is stored. The other fields are well formed, which leaves the name as the sole cause of
        // a failure.
        out.RawString(count, stored).String("").String("p.jpg").Fixed(0).Fixed(0).Fixed(0).Fixed(0).String("");
    });
    return world.Bytes();
}

TEST(ReadWorld, StringsEndAtTheirFirstZeroByte)
{
    struct Case {
        const char* what;
        std::int32_t count;
        std::string stored;
        const char* name;
    };
    // The explicit lengths keep the zero bytes in the strings. Without them the constructor would
    // stop at the first zero, and the inner zero case would store three bytes under a count of
    // six.
    const Case cases[] = {
        {"n = 0", 0, "", ""},
        {"terminated", 4, std::string("abc\0", 4), "abc"},
        {"inner zero", 6, std::string("abc\0de", 6), "abc"},
        {"no terminator", 3, "abc", "abc"},
        {"only a zero", 1, std::string("\0", 1), ""},
    };
    for (const Case& c : cases) {
        RecordingWorldBuilder builder;
        // Loading to the end also proves that the whole count is consumed. If the reader stopped
        // at the inner zero of "abc\0de", the caption's count would be read starting at "de" and
        // the fields after it would be out of step.
        EXPECT_EQ(ReadBytes(SceneNamed(c.count, c.stored), builder), kWorldLoaded) << c.what;
        ASSERT_EQ(builder.scenes.size(), 1u) << c.what;
        EXPECT_EQ(builder.scenes[0].name, c.name) << c.what;
    }
}

TEST(ReadWorld, StringCountsBeyondTheFileEndTheLoad)
{
    // The count is checked against the bytes left before anything is
    // allocated, so even the largest count fails at once.
    for (std::int32_t count : {-1, INT_MIN, 1000, INT_MAX}) {
        RecordingWorldBuilder builder;
        EXPECT_EQ(ReadBytes(SceneNamed(count, "abc"), builder), kWorldFailed) << count;
        // No call at all: the scene is handed to the builder only once its fields are read, so a
        // name that fails never shows up as half a scene.
        EXPECT_THAT(builder.calls, IsEmpty()) << count;
    }
}

TEST(ReadWorld, FixedFieldsAreSixteenDotSixteen)
{
    struct Case {
        std::int32_t bits;
        double degrees;
    };
    // The degrees are the signed 32-bit value divided by 65536: -32768 gives -0.5, and INT_MAX,
    // which is 32768 * 65536 - 1, gives 32768 - 1/65536. These values are exact in a double, so
    // the expected text needs no tolerance.
    const Case cases[] = {
        {180 * 65536, 180}, {-32768, -0.5}, {1, 1.0 / 65536}, {-1, -1.0 / 65536},
        {INT_MIN, -32768}, {INT_MAX, 32768 - 1.0 / 65536}, {0, 0},
    };
    for (const Case& c : cases) {
        WorldFixture world;
        world.Chunk(5000, [&](CWorldBytes& out) {
            out.String("").String("").String("p.jpg").FixedRaw(c.bits).Fixed(0).Fixed(0).Fixed(0).String("");
        });
        RecordingWorldBuilder builder;
        ASSERT_EQ(ReadBytes(world.Bytes(), builder), kWorldLoaded);
        // The varied field is the first of the four numbers and arrives as the pan range; the
        // other three stay 0. A value read from the wrong place would move within the call text.
        EXPECT_EQ(builder.calls[0], "AddScene(0, '', '', 'p.jpg', " + RecordingWorldBuilder::Num(c.degrees) +
                                        ", 0, 0, 0, '', 2)")
            << c.bits;
    }
}

TEST(ReadWorld, HotspotsBeforeAnySceneEndTheLoad)
{
    for (const HotspotDescription& spot : {Jump("J", "a.jpg"), Link("L", 0)}) {
        WorldFixture world;
        world.Hotspot(spot).Scene(Pano("a.jpg"));
        RecordingWorldBuilder builder;
        EXPECT_EQ(ReadBytes(world.Bytes(), builder), kWorldFailed) << spot.name;
        // The reader names the empty key; the tour has no such scene.
        ASSERT_EQ(builder.calls.size(), 1u) << spot.name;
        // The substring starts after "AddJump" or "AddLink", so one check fits both kinds. The
        // refused call is still logged, which is why there is a call to look at although the load
        // failed.
        EXPECT_THAT(builder.calls[0], ::testing::HasSubstr("Hotspot('', '" + spot.name + "'"));
        EXPECT_THAT(builder.scenes, IsEmpty());
    }
}

TEST(ReadWorld, NumbersScenesAndMediaLinksAsResources)
{
    WorldFixture world;
    world.Scene(Pano("a.jpg"))
        .Hotspot(Link("Sound", 1))
        .Hotspot(Link("Web", 0))
        .Hotspot(Jump("Door", "b.jpg"))
        .Scene(Pano("b.jpg", 1))
        .Hotspot(Link("Video", 2))
        .Hotspot(Link("Mail", 3))
        .Hotspot(Link("Label", 4))
        .Scene(ObjectMovie("c.jpg"));
    RecordingWorldBuilder builder;
    ASSERT_EQ(ReadBytes(world.Bytes(), builder), kWorldLoaded);
    auto lastNumber = [](const std::string& call) {
        // Cuts out what stands between the last ", " and the closing bracket. For a call ending in
        // ", 5)" the size is comma + 4, so one character is taken, the 5.
        std::size_t comma = call.rfind(", ");
        return call.substr(comma + 2, call.size() - comma - 3);
    };
    std::vector<std::string> indices;
    // Jump calls are left out because their last number is a view angle, not a resource index.
    for (const std::string& call : builder.calls)
        if (call.rfind("AddJump", 0) != 0)
            indices.push_back(lastNumber(call));
    // In file order: a.jpg 2, Sound 3, Web -1, b.jpg 4, Video 5, Mail -1, Label -1, c.jpg 6. Links
    // of kind 0, 3 and 4 get -1 and do not advance the counter.
    EXPECT_THAT(indices, ElementsAre("2", "3", "-1", "4", "5", "-1", "-1", "6"));
}

TEST(ReadWorld, ARepeatedPictureUpdatesTheEarlierSceneAndStillCounts)
{
    // Same picture, other name; caption and story are derived from the name, so all three texts
    // must change in the updated scene.
    SceneDescription again = Pano("a.jpg", 0, "Again");
    again.initialPan = 45;
    WorldFixture world;
    world.Scene(Pano("a.jpg")).Scene(Pano("b.jpg")).Scene(again).Hotspot(Link("L", 0)).Scene(Pano("c.jpg"));
    RecordingWorldBuilder builder;
    ASSERT_EQ(ReadBytes(world.Bytes(), builder), kWorldLoaded);
    ASSERT_EQ(builder.scenes.size(), 3u);
    const RecordingWorldBuilder::Scene& a = builder.scenes[0];
    EXPECT_EQ(a.name, "Again");
    EXPECT_EQ(a.caption, "Caption of Again");
    EXPECT_EQ(a.storyText, "Story of Again");
    EXPECT_EQ(a.pan, 45);
    // The repeat was sent with index 4, as checked below, but the scene keeps the 2 it was created
    // with. The counter moves on all the same, so c.jpg gets 5 rather than 4.
    EXPECT_EQ(a.archiveIndex, 2);
    EXPECT_EQ(a.hotspots, 1);  // the repeated picture is the current scene again
    EXPECT_THAT(builder.calls[2], ::testing::EndsWith(", 4)"));
    EXPECT_EQ(builder.scenes[2].archiveIndex, 5);
}

TEST(ReadWorld, TheChunkCountDecidesHowFarToRead)
{
    WorldFixture world;
    world.Scene(Pano("a.jpg")).Hotspot(Link("L", 0)).Scene(Pano("b.jpg"));
    struct Case {
        std::int32_t count;
        int result;
        std::size_t calls;
    };
    const Case cases[] = {
        {3, kWorldLoaded, 3},  // exact: the end is never run into
        {2, kWorldLoaded, 2},  // smaller: the rest is not read
        {0, kWorldLoaded, 0},
        {-5, kWorldLoaded, 0},
        {4, kWorldFailed, 3},  // larger: the next chunk id is missing
        {INT_MAX, kWorldFailed, 3},
    };
    for (const Case& c : cases) {
        RecordingWorldBuilder builder;
        // The bytes hold the same three chunks in all cases; only the count written in the header
        // differs. A count of zero or less reads no chunk and still counts as loaded.
        EXPECT_EQ(ReadBytes(world.Bytes(c.count), builder), c.result) << c.count;
        EXPECT_EQ(builder.calls.size(), c.calls) << c.count;
    }
}

TEST(ReadWorld, ARefusedCallEndsTheLoad)
{
    for (std::size_t refused = 0; refused < kEveryChunkKindCalls.size(); ++refused) {
        RecordingWorldBuilder builder;
        builder.refuse = {refused};
        EXPECT_EQ(ReadBytes(EveryChunkKind().Bytes(), builder), kWorldFailed) << refused;
        // The refused call is itself recorded, so refusing call 0 leaves one entry and refusing
        // call 3 leaves four. One more would mean that the reader ignored the refusal.
        EXPECT_EQ(builder.calls.size(), refused + 1) << refused;
    }
}

TEST(ReadWorld, ACutFileBuildsTheChunksBeforeTheCut)
{
    WorldFixture world = EveryChunkKind();
    std::string bytes = world.Bytes();
    std::vector<std::size_t> ends = world.Offsets();
    // Chunk index of each call in kEveryChunkKindCalls (the unknown chunk is 4).
    const std::size_t chunkOfCall[] = {0, 1, 2, 3, 5, 6, 7};
    // The full length is left out because that file loads; every shorter one must fail, even when
    // the cut falls exactly between two chunks, since the header still promises eight.
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        RecordingWorldBuilder builder;
        ASSERT_EQ(ReadBytes(bytes.substr(0, length), builder), kWorldFailed) << length;
        // Counts the calls whose chunk ends at or before the cut. A cut inside the unknown chunk 4
        // expects four calls, as does a cut right behind it, because the next call needs chunk 5
        // to be complete.
        std::size_t complete = 0;
        while (complete < std::size(chunkOfCall) && ends[chunkOfCall[complete]] <= length)
            ++complete;
        std::vector<std::string> expected(kEveryChunkKindCalls.begin(), kEveryChunkKindCalls.begin() + complete);
        ASSERT_EQ(builder.calls, expected) << length;
    }
}

TEST(LoadWorld, ReadsFilesCutAtEveryLengthLikeMemory)
{
    test::TempFolder folder;
    ASSERT_TRUE(folder.Ok());
    std::string bytes = EveryChunkKind().Bytes();
    std::filesystem::path path = folder / "cut.vtw";
    // Runs up to and including the full length, so the successful load is compared as well. The
    // memory read serves as the reference here, not a fixed list.
    for (std::size_t length = 0; length <= bytes.size(); ++length) {
        WriteFile(path, bytes.substr(0, length));
        RecordingWorldBuilder fromFile;
        RecordingWorldBuilder fromMemory;
        // The folder is passed so that both readers resolve the picture names alike; with an empty
        // one the calls would differ in their paths.
        int expected = ReadBytes(bytes.substr(0, length), fromMemory, folder.Path().string());
        ASSERT_EQ(LoadWorld(path.string(), fromFile), expected) << length;
        ASSERT_EQ(fromFile.calls, fromMemory.calls) << length;
    }
}

TEST(LoadWorld, AnswersZeroForAFileThatCannotBeOpened)
{
    test::TempFolder folder;
    RecordingWorldBuilder builder;
    // A file that cannot be opened answers kWorldFailed. kWorldNoFile is what ReadWorld says to a
    // null source and does not come out here.
    EXPECT_EQ(LoadWorld((folder / "missing.vtw").string(), builder), kWorldFailed);
    EXPECT_EQ(LoadWorld(folder.Path().string(), builder), kWorldFailed);  // a folder
    EXPECT_THAT(builder.calls, IsEmpty());
}

TEST(LoadWorld, ResolvesPictureNamesAgainstTheFilesFolder)
{
    test::TempFolder folder;
    ASSERT_TRUE(folder.Ok());
    std::filesystem::create_directory(folder / "tour");
    WorldFixture world;
    // The names cover a relative path with backslashes, a path from the root and one with a drive
    // letter. The first is joined to the file's folder, the other two keep their place, and all of
    // them come out with forward slashes.
    world.Scene(Pano("pics\\hall.jpg"))
        .Hotspot(Jump("Door", "pics\\garden.jpg"))
        .Hotspot(Link("Bell", 1, "sounds\\bell.wav"))
        .Scene(Pano("/abs/map.jpg"))
        .Scene(Pano("C:\\tours\\ball.jpg"));
    WriteFile(folder / "tour" / "t.vtw", world.Bytes());
    const std::string base = (folder / "tour").string();

    RecordingWorldBuilder resolved;
    ASSERT_EQ(LoadWorld(base + "/t.vtw", resolved), kWorldLoaded);
    ASSERT_EQ(resolved.scenes.size(), 3u);
    EXPECT_EQ(resolved.scenes[0].key, base + "/pics/hall.jpg");
    EXPECT_THAT(resolved.calls[1], ::testing::HasSubstr("'" + base + "/pics/garden.jpg'"));
    EXPECT_THAT(resolved.calls[2], ::testing::HasSubstr("'sounds\\bell.wav'"));  // links as written
    EXPECT_EQ(resolved.scenes[1].key, "/abs/map.jpg");
    EXPECT_EQ(resolved.scenes[2].key, "C:/tours/ball.jpg");

    // A relative path to the file works from its folder's parent as well.
    test::ScopedCurrentDirectory restore(folder.Path());
    // The current directory is now the parent of "tour". Since restore is declared after folder it
    // is destroyed first, so the process has left the temporary folder by the time that object
    // goes.
    RecordingWorldBuilder relative;
    ASSERT_EQ(LoadWorld("tour/t.vtw", relative), kWorldLoaded);
    // Equal calls mean that the relative path leads to the same full picture keys as the absolute
    // one.
    EXPECT_EQ(relative.calls, resolved.calls);

    // Without a folder the names go on exactly as stored.
    RecordingWorldBuilder stored;
    ASSERT_EQ(ReadBytes(world.Bytes(), stored), kWorldLoaded);
    EXPECT_EQ(stored.scenes[0].key, "pics\\hall.jpg");
}

TEST(LoadWorld, ReadsLongFieldsAndSkipsLongChunksAcrossTheFileBuffer)
{
    test::TempFolder folder;
    ASSERT_TRUE(folder.Ok());
    SceneDescription scene = Pano("a.jpg");
    scene.storyText = std::string(300000, 's');
    WorldFixture world;
    // The link behind the 200000-byte chunk and the scene behind the 70000-byte one are reached
    // only if long skips land exactly, just as after the 300000-character story.
    world.Scene(scene).Unknown(9000, 200000).Hotspot(Link("After", 0)).Unknown(9001, 70000).Scene(Pano("b.jpg"));
    WriteFile(folder / "big.vtw", world.Bytes());
    RecordingWorldBuilder builder;
    ASSERT_EQ(LoadWorld((folder / "big.vtw").string(), builder), kWorldLoaded);
    ASSERT_EQ(builder.scenes.size(), 2u);
    EXPECT_EQ(builder.scenes[0].storyText, scene.storyText);
    // The link still belongs to a.jpg, so the skipped chunk did not disturb the current scene.
    EXPECT_EQ(builder.scenes[0].hotspots, 1);
}

} // namespace
} // namespace vorlinde
