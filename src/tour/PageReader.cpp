#include "tour/PageReader.h"

#include "platform/DebugOutput.h"
#include "platform/FileHandle.h"
#include "tour/RecordScanner.h"
#include "tour/TourPaths.h"

#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>
#include <unistd.h>

namespace vorlinde {

namespace {

constexpr std::string_view kWorldParameter = "<PARAM NAME=world";
constexpr std::string_view kClosing = "\">";
constexpr std::size_t kDebugLineLimit = 1023;

// Reads the next piece of the page the way a text-mode line read with a
// 1024-character buffer does: up to and including a line feed, at most
// kLineLimit characters, with carriage return and line feed read as a line
// feed. A zero byte ends the piece's text. False at the end of the page.
bool ReadLine(std::FILE* page, std::string& line)
{
    line.clear();
    bool any = false;
    bool cut = false;  // a zero byte was met; the rest of the piece is dropped
    std::size_t taken = 0;
    while (taken < CPageReader::kLineLimit) {
        int c = getc_unlocked(page);
        if (c == EOF)
            break;
        any = true;
        if (c == '\r') {
            int after = getc_unlocked(page);
            if (after == '\n')
                c = '\n';
            else if (after != EOF)
                std::ungetc(after, page);
        }
        ++taken;
        if (c == '\0')
            cut = true;
        if (!cut)
            line += static_cast<char>(c);
        if (c == '\n')
            break;
    }
    return any;
}

bool Contains(const std::string& line, std::string_view text)
{
    return line.find(text) != std::string::npos;
}

std::string CurrentFolder()
{
    std::error_code error;
    std::filesystem::path folder = std::filesystem::current_path(error);
    return error ? std::string() : folder.string();
}

void TraceRecord(std::string_view record)
{
    platform::IDebugOutput& output = platform::GetDebugOutput();
    if (!output.Enabled())
        return;
    // One line through a buffer of 1024 characters: long records are cut.
    std::string line = " ";
    line += record;
    line += '\n';
    if (line.size() > kDebugLineLimit)
        line.resize(kDebugLineLimit);
    output.Write(line);
}

int LinkKindOf(std::string_view keyword)
{
    static const char* const kinds[] = {"URL", "AUD", "VID", "EML", "LBL"};
    for (int kind = 0; kind < 5; ++kind)
        if (keyword == kinds[kind])
            return kind;
    return -1;
}

} // namespace

int CPageReader::ReadPage(const std::string& path, IWorldBuilder* givenBuilder)
{
    if (!givenBuilder)
        return 0;
    builder = givenBuilder;
    platform::FileHandle page = platform::OpenFile(path, "rb");
    if (!page)
        return 0;
    return ScanPage(page.get(), FolderOfPath(path), givenBuilder);
}

int CPageReader::ScanPage(std::FILE* page, const std::string& folder, IWorldBuilder* givenBuilder)
{
    if (!givenBuilder)
        return 0;
    builder = givenBuilder;
    if (!page)
        return 0;
    std::string line;
    std::string value;
    while (ReadLine(page, line)) {
        if (!Contains(line, kWorldParameter))
            continue;
        // The value: the complete lines up to the closing line, both the
        // parameter's line and the closing line left out. An unclosed
        // parameter takes the rest of the page.
        value.clear();
        while (ReadLine(page, line) && !Contains(line, kClosing))
            value += line;
        if (value.empty())
            continue;
        if (!folder.empty() && ::chdir(folder.c_str()) != 0)
            platform::GetDebugOutput().Write("Unable to change directory\n");
        ParseWorld(value);
    }
    return 1;
}

int CPageReader::ParseWorld(std::string_view value)
{
    if (!builder)
        return 0;
    std::string folder = CurrentFolder();
    std::string currentKey;
    std::string firstKey;
    // Records are the runs between braces; runs of nothing are no records.
    std::size_t at = 0;
    while (at < value.size()) {
        std::size_t stop = value.find_first_of("{}", at);
        if (stop == std::string_view::npos)
            stop = value.size();
        if (stop > at)
            ParseRecord(value.substr(at, stop - at), folder, currentKey, firstKey);
        at = stop + 1;
    }
    builder->StartAt(firstKey);
    return 1;
}

void CPageReader::ParseRecord(std::string_view record, const std::string& folder, std::string& currentKey,
                              std::string& firstKey)
{
    TraceRecord(record);
    std::size_t start = 0;
    while (start < record.size() && (record[start] == ' ' || record[start] == '\t'))
        ++start;
    std::string_view text = record.substr(start);
    if (text.size() < 3)
        return;
    std::string_view keyword = text.substr(0, 3);

    // Fields a record lacks stay empty texts and zero numbers.
    std::string name, caption, picture, story;
    double panRange = 0, pan = 0, tilt = 0, fov = 0;

    if (keyword == "CYL" || keyword == "FLT") {
        const char* layout = keyword == "CYL" ? "CYL '%[^']' '%[^']' '%[^']' %lf %lf %lf %lf '%[^']'"
                                              : "FLT '%[^']' '%[^']' '%[^']' %lf %lf %lf %lf '%[^']'";
        ScanRecord(text, layout, {&name, &caption, &picture, &panRange, &pan, &tilt, &fov, &story});
        std::string key = ResolvePictureName(folder, picture);
        builder->AddScene(keyword == "CYL" ? 0 : 1, name, caption, key, panRange, pan, tilt, fov, story, -1);
        currentKey = key;
        if (firstKey.empty())
            firstKey = key;
    } else if (keyword == "OBV") {
        int frameCount = 0, startFrame = 0;
        double parameter = 0;
        ScanRecord(text, "OBV '%[^']' '%[^']' '%[^']' %lf %d %d %lf '%[^']'",
                   {&name, &caption, &picture, &panRange, &frameCount, &startFrame, &parameter, &story});
        std::string key = ResolvePictureName(folder, picture);
        builder->AddObjectScene(name, caption, key, panRange, frameCount, startFrame, parameter, story, -1);
        currentKey = key;
        if (firstKey.empty())
            firstKey = key;
    } else if (int kind = LinkKindOf(keyword); kind >= 0) {
        std::string word, hint, target;
        int integer = 0;
        ScanRecord(text, "%s '%[^']' '%[^']' '%[^']' %lf %lf %d", {&word, &name, &hint, &target, &pan, &tilt, &integer});
        if (currentKey.empty())
            return;
        builder->AddLinkHotspot(currentKey, name, hint, target, pan, tilt, integer, kind, -1);
    } else if (keyword == "SCE") {
        std::string hint, target;
        int tag = 0;
        double approachPan = 0, approachTilt = 0, approachFov = 180;
        double destinationPan = 0, destinationTilt = 0, destinationFov = 180;
        ScanRecord(text, "SCE '%[^']' '%[^']' '%[^']' %lf %lf %d %lf %lf %lf  %lf %lf %lf",
                   {&name, &hint, &target, &pan, &tilt, &tag, &approachPan, &approachTilt, &approachFov,
                    &destinationPan, &destinationTilt, &destinationFov});
        std::string key = ResolvePictureName(folder, target);
        if (currentKey.empty())
            return;
        builder->AddJumpHotspot(currentKey, name, hint, key, pan, tilt, tag, approachPan, approachTilt, approachFov,
                                destinationPan, destinationTilt, destinationFov);
    } else if (keyword == "SND") {
        // Sounds are read for their syntax; nothing is built from them.
        std::string hint, target, label;
        int first = 0, second = 0;
        double a = 0, b = 0, c = 0, d = 0, e = 0;
        ScanRecord(text, "SND '%[^']' '%[^']' '%[^']' %lf %lf %d %d %lf '%[^']' %lf %lf",
                   {&name, &hint, &target, &a, &b, &first, &second, &c, &label, &d, &e});
    }
}

} // namespace vorlinde
