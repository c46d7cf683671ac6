/*
 * Turns a tour, its exported pictures and the preferences into one JSON text. TourJson writes the
 * frame and calls WriteScene for each scene, which calls WriteHotspot for each hotspot; all append
 * to the same CJsonWriter. The writer does not check nesting, so each Open needs its Close and
 * each Key a value after it. Pictures belong to scenes by index and jumps name their target by
 * scene index, so the scenes must keep their order between the picture export and TourJson.
 */
#include "tour/WebTourData.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include "imaging/MemoryImage.h"
#include "imaging/ScenePicture.h"

namespace vorlinde {

namespace {

// Length of the UTF-8 sequence at text[i], or 0 when it is not one.
size_t Utf8Length(std::string_view text, size_t i)
{
    const unsigned char c = static_cast<unsigned char>(text[i]);
    size_t n;
    uint32_t code;
    if (c < 0x80)
        return 1;
    // The lead byte gives the length and the first bits, and each following byte adds six more.
    // For E2 82 AC, code goes from 0x2 to 0x82 to 0x20AC, and the result is 3.
    if (c >= 0xC2 && c <= 0xDF) { n = 2; code = c & 0x1F; }
    else if (c >= 0xE0 && c <= 0xEF) { n = 3; code = c & 0x0F; }
    else if (c >= 0xF0 && c <= 0xF4) { n = 4; code = c & 0x07; }
    else return 0;
    // Refuses a sequence cut off by the end of the text before its missing bytes would be read.
    if (i + n > text.size())
        return 0;
    for (size_t k = 1; k < n; ++k) {
        const unsigned char t = static_cast<unsigned char>(text[i + k]);
        if ((t & 0xC0) != 0x80)
            return 0;
        code = code << 6 | (t & 0x3F);
    }
    // Overlong forms, surrogates and values beyond Unicode are no characters.
    if ((n == 3 && code < 0x800) || (n == 4 && (code < 0x10000 || code > 0x10FFFF)) ||
        (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return n;
}

void AppendEscape(unsigned code, std::string& out)
{
    // Holds the backslash, the u, four digits and the final zero, 7 characters in all, so code
    // must not exceed 0xFFFF.
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "\\u%04x", code);
    out += buffer;
}

// Places the commas itself: each value leaves pendingComma set, and the next item writes the comma
// first. Key and Open clear it, so Key("a"), Number(1), Key("b"), Number(2) gives "a":1,"b":2.
// Close sets it again because the finished object or array is itself an item.
class CJsonWriter {
public:
    std::string text;

    // The name is written unescaped, so it has to be a plain literal without quotes or
    // backslashes.
    void Key(const char* name)
    {
        Comma();
        text += '"';
        text += name;
        text += "\":";
        pendingComma = false;
    }
    void String(std::string_view s)
    {
        Comma();
        text += '"';
        AppendJsonString(s, text);
        text += '"';
    }
    void Number(double v)
    {
        Comma();
        // JSON has no form for infinity or NaN.
        if (!std::isfinite(v))
            v = 0;
        char buffer[32];
        // Ten significant digits hold every 32-bit int exactly, which matters because the integer
        // fields arrive here as doubles.
        std::snprintf(buffer, sizeof buffer, "%.10g", v);
        text += buffer;
    }
    void Field(const char* name, std::string_view value)
    {
        Key(name);
        String(value);
    }
    void Field(const char* name, double value)
    {
        Key(name);
        Number(value);
    }
    void Open(char c)
    {
        Comma();
        text += c;
        pendingComma = false;
    }
    void Close(char c)
    {
        text += c;
        pendingComma = true;
    }
    void Triple(double a, double b, double c)
    {
        Open('[');
        Number(a);
        Number(b);
        Number(c);
        Close(']');
    }

private:
    void Comma()
    {
        if (pendingComma)
            text += ',';
        pendingComma = true;
    }
    bool pendingComma = false;
};

// The first match wins, and -1 means no scene has the picture. MergeRecords gives each jump target
// a scene, so a merged tour has an index for all jumps.
int SceneIndex(const TourDescription& tour, const std::string& key)
{
    for (size_t i = 0; i < tour.scenes.size(); ++i)
        if (tour.scenes[i].picture == key)
            return int(i);
    return -1;
}

void WriteHotspot(CJsonWriter& json, const TourDescription& tour, const HotspotDescription& spot)
{
    json.Open('{');
    const bool jump = spot.kind == HotspotDescription::Kind::Jump;
    json.Field("kind", jump ? "jump" : "link");
    json.Field("name", spot.name);
    json.Field("hint", spot.hint);
    json.Field("pan", spot.pan);
    json.Field("tilt", spot.tilt);
    if (jump) {
        // target is a number for a jump and a string for a link, so whoever reads the JSON has to
        // look at kind first.
        json.Field("target", SceneIndex(tour, spot.target));
        json.Key("approach");
        json.Triple(spot.approachPan, spot.approachTilt, spot.approachFov);
        json.Key("destination");
        json.Triple(spot.destinationPan, spot.destinationTilt, spot.destinationFov);
    } else {
        json.Field("target", spot.target);
        json.Field("linkType", spot.linkType);
    }
    json.Close('}');
}

void WriteScene(CJsonWriter& json, const TourDescription& tour, const SceneDescription& scene,
                const WebPicture& picture)
{
    json.Open('{');
    json.Field("name", scene.name);
    json.Field("caption", scene.caption);
    json.Field("story", scene.storyText);
    json.Field("projection", scene.projection);
    json.Field("panRange", EffectivePanRange(scene.projection, scene.panRange, picture.width, picture.height));
    json.Key("initialView");
    json.Triple(scene.initialPan, scene.initialTilt, scene.initialFov);
    json.Field("frames", scene.frameCount);
    json.Field("startFrame", scene.startFrame);
    json.Field("width", picture.width);
    json.Field("height", picture.height);
    json.Key("tiles");
    json.Open('[');
    for (const WebPictureTile& tile : picture.tiles) {
        json.Open('{');
        json.Field("x", tile.x);
        json.Field("y", tile.y);
        json.Field("width", tile.width);
        json.Field("height", tile.height);
        json.Field("id", tile.id);
        json.Field("file", tile.file);
        json.Close('}');
    }
    json.Close(']');
    json.Key("hotspots");
    json.Open('[');
    for (const HotspotDescription& spot : scene.hotspots)
        WriteHotspot(json, tour, spot);
    json.Close(']');
    json.Close('}');
}

} // namespace

double EffectivePanRange(int projection, double panRange, int width, int height)
{
    // A pan range of 0 means that none was given; an object movie's value is passed on even then.
    if (panRange != 0 || projection == 2)
        return panRange;
    if (projection == 3)
        return 360;
    if (width <= 0 || height <= 0)
        return panRange;
    // 5000 by 1000 counts as a full circle, while 4999 by 1000 goes on to DerivePanRange.
    if (projection == 0 && width >= 5 * height)
        return 360;
    // DerivePanRange reads the column-major shape: rows along the pan.
    CMemoryImage shape;
    shape.width = uint32_t(height);
    shape.height = uint32_t(width);
    double range = 0;
    DerivePanRange(shape, range);
    return range;
}

void AppendJsonString(std::string_view text, std::string& out)
{
    for (size_t i = 0; i < text.size();) {
        const size_t n = Utf8Length(text, i);
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (n == 0) {
            // A byte outside valid UTF-8 is written as the character with the same number, as in
            // Latin-1: a lone E9 becomes the escape for U+00E9. Moving on by a single byte lets a
            // valid sequence right after it still be recognised.
            AppendEscape(c, out);
            ++i;
            continue;
        }
        if (n == 1) {
            switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            // JSON allows these three as they are. Escaped, a closing script tag inside a text
            // cannot end a script element that holds the JSON.
            case '<': case '>': case '&': AppendEscape(c, out); break;
            default:
                if (c < 0x20 || c == 0x7F)
                    AppendEscape(c, out);
                else
                    out += char(c);
            }
        } else if (n == 3 && c == 0xE2 && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
                   (static_cast<unsigned char>(text[i + 2]) == 0xA8 ||
                    static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
            // Line and paragraph separators end lines in older scripts.
            AppendEscape(static_cast<unsigned char>(text[i + 2]) == 0xA8 ? 0x2028 : 0x2029, out);
        } else {
            out.append(text.substr(i, n));
        }
        i += n;
    }
}

std::string TourJson(const TourDescription& tour, int start, const std::vector<WebPicture>& pictures,
                     const CPreferences& preferences, const std::string& title)
{
    CJsonWriter json;
    json.Open('{');
    json.Field("version", 1);
    json.Field("title", title);
    json.Field("start", start);
    json.Key("preferences");
    // The page's names for the preferences its navigation reads.
    const std::pair<const char*, double> settings[] = {
        {"smoothing", preferences.AAState},      {"coasting", preferences.CoolPhysics},
        {"autoSpin", preferences.AutoSpinFlag},  {"defaultFov", preferences.DefaultFov},
        {"panFactor", preferences.SpinSpeed},    {"zoomFactor", preferences.ZoomSpeed},
        {"autoSpinSpeed", preferences.AutoSpinSpeed}, {"showHotspots", preferences.ShowHotspots ? 1.0 : 0.0},
    };
    json.Open('{');
    for (const auto& [name, value] : settings)
        json.Field(name, value);
    json.Close('}');
    json.Key("scenes");
    json.Open('[');
    // Used for scenes beyond the end of pictures, which then get size 0 by 0 and no tiles. It is
    // const like the elements of pictures, so the choice below yields a reference and copies
    // nothing.
    static const WebPicture kNoPicture;
    for (size_t i = 0; i < tour.scenes.size(); ++i)
        WriteScene(json, tour, tour.scenes[i], i < pictures.size() ? pictures[i] : kNoPicture);
    json.Close(']');
    json.Close('}');
    return json.text;
}

} // namespace vorlinde
