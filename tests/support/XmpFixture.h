#pragma once

// JPEG fixtures that carry panorama metadata: an XMP packet with GPano
// properties in an APP1 segment right after the start marker.

#include <cstdint>
#include <string>
#include <vector>

#include "support/JpegWriter.h"

namespace vorlinde::testing {

inline std::string GPanoPacket(const std::string& properties)
{
    return "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
           "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
           "<rdf:Description rdf:about=\"\" xmlns:GPano=\"http://ns.google.com/photos/1.0/panorama/\" " +
           properties + "/></rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>";
}

// An APP1 segment: its name, a zero byte, the body.
inline std::vector<uint8_t> App1Segment(const std::string& name, const std::string& body)
{
    const std::size_t length = 2 + name.size() + 1 + body.size();
    std::vector<uint8_t> s = {0xFF, 0xE1, uint8_t(length >> 8), uint8_t(length)};
    s.insert(s.end(), name.begin(), name.end());
    s.push_back(0);
    s.insert(s.end(), body.begin(), body.end());
    return s;
}

// `jpeg` with `segments` placed right after its start marker.
inline std::vector<uint8_t> WithSegments(const std::vector<uint8_t>& jpeg, const std::vector<std::vector<uint8_t>>& segments)
{
    std::vector<uint8_t> out(jpeg.begin(), jpeg.begin() + 2);
    for (const auto& s : segments)
        out.insert(out.end(), s.begin(), s.end());
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

// A full equirectangular picture (columns shaded by their angle) whose
// metadata names it a sphere starting at `heading` degrees.
inline std::vector<uint8_t> EquirectangularWithMetadata(uint32_t width, uint32_t height, double heading)
{
    JpegSpec spec;
    spec.width = width;
    spec.height = height;
    spec.quality = 80;
    const std::vector<uint8_t> jpeg = EncodeJpeg(spec, MakeSamples(width, height, 3, [width, height](uint32_t x, uint32_t y, int c) {
        return uint8_t(c == 0 ? x * 256 / width : c == 1 ? y * 256 / height : (x / 16 + y / 16) % 2 * 200);
    }));
    const std::string w = std::to_string(width), h = std::to_string(height);
    return WithSegments(jpeg, {App1Segment("http://ns.adobe.com/xap/1.0/",
                                           GPanoPacket("GPano:ProjectionType=\"equirectangular\" GPano:FullPanoWidthPixels=\"" + w +
                                                       "\" GPano:FullPanoHeightPixels=\"" + h +
                                                       "\" GPano:CroppedAreaImageWidthPixels=\"" + w +
                                                       "\" GPano:CroppedAreaImageHeightPixels=\"" + h +
                                                       "\" GPano:InitialViewHeadingDegrees=\"" + std::to_string(heading) + "\""))});
}

// A crop of an equirectangular panorama of fullWidth x fullHeight: the
// width x height pixels from column `left` and row `top`, all of them bright
// (red rising with the column) so that black in a view means off the picture.
inline std::vector<uint8_t> CroppedEquirectangularWithMetadata(uint32_t fullWidth, uint32_t fullHeight, uint32_t left,
                                                               uint32_t top, uint32_t width, uint32_t height)
{
    JpegSpec spec;
    spec.width = width;
    spec.height = height;
    spec.quality = 90;
    const std::vector<uint8_t> jpeg = EncodeJpeg(spec, MakeSamples(width, height, 3, [width](uint32_t x, uint32_t, int c) {
        return uint8_t(c == 0 ? 60 + x * 190 / width : 160);
    }));
    auto n = [](uint32_t v) { return std::to_string(v); };
    return WithSegments(jpeg, {App1Segment("http://ns.adobe.com/xap/1.0/",
                                           GPanoPacket("GPano:ProjectionType=\"equirectangular\" GPano:FullPanoWidthPixels=\"" +
                                                       n(fullWidth) + "\" GPano:FullPanoHeightPixels=\"" + n(fullHeight) +
                                                       "\" GPano:CroppedAreaImageWidthPixels=\"" + n(width) +
                                                       "\" GPano:CroppedAreaImageHeightPixels=\"" + n(height) +
                                                       "\" GPano:CroppedAreaLeftPixels=\"" + n(left) +
                                                       "\" GPano:CroppedAreaTopPixels=\"" + n(top) + "\""))});
}

} // namespace vorlinde::testing
