// The camera metadata reader over XMP packets shaped like the ones phones and
// 360-degree cameras write, placed into real JPEG files.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "imaging/PanoramaMetadata.h"
#include "support/JpegWriter.h"
#include "support/TempFolder.h"
#include "support/XmpFixture.h"

namespace vorlinde {
namespace {

using Bytes = std::vector<uint8_t>;

std::string Packet(const std::string& properties) { return test::GPanoPacket(properties); }

Bytes Segment(const std::string& name, const std::string& body) { return test::App1Segment(name, body); }

// High byte first, the order in which an extended packet stores its length and offset. Be32(300)
// gives 00 00 01 2C.
Bytes Be32(uint32_t v) { return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}; }

// An extended packet's part: GUID, full length, offset, bytes.
Bytes ExtendedPart(const std::string& guid, const std::string& whole, std::size_t offset, std::size_t length)
{
    // The GUID has to be 32 characters long, because the two 4-byte numbers follow it at a fixed
    // distance with no separator.
    std::string body = guid;
    const Bytes full = Be32(uint32_t(whole.size())), at = Be32(uint32_t(offset));
    body.append(full.begin(), full.end());
    body.append(at.begin(), at.end());
    // substr shortens the last part to what is left, so a caller may pass a length that reaches
    // past the end of `whole`. An offset past the end throws instead.
    body += whole.substr(offset, length);
    return Segment("http://ns.adobe.com/xmp/extension/", body);
}

// A small real JPEG with `segments` placed right after its start marker.
Bytes JpegWith(const std::vector<Bytes>& segments)
{
    test::JpegSpec spec;
    spec.width = 16;
    spec.height = 8;
    return test::WithSegments(
        test::EncodeJpeg(spec, test::MakeSamples(16, 8, 3, [](uint32_t x, uint32_t, int) { return uint8_t(x * 9); })),
        segments);
}

PanoramaMetadata Read(const Bytes& file, std::string* why = nullptr)
{
    std::string reason;
    const std::string xmp = ReadJpegXmp(file.data(), file.size(), &reason);
    // The caller's string takes the reason from the JPEG stage and then goes on to the parser. A
    // test that expects a reason from the first stage therefore also requires the parser to leave
    // it in place.
    if (why)
        *why = reason;
    return ParsePanoramaXmp(xmp, why);
}

const std::string kStandard = "http://ns.adobe.com/xap/1.0/";

TEST(PanoramaMetadata, FullSphereWithItsStartView)
{
    // The cropped area equals the full panorama and starts at 0, so nothing is cut off: 8000 /
    // 8000 of a turn across, and +90 down to -90 in tilt. With the left edge at 0 the start pan is
    // the heading itself.
    const PanoramaMetadata m = Read(JpegWith({Segment(kStandard, Packet(
        "GPano:ProjectionType=\"equirectangular\" GPano:FullPanoWidthPixels=\"8000\" GPano:FullPanoHeightPixels=\"4000\" "
        "GPano:CroppedAreaImageWidthPixels=\"8000\" GPano:CroppedAreaImageHeightPixels=\"4000\" "
        "GPano:CroppedAreaLeftPixels=\"0\" GPano:CroppedAreaTopPixels=\"0\" GPano:InitialViewHeadingDegrees=\"250\" "
        "GPano:InitialViewPitchDegrees=\"-10.5\" GPano:InitialHorizontalFOVDegrees=\"75\""))}));
    EXPECT_EQ(m.projection, PanoramaMetadata::kSphere);
    EXPECT_EQ(m.PanRange(), 360);
    EXPECT_EQ(m.TopTilt(), 90);
    EXPECT_EQ(m.BottomTilt(), -90);
    EXPECT_EQ(m.InitialPan(), 250);
    EXPECT_EQ(m.pitch, -10.5);
    EXPECT_EQ(m.fov, 75);
}

TEST(PanoramaMetadata, CroppedSphereCoversPartOfTheTurnAndOfTheTilt)
{
    // Element form, as some writers use it.
    const PanoramaMetadata m = Read(JpegWith({Segment(kStandard, Packet(
        "><GPano:ProjectionType>equirectangular</GPano:ProjectionType>"
        "<GPano:FullPanoWidthPixels>8000</GPano:FullPanoWidthPixels><GPano:FullPanoHeightPixels>4000</GPano:FullPanoHeightPixels>"
        "<GPano:CroppedAreaImageWidthPixels>4000</GPano:CroppedAreaImageWidthPixels>"
        "<GPano:CroppedAreaImageHeightPixels>1000</GPano:CroppedAreaImageHeightPixels>"
        "<GPano:CroppedAreaLeftPixels>2000</GPano:CroppedAreaLeftPixels><GPano:CroppedAreaTopPixels>1500</GPano:CroppedAreaTopPixels>"
        "<GPano:InitialViewHeadingDegrees>180</GPano:InitialViewHeadingDegrees></rdf:Description"))}));
    EXPECT_EQ(m.projection, PanoramaMetadata::kSphere);
    // 4000 of 8000 columns make half a turn. The left edge at 2000 lies at 2000 / 8000 * 360 = 90
    // degrees, and the start pan counts from there: 180 - 90 = 90.
    EXPECT_EQ(m.PanRange(), 180);
    // Rows count down from +90 degrees. The first, 1500, gives 22.5, and the end at 1500 + 1000 =
    // 2500 gives -22.5.
    EXPECT_EQ(m.TopTilt(), 90 - 180.0 * 1500 / 4000);
    EXPECT_EQ(m.BottomTilt(), 90 - 180.0 * 2500 / 4000);
    EXPECT_EQ(m.InitialPan(), 90) << "heading 180 is a quarter turn into a picture starting at 90";
}

TEST(PanoramaMetadata, TableOfPacketsThatSayLessOrNothing)
{
    // A pan range of 0 means the packet does not tell: a cylinder without sizes stays at 0, while
    // a sphere falls back to a full 360. A bad value costs only itself, not the projection. A crop
    // of 200 in 100 columns would cover 720 degrees and is dropped for 360, and a heading of 720
    // is rejected, not wrapped to 0. A heading is kept even where the projection is unknown.
    const struct {
        const char* what;
        std::string properties;
        int projection;
        double panRange;
        bool hasHeading;
    } cases[] = {
        {"cylinder", "GPano:ProjectionType=\"cylindrical\"", PanoramaMetadata::kCylinder, 0, false},
        {"sphere without sizes", "GPano:ProjectionType='equirectangular'", PanoramaMetadata::kSphere, 360, false},
        {"no projection", "GPano:FullPanoWidthPixels=\"8000\" GPano:InitialViewHeadingDegrees=\"10\"", PanoramaMetadata::kUnknown, 0, true},
        {"unknown projection", "GPano:ProjectionType=\"cubemap\"", PanoramaMetadata::kUnknown, 0, false},
        {"crop larger than the whole", "GPano:ProjectionType=\"equirectangular\" GPano:FullPanoWidthPixels=\"100\" "
         "GPano:FullPanoHeightPixels=\"50\" GPano:CroppedAreaImageWidthPixels=\"200\" GPano:CroppedAreaImageHeightPixels=\"50\"",
         PanoramaMetadata::kSphere, 360, false},
        {"numbers that are none", "GPano:ProjectionType=\"equirectangular\" GPano:InitialViewHeadingDegrees=\"east\" "
         "GPano:FullPanoWidthPixels=\"1e400\" GPano:CroppedAreaLeftPixels=\"-5\"", PanoramaMetadata::kSphere, 360, false},
        {"heading out of range", "GPano:ProjectionType=\"equirectangular\" GPano:InitialViewHeadingDegrees=\"720\"",
         PanoramaMetadata::kSphere, 360, false},
        {"broken XML", "GPano:ProjectionType=\"equirectangular GPano:FullPanoWidthPixels=", PanoramaMetadata::kUnknown, 0, false},
        {"other namespace", "Foo:ProjectionType=\"equirectangular\"", PanoramaMetadata::kUnknown, 0, false},
    };
    for (const auto& c : cases) {
        // Names the row in a failure message, since the rows share the expectations below.
        SCOPED_TRACE(c.what);
        const PanoramaMetadata m = Read(JpegWith({Segment(kStandard, Packet(c.properties))}));
        EXPECT_EQ(m.projection, c.projection);
        EXPECT_EQ(m.PanRange(), c.panRange);
        EXPECT_EQ(m.hasHeading, c.hasHeading);
    }
}

TEST(PanoramaMetadata, AnExtendedPacketSplitAcrossSegmentsIsJoinedInOffsetOrder)
{
    const std::string guid = "0123456789ABCDEF0123456789ABCDEF";
    // Only the joined packet carries the projection and the heading; the standard one holds just
    // the note naming the GUID. Neither half is complete XML, so both must be found and put in the
    // right order.
    const std::string whole = Packet("GPano:ProjectionType=\"equirectangular\" GPano:InitialViewHeadingDegrees=\"42\"");
    // Division rounds down and the second part takes size - half, so an odd length loses no byte.
    const std::size_t half = whole.size() / 2;
    // Parts out of order, with a stray part of another packet between them.
    const PanoramaMetadata m = Read(JpegWith({Segment(kStandard, Packet("xmpNote:HasExtendedXMP=\"" + guid + "\"")),
                                              ExtendedPart(guid, whole, half, whole.size() - half),
                                              ExtendedPart("FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF", "junk", 0, 4),
                                              ExtendedPart(guid, whole, 0, half)}));
    EXPECT_EQ(m.projection, PanoramaMetadata::kSphere);
    EXPECT_EQ(m.heading, 42);
}

TEST(PanoramaMetadata, AHugePacketIsIgnoredAndBrokenFilesSayWhy)
{
    const std::string guid = "0123456789ABCDEF0123456789ABCDEF";
    // The content is never meant to be parsed; only its size matters, 100000 bytes over the limit.
    const std::string whole(kMaxXmpBytes + 100000, 'x');
    std::vector<Bytes> parts;
    // A JPEG segment's 16-bit length allows 65535 bytes including itself. 65000 leaves 535 for
    // that field, the namespace name and the 40 bytes of GUID, length and offset.
    for (std::size_t at = 0; at < whole.size(); at += 65000)
        parts.push_back(ExtendedPart(guid, whole, at, 65000));
    std::string why;
    // No standard packet names this GUID, yet the size is still what gets reported.
    EXPECT_EQ(Read(JpegWith(parts), &why).projection, PanoramaMetadata::kUnknown);
    EXPECT_EQ(why, "XMP packet larger than the limit");

    EXPECT_EQ(Read(Bytes{'n', 'o'}, &why).projection, PanoramaMetadata::kUnknown);
    EXPECT_EQ(why, "not a JPEG file");
    // Cleared so that the previous reason cannot satisfy the next check.
    why.clear();
    const Bytes plain = JpegWith({});
    EXPECT_TRUE(ReadJpegXmp(plain.data(), plain.size(), &why).empty());
    EXPECT_EQ(why, "no XMP packet");
    // An APP1 segment with no bytes at all before a packet.
    why.clear();
    // A segment's length counts its own two bytes, so 00 02 means an empty body. The reader has to
    // step over it without looking for a name there, and still find the packet behind it.
    const Bytes empty = JpegWith({Bytes{0xFF, 0xE1, 0x00, 0x02}, Segment(kStandard, Packet("GPano:ProjectionType=\"equirectangular\""))});
    EXPECT_EQ(Read(empty, &why).projection, PanoramaMetadata::kSphere);
    // Cut anywhere, the reader only ever answers.
    const Bytes good = JpegWith({Segment(kStandard, Packet("GPano:ProjectionType=\"equirectangular\""))});
    // Nothing is expected of the results: the calls only have to return for each length, starting
    // with 0. The second bound keeps the length inside a file shorter than 400 bytes.
    for (std::size_t length = 0; length < 400 && length < good.size(); ++length)
        ReadJpegXmp(good.data(), length);
}

TEST(PanoramaMetadata, ReadFromAFile)
{
    test::TempFolder folder;
    const std::string path = folder.Write("pano.jpg", JpegWith({Segment(kStandard, Packet("GPano:ProjectionType=\"equirectangular\""))}));
    EXPECT_EQ(ReadPanoramaMetadata(path).projection, PanoramaMetadata::kSphere);
    // A file that cannot be opened gives the same unknown projection as one without metadata.
    EXPECT_EQ(ReadPanoramaMetadata((folder / "missing.jpg").string()).projection, PanoramaMetadata::kUnknown);

    // A file is read in pieces: an extended packet whose parts straddle them,
    // behind a segment that is skipped past a whole piece, reads as from memory,
    // and so does the same file cut short inside a part.
    const std::string guid = "0123456789ABCDEF0123456789ABCDEF";
    // The spaces between attributes mean nothing in XML, but they stretch the packet over at least
    // four parts of 60000 bytes.
    const std::string whole = Packet("GPano:ProjectionType=\"cylindrical\"" + std::string(200000, ' '));
    // An APP2 segment of the greatest length: 65535 counted bytes plus the two of the marker,
    // 65537 in all.
    Bytes skipped = {0xFF, 0xE2, 0xFF, 0xFF};
    skipped.resize(0xFFFF + 2, 0x5A);
    std::vector<Bytes> segments = {skipped, Segment(kStandard, Packet("xmpNote:HasExtendedXMP=\"" + guid + "\""))};
    for (std::size_t at = 0; at < whole.size(); at += 60000)
        segments.push_back(ExtendedPart(guid, whole, at, std::min<std::size_t>(60000, whole.size() - at)));
    const Bytes longFile = JpegWith(segments);
    const std::string longPath = folder.Write("long.jpg", longFile);
    EXPECT_EQ(ReadPanoramaMetadata(longPath).projection, PanoramaMetadata::kCylinder);
    // The standard packet's segment starts at 2 + 65537 = 65539, after the start marker and the
    // skipped segment. A cut 10 bytes later falls inside the namespace name, so no packet is
    // found. At 140000 the standard packet is whole, and text is returned although extended parts
    // are missing.
    const std::size_t standardAt = 2 + skipped.size();
    const struct {
        std::size_t length;
        bool found;
    } cuts[] = {{longFile.size(), true}, {standardAt + 10, false}, {140000, true}};
    for (const auto& cut : cuts) {
        SCOPED_TRACE(cut.length);
        const Bytes bytes(longFile.begin(), longFile.begin() + std::ptrdiff_t(cut.length));
        // Separate strings, because both readers must agree on the reason for a failure as well as
        // on the text.
        std::string fromFile, fromMemory;
        const std::string xmp = ReadJpegXmp(folder.Write("cut.jpg", bytes), &fromFile);
        EXPECT_EQ(xmp, ReadJpegXmp(bytes.data(), bytes.size(), &fromMemory));
        EXPECT_EQ(fromFile, fromMemory);
        EXPECT_EQ(!xmp.empty(), cut.found);
    }
}

} // namespace
} // namespace vorlinde
