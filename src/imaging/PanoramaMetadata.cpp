/*
 * Collects the XMP text of a JPEG from its APP1 segments and turns the GPano properties found in
 * it into projection, crop sizes and initial view angles. Both ReadJpegXmp overloads wrap their
 * source in a CByteStream and share one segment walk; ParsePanoramaXmp then searches the resulting
 * text by property name, without building an XML tree. ReadPanoramaMetadata chains the two and
 * logs the outcome. A `why` string travels through the whole chain and keeps the first reason
 * written to it. The geometry methods work on the parsed fields alone and fall back to
 * full-panorama values when the crop is not consistent.
 */
#include "imaging/PanoramaMetadata.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <map>
#include <memory>
#include <vector>

#include "platform/ByteSource.h"
#include "platform/DebugOutput.h"
#include "platform/FileHandle.h"

namespace vorlinde {

namespace {

// The arrays' terminating zero counts in the sizeof comparisons below: in the segment, the name is
// followed by a zero byte, and the payload starts after it.
constexpr char kStandardName[] = "http://ns.adobe.com/xap/1.0/";
constexpr char kExtendedName[] = "http://ns.adobe.com/xmp/extension/";
constexpr std::size_t kGuidBytes = 32;
// Segments read before the picture data; a file with more is not a camera's.
constexpr int kMaxSegments = 4096;

// Only an empty `why` is filled, so a later, secondary complaint cannot replace the first one. A
// null pointer means the caller wants no reason.
bool Why(std::string* why, const char* text)
{
    if (why && why->empty())
        *why = text;
    return false;
}

// Gathers the packet from the APP1 segments the stream holds.
std::string GatherXmp(CByteStream& reader, std::string* why)
{
    uint8_t head[2];
    if (!reader.Read(head, 2) || head[0] != 0xFF || head[1] != 0xD8) {
        Why(why, "not a JPEG file");
        return {};
    }
    std::string standard;
    std::string extendedGuid;
    // Being a map, this puts the parts in ascending offset order even if the file stores them in
    // another order.
    std::map<uint32_t, std::string> parts;  // offset -> bytes
    uint32_t extendedLength = 0;
    std::size_t total = 0;
    std::vector<uint8_t> segment;
    for (int count = 0; count < kMaxSegments; ++count) {
        uint8_t marker[2];
        if (!reader.Read(marker, 1))
            break;
        if (marker[0] != 0xFF)
            break;  // lost sync: stop looking, keep what was found
        // A marker may be preceded by any number of 0xFF fill bytes; the first other byte is its
        // code.
        do {
            if (!reader.Read(marker + 1, 1))
                return {};
        } while (marker[1] == 0xFF);
        const uint8_t code = marker[1];
        if (code == 0xDA || code == 0xD9)
            break;  // the picture data: no metadata after it
        if (code == 0x01 || (code >= 0xD0 && code <= 0xD7))
            continue;  // markers without a length
        uint8_t lengthBytes[2];
        if (!reader.Read(lengthBytes, 2))
            break;
        // The stored length includes its own two bytes, so a value below 2 is malformed and would
        // make `length - 2` wrap around.
        const std::size_t length = LoadBe16(lengthBytes);
        if (length < 2)
            break;
        if (code != 0xE1) {
            if (!reader.Skip(length - 2))
                break;
            continue;
        }
        segment.resize(length - 2);
        if (!reader.Read(segment.data(), segment.size()))
            break;
        const std::size_t standardName = sizeof kStandardName, extendedName = sizeof kExtendedName;
        if (segment.size() >= standardName && std::memcmp(segment.data(), kStandardName, standardName) == 0) {
            if (standard.empty())
                standard.assign(reinterpret_cast<const char*>(segment.data()) + standardName, segment.size() - standardName);
        } else if (segment.size() >= extendedName + kGuidBytes + 8 &&
                   std::memcmp(segment.data(), kExtendedName, extendedName) == 0) {
            const uint8_t* p = segment.data() + extendedName;
            const std::string guid(reinterpret_cast<const char*>(p), kGuidBytes);
            const uint32_t fullLength = LoadBe32(p + kGuidBytes), offset = LoadBe32(p + kGuidBytes + 4);
            const std::size_t dataLength = segment.size() - extendedName - kGuidBytes - 8;
            // The first extended segment fixes the GUID and full length that all later ones must
            // share.
            if (extendedGuid.empty()) {
                extendedGuid = guid;
                extendedLength = fullLength;
            }
            // The offset is compared first so that `fullLength - offset` cannot wrap. With a full
            // length of 100 and an offset of 90, a part of 10 bytes fits and one of 11 is skipped.
            if (guid != extendedGuid || fullLength != extendedLength || offset > fullLength ||
                dataLength > fullLength - offset)
                continue;  // a part of another packet, or one that does not fit its own
            total += dataLength;
            if (total > kMaxXmpBytes) {
                Why(why, "XMP packet larger than the limit");
                return {};
            }
            // emplace keeps the part already stored when an offset repeats, yet the repeated bytes
            // still count towards `total`.
            parts.emplace(offset, std::string(reinterpret_cast<const char*>(p + kGuidBytes + 8), dataLength));
        }
    }
    if (standard.empty() && parts.empty()) {
        Why(why, "no XMP packet");
        return {};
    }
    std::string xmp = standard;
    for (const auto& [offset, bytes] : parts)
        xmp += bytes;
    return xmp;
}

// The value of property `name` ("GPano:ProjectionType"), as an attribute or
// an element; false when absent.
bool FindProperty(std::string_view xmp, std::string_view name, std::string* value)
{
    // A hit may be the start of a longer name or a closing tag, so each is tested by what
    // surrounds it. In "</GPano:X>" the character before the name is '/', not '<', and no '='
    // follows, so the search moves on.
    for (std::size_t at = xmp.find(name); at != std::string_view::npos; at = xmp.find(name, at + 1)) {
        std::size_t p = at + name.size();
        const bool element = at > 0 && xmp[at - 1] == '<';
        if (element) {
            if (p >= xmp.size() || xmp[p] != '>')
                continue;
            const std::size_t end = xmp.find('<', p + 1);
            if (end == std::string_view::npos)
                return false;
            *value = std::string(xmp.substr(p + 1, end - p - 1));
            return true;
        }
        while (p < xmp.size() && (xmp[p] == ' ' || xmp[p] == '\t' || xmp[p] == '\r' || xmp[p] == '\n'))
            ++p;
        if (p >= xmp.size() || xmp[p] != '=')
            continue;
        ++p;
        while (p < xmp.size() && (xmp[p] == ' ' || xmp[p] == '\t' || xmp[p] == '\r' || xmp[p] == '\n'))
            ++p;
        if (p >= xmp.size() || (xmp[p] != '"' && xmp[p] != '\''))
            continue;
        const char quote = xmp[p];
        // The value ends at the same kind of quote that opened it, so the other kind may occur
        // inside.
        const std::size_t end = xmp.find(quote, p + 1);
        if (end == std::string_view::npos)
            return false;
        *value = std::string(xmp.substr(p + 1, end - p - 1));
        return true;
    }
    return false;
}

std::string Trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

bool ParseNumber(const std::string& text, double* value)
{
    // Created once and kept for the life of the process. Parsing with it makes '.' the decimal
    // point whatever locale the program has set.
    static const locale_t c = newlocale(LC_NUMERIC_MASK, "C", locale_t(0));
    const std::string t = Trimmed(text);
    if (t.empty())
        return false;
    char* end = nullptr;
    const double v = strtod_l(t.c_str(), &end, c);
    // The whole text must be consumed, so "12px" fails; the finite test turns away "inf" and
    // "nan", which strtod accepts.
    if (end != t.c_str() + t.size() || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

} // namespace

// A true result also guarantees non-zero full sizes, which the methods below rely on when they
// divide by them.
bool PanoramaMetadata::HasCrop() const
{
    return fullWidth > 0 && fullHeight > 0 && croppedWidth > 0 && croppedHeight > 0 && croppedLeft >= 0 &&
           croppedTop >= 0 && croppedWidth <= fullWidth && croppedHeight <= fullHeight &&
           croppedTop + croppedHeight <= fullHeight;
}

// A sphere picture 2000 pixels wide out of 4000 covers 360 * 2000 / 4000 = 180 degrees. The lower
// clamp keeps a very narrow crop from giving a range near zero.
double PanoramaMetadata::PanRange() const
{
    if (projection == kSphere)
        return HasCrop() ? std::clamp(360.0 * croppedWidth / fullWidth, 1.0, 360.0) : 360.0;
    return 0;
}

// Rows map linearly to latitude, from 90 at the top of the full panorama to -90 at its bottom: a
// crop starting at row 500 of 2000 has its top edge at 90 - 45 = 45 degrees.
double PanoramaMetadata::TopTilt() const
{
    return HasCrop() && projection == kSphere ? 90.0 - 180.0 * croppedTop / fullHeight : 90.0;
}

double PanoramaMetadata::BottomTilt() const
{
    return HasCrop() && projection == kSphere ? 90.0 - 180.0 * (croppedTop + croppedHeight) / fullHeight : -90.0;
}

double PanoramaMetadata::InitialPan() const
{
    if (!hasHeading)
        return 0;
    const double left = HasCrop() ? 360.0 * croppedLeft / fullWidth : 0.0;
    // fmod keeps the sign of its first argument, hence the correction below. Heading 10 with a
    // left edge at 90 degrees gives -80, which becomes 280.
    double pan = std::fmod(heading - left, 360.0);
    if (pan < 0)
        pan += 360.0;
    return pan;
}

std::string ReadJpegXmp(const std::string& path, std::string* why)
{
    // The handle has to stay open until GatherXmp returns, because the stream reads through it.
    platform::FileHandle file = platform::OpenFile(path, "rb");
    if (!file) {
        Why(why, "cannot open the file");
        return {};
    }
    CByteStream stream = CByteStream::FromFile(file.get());
    return GatherXmp(stream, why);
}

std::string ReadJpegXmp(const uint8_t* bytes, std::size_t size, std::string* why)
{
    // Null bytes become an empty stream, which then fails the JPEG signature test.
    CByteStream stream = CByteStream::FromMemory(bytes, bytes ? size : 0);
    return GatherXmp(stream, why);
}

PanoramaMetadata ParsePanoramaXmp(std::string_view xmp, std::string* why)
{
    PanoramaMetadata m;
    std::string value;
    if (FindProperty(xmp, "GPano:ProjectionType", &value)) {
        const std::string type = Trimmed(value);
        if (type == "equirectangular")
            m.projection = PanoramaMetadata::kSphere;
        else if (type == "cylindrical")
            m.projection = PanoramaMetadata::kCylinder;
        else
            Why(why, "unknown GPano:ProjectionType");
    }
    // Sizes in pixels: positive for the whole, not negative for offsets, below a million.
    const struct {
        const char* name;
        double* target;
        bool offset;
    } sizes[] = {{"GPano:FullPanoWidthPixels", &m.fullWidth, false},
                 {"GPano:FullPanoHeightPixels", &m.fullHeight, false},
                 {"GPano:CroppedAreaImageWidthPixels", &m.croppedWidth, false},
                 {"GPano:CroppedAreaImageHeightPixels", &m.croppedHeight, false},
                 {"GPano:CroppedAreaLeftPixels", &m.croppedLeft, true},
                 {"GPano:CroppedAreaTopPixels", &m.croppedTop, true}};
    // A rejected size leaves its field at 0, the "not given" value. Offsets may be 0 themselves,
    // since a crop can start at the left or top edge.
    for (const auto& s : sizes) {
        double v = 0;
        if (!FindProperty(xmp, s.name, &value))
            continue;
        if (ParseNumber(value, &v) && v < 1e6 && (s.offset ? v >= 0 : v > 0))
            *s.target = v;
        else
            Why(why, "a GPano size is no number in range");
    }
    const struct {
        const char* name;
        double* target;
        bool* has;
        double low, high;
    } view[] = {{"GPano:InitialViewHeadingDegrees", &m.heading, &m.hasHeading, -360, 360},
                {"GPano:InitialViewPitchDegrees", &m.pitch, &m.hasPitch, -90, 90},
                {"GPano:InitialHorizontalFOVDegrees", &m.fov, &m.hasFov, 1, 360}};
    for (const auto& v : view) {
        double number = 0;
        if (!FindProperty(xmp, v.name, &value))
            continue;
        // Both bounds are inclusive. The separate flag is needed because 0 is a valid heading and
        // pitch and could not mark an absent value.
        if (ParseNumber(value, &number) && number >= v.low && number <= v.high) {
            *v.target = number;
            *v.has = true;
        } else {
            Why(why, "a GPano initial view value is no number in range");
        }
    }
    // This only records a reason; the sizes stay in the result, and HasCrop keeps the geometry
    // methods from using them.
    if (m.projection != PanoramaMetadata::kUnknown && (m.fullWidth || m.croppedWidth) && !m.HasCrop())
        Why(why, "the GPano cropped area does not fit the full panorama");
    return m;
}

PanoramaMetadata ReadPanoramaMetadata(const std::string& path)
{
    std::string why;
    const std::string xmp = ReadJpegXmp(path, &why);
    PanoramaMetadata metadata;
    if (!xmp.empty())
        metadata = ParsePanoramaXmp(xmp, &why);
    platform::IDebugOutput& debug = platform::GetDebugOutput();
    // A picture without XMP is ordinary and not logged. The text must stay identical to the one
    // GatherXmp writes, or every such picture would produce a message.
    if (!why.empty() && why != "no XMP packet" && debug.Enabled())
        debug.Write("Panorama metadata ignored: " + why + "\n");
    return metadata;
}

} // namespace vorlinde
