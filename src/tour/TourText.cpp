/*
 * Turns the text form of a tour into a TourDescription and back. ParseTourText cuts the text into
 * lines and hands the inside of each pair of braces to ParseRecord, which finds the kind in
 * kKeywords, scans the fields and appends a scene, or a hotspot to the scene added last.
 * PrintTourText walks the same structure and writes the fields in the order ParseRecord scans
 * them. A change to a record's layout therefore has to be made in the scan format, the table of
 * field names and the printing code together.
 */
#include "tour/TourText.h"

#include "imaging/Projection.h"
#include "tour/RecordScanner.h"
#include "tour/WorldWriter.h"

#include <array>
#include <charconv>
#include <initializer_list>

namespace vorlinde {

namespace {

// One record kind. The number identifies an entry only together with the scene flag, since
// projections and link types share the field.
struct Keyword {
    const char* word;
    bool scene;
    int projectionOrLinkType;  // scenes: projection; links: link type; jumps: unused
};

// Searched by word when parsing and by number when printing. The -1 of SCE is what ParseRecord
// tests to tell a jump from a link, so link types have to stay at 0 or above.
constexpr std::array<Keyword, 10> kKeywords = {{
    {"CYL", true, kProjectionCylinder},
    {"FLT", true, kProjectionFlat},
    {"OBV", true, kProjectionObjectMovie},
    {"SPH", true, kProjectionSphere},
    {"URL", false, 0},
    {"AUD", false, 1},
    {"VID", false, 2},
    {"EML", false, 3},
    {"LBL", false, 4},
    {"SCE", false, -1},
}};

const Keyword* FindKeyword(std::string_view word)
{
    for (const Keyword& keyword : kKeywords)
        if (word == keyword.word)
            return &keyword;
    return nullptr;
}

// Names for error messages, in the order of the scan format. ParseRecord's check uses the number
// of fields scanned as the index, so an entry out of place would blame the wrong field.
const char* const kPanoramaFields[] = {"name", "caption", "picture", "pan range", "initial pan", "initial tilt",
                                       "initial field of view", "story text"};
const char* const kObjectFields[] = {"name", "caption", "picture", "pan range", "frame count", "start frame",
                                     "object parameter", "story text"};
const char* const kLinkFields[] = {"name", "hint", "target", "pan", "tilt", "integer"};
const char* const kJumpFields[] = {"name", "hint", "target", "pan", "tilt", "tag", "approach pan", "approach tilt",
                                   "approach field of view", "destination pan", "destination tilt",
                                   "destination field of view"};
// Counts the fields up to and including "tag"; a jump may end after that one or after any later
// field.
constexpr int kJumpRequiredFields = 6;

bool OnlySpace(std::string_view text)
{
    for (char c : text)
        if (!IsRecordSpace(c))
            return false;
    return true;
}

// Parses one record body ("CYL 'a' ..."); false with message on error.
bool ParseRecord(std::string_view body, TourDescription& tour, std::string& message)
{
    std::size_t start = 0;
    while (start < body.size() && IsRecordSpace(body[start]))
        ++start;
    std::size_t stop = start;
    // The word also ends at a quote, so CYL'a' is found as CYL and gets the message about the
    // missing space, not the one about an unknown kind.
    while (stop < body.size() && !IsRecordSpace(body[stop]) && body[stop] != '\'')
        ++stop;
    std::string_view word = body.substr(start, stop - start);
    const Keyword* keyword = FindKeyword(word);
    if (!keyword) {
        if (word == "SND")
            message = "sound records have no place in a world file";
        else
            message = "unknown record kind '" + std::string(word) + "'";
        return false;
    }
    if (stop < body.size() && body[stop] == '\'') {
        message = "a space must follow '" + std::string(word) + "'";
        return false;
    }
    std::string_view fields = body.substr(stop);

    // With required equal to count only a complete scan passes, since fields cannot be both at
    // least 8 and below 8. A jump requires 6 of 12: {SCE 'Door' '' 'garden.jpg' 120 0 0} yields 6
    // fields with nothing after them and passes, while an x behind the last 0 leaves a rest that
    // is not space and reports entry 6, "approach pan".
    auto check = [&](const ScanResult& scan, const char* const* names, int count, int required) {
        bool restIsSpace = OnlySpace(fields.substr(scan.end));
        if (scan.complete && !restIsSpace) {
            message = "text after the last field";
            return false;
        }
        // Only trailing number fields may be left out (those of jumps), not
        // the closing quote of a text.
        if (scan.complete || (scan.fields >= required && scan.fields < count && restIsSpace))
            return true;
        // The number of values read is also the index of the first one missing. It is capped at
        // the last name for a scan that read every value and still did not complete.
        message = std::string(names[scan.fields < count ? scan.fields : count - 1]) + " is missing or malformed";
        return false;
    };
    auto angles = [&](std::initializer_list<double> values) {
        for (double value : values)
            if (!FitsFixed(value)) {
                message = "an angle is out of range";
                return false;
            }
        return true;
    };

    if (keyword->scene) {
        SceneDescription scene;
        scene.projection = keyword->projectionOrLinkType;
        // Object movies hold two frame numbers and a parameter where the other scenes hold an
        // initial view, hence %d %d %lf against three %lf. The pointer list must match its format
        // in order and type.
        if (scene.projection == kProjectionObjectMovie) {
            ScanResult scan = ScanRecord(fields, " '%[^']' '%[^']' '%[^']' %lf %d %d %lf '%[^']'",
                                         {&scene.name, &scene.caption, &scene.picture, &scene.panRange,
                                          &scene.frameCount, &scene.startFrame, &scene.objectParameter,
                                          &scene.storyText},
                                         true);
            if (!check(scan, kObjectFields, 8, 8) || !angles({scene.panRange, scene.objectParameter}))
                return false;
        } else {
            ScanResult scan = ScanRecord(fields, " '%[^']' '%[^']' '%[^']' %lf %lf %lf %lf '%[^']'",
                                         {&scene.name, &scene.caption, &scene.picture, &scene.panRange,
                                          &scene.initialPan, &scene.initialTilt, &scene.initialFov,
                                          &scene.storyText},
                                         true);
            if (!check(scan, kPanoramaFields, 8, 8) ||
                !angles({scene.panRange, scene.initialPan, scene.initialTilt, scene.initialFov}))
                return false;
        }
        // Appended only after both checks, so a rejected record leaves tour.scenes as it was.
        tour.scenes.push_back(std::move(scene));
        return true;
    }

    if (tour.scenes.empty()) {
        message = "hotspot before the first scene";
        return false;
    }
    // View fields that a shortened jump leaves out keep the member defaults, as the scan has no
    // value to store in them.
    HotspotDescription spot;
    if (keyword->projectionOrLinkType < 0) {
        spot.kind = HotspotDescription::Kind::Jump;
        ScanResult scan = ScanRecord(fields, " '%[^']' '%[^']' '%[^']' %lf %lf %d %lf %lf %lf %lf %lf %lf",
                                     {&spot.name, &spot.hint, &spot.target, &spot.pan, &spot.tilt, &spot.tag,
                                      &spot.approachPan, &spot.approachTilt, &spot.approachFov,
                                      &spot.destinationPan, &spot.destinationTilt, &spot.destinationFov},
                                     true);
        if (!check(scan, kJumpFields, 12, kJumpRequiredFields) ||
            !angles({spot.pan, spot.tilt, spot.approachPan, spot.approachTilt, spot.approachFov,
                     spot.destinationPan, spot.destinationTilt, spot.destinationFov}))
            return false;
    } else {
        spot.kind = HotspotDescription::Kind::Link;
        spot.linkType = keyword->projectionOrLinkType;
        ScanResult scan = ScanRecord(fields, " '%[^']' '%[^']' '%[^']' %lf %lf %d",
                                     {&spot.name, &spot.hint, &spot.target, &spot.pan, &spot.tilt, &spot.tag}, true);
        if (!check(scan, kLinkFields, 6, 6) || !angles({spot.pan, spot.tilt}))
            return false;
    }
    tour.scenes.back().hotspots.push_back(std::move(spot));
    return true;
}

// ---- Printing ----

bool Printable(std::string_view text)
{
    // A quote would end the text early and a line feed would split the record. ParseTourText takes
    // the first } as the record's end and refuses a { inside it.
    return text.find_first_of("'{}\n") == std::string_view::npos;
}

void Quoted(std::string& out, std::string_view text)
{
    out += " '";
    out += text;
    out += '\'';
}

// Shortest text that reads back to the same double.
void Number(std::string& out, double value)
{
    // 32 characters are enough: a long case such as -2.2250738585072014e-308 has 24. The 0 written
    // on an error keeps the later fields in their places.
    char digits[32];
    auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
    out += ' ';
    if (error == std::errc())
        out.append(digits, end);
    else
        out += '0';
}

void Integer(std::string& out, int value)
{
    out += ' ';
    out += std::to_string(value);
}

// The reverse of FindKeyword. Null means that no entry of that group has the number, which
// PrintTourText reports as an error.
const char* KeywordOf(bool scene, int value)
{
    for (const Keyword& keyword : kKeywords)
        if (keyword.scene == scene && keyword.projectionOrLinkType == value)
            return keyword.word;
    return nullptr;
}

} // namespace

bool ParseTourText(std::string_view text, TourDescription& tour, TourTextError& error)
{
    tour = TourDescription();
    int lineNumber = 0;
    std::size_t at = 0;
    // at may equal the size, so text that ends in a line feed gives one more, blank line, which is
    // skipped. Without a final line feed, at becomes size + 1 and the loop ends. Empty input is a
    // valid tour with no scenes.
    while (at <= text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        ++lineNumber;
        // Accepts CR LF line ends; a CR left in place would count as text after the record.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);

        std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string_view::npos || line[start] == '#')
            continue;
        auto fail = [&](std::string message) {
            error.line = lineNumber;
            error.message = std::move(message);
            return false;
        };
        if (line[start] != '{')
            return fail("expected a record in braces");
        // Quotes are not looked at here: in {URL 'a}b' ...} the record ends inside the first text,
        // and the b behind it is reported as text after the record.
        std::size_t close = line.find('}', start);
        if (close == std::string_view::npos)
            return fail("the record is not closed with '}'");
        std::string_view body = line.substr(start + 1, close - start - 1);
        if (body.find('{') != std::string_view::npos)
            return fail("'{' inside a record");
        std::size_t after = line.find_first_not_of(" \t", close + 1);
        if (after != std::string_view::npos && line[after] != '#')
            return fail("text after the record");
        std::string message;
        // tour keeps the scenes and hotspots of earlier lines when this fails, so it is complete
        // only when the function returns true.
        if (!ParseRecord(body, tour, message))
            return fail(std::move(message));
    }
    return true;
}

// Each record is checked before it is appended to text. On failure text still holds the records
// before the bad one, and error.line stays 0.
bool PrintTourText(const TourDescription& tour, std::string& text, TourTextError& error)
{
    text.clear();
    error = TourTextError();
    int sceneNumber = 0;
    for (const SceneDescription& scene : tour.scenes) {
        ++sceneNumber;
        const char* keyword = KeywordOf(true, scene.projection);
        // Also serves the hotspot loop below, which adds its own prefix, so a message starts like
        // "scene 2: hotspot 3: ".
        auto fail = [&](std::string what) {
            error.message = "scene " + std::to_string(sceneNumber) + ": " + what;
            return false;
        };
        if (!keyword)
            return fail("projection " + std::to_string(scene.projection) + " has no record kind");
        for (const std::string* field : {&scene.name, &scene.caption, &scene.picture, &scene.storyText})
            if (!Printable(*field))
                return fail("a text holds a quote, a brace or a line break");
        text += '{';
        text += keyword;
        Quoted(text, scene.name);
        Quoted(text, scene.caption);
        Quoted(text, scene.picture);
        Number(text, scene.panRange);
        // Has to follow the same split as the two scan formats in ParseRecord, or the numbers
        // would be read back into other fields.
        if (scene.projection == kProjectionObjectMovie) {
            Integer(text, scene.frameCount);
            Integer(text, scene.startFrame);
            Number(text, scene.objectParameter);
        } else {
            Number(text, scene.initialPan);
            Number(text, scene.initialTilt);
            Number(text, scene.initialFov);
        }
        Quoted(text, scene.storyText);
        text += "}\n";

        int spotNumber = 0;
        for (const HotspotDescription& spot : scene.hotspots) {
            ++spotNumber;
            bool jump = spot.kind == HotspotDescription::Kind::Jump;
            const char* spotKeyword = jump ? "SCE" : KeywordOf(false, spot.linkType);
            std::string where = "hotspot " + std::to_string(spotNumber) + ": ";
            if (!spotKeyword)
                return fail(where + "link type " + std::to_string(spot.linkType) + " has no record kind");
            for (const std::string* field : {&spot.name, &spot.hint, &spot.target})
                if (!Printable(*field))
                    return fail(where + "a text holds a quote, a brace or a line break");
            text += "  {";
            text += spotKeyword;
            Quoted(text, spot.name);
            Quoted(text, spot.hint);
            Quoted(text, spot.target);
            Number(text, spot.pan);
            Number(text, spot.tilt);
            Integer(text, spot.tag);
            if (jump) {
                // All six are written even when they equal the defaults, so reading back does not
                // depend on what an omitted field means.
                for (double value : {spot.approachPan, spot.approachTilt, spot.approachFov, spot.destinationPan,
                                     spot.destinationTilt, spot.destinationFov})
                    Number(text, value);
            }
            text += "}\n";
        }
    }
    return true;
}

} // namespace vorlinde
