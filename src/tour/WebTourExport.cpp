/*
 * Turns a tour into a folder that a browser can open. ExportWebTour collects the tour, exports one
 * picture per scene into slots that match the scene order, then fills the index.html template with
 * the escaped title and the JSON data. The report passes through the steps and gathers counts,
 * bytes and warnings. The export ends early when the tour cannot be collected, the pictures folder
 * cannot be made or one of the three page files cannot be written; a failed picture or media copy
 * only adds a warning.
 */
#include "platform/AtomicFile.h"
#include "tour/WebTourExport.h"

#include <filesystem>
#include <fstream>

#include "tour/TourPaths.h"
#include "tour/WebAssets.h"
#include "tour/WebTourCollect.h"
#include "tour/WebTourData.h"

namespace vorlinde {

namespace fs = std::filesystem;

namespace {

bool WriteFile(const fs::path& path, std::string_view text, WebExportReport& report)
{
    // Whole or not at all: a page cut short by a full disk never replaces a good one.
    std::string why;
    if (!platform::WriteFileAtomically(path.string(), text.data(), text.size(), &why)) {
        report.error = "cannot write " + path.string() + (why.empty() ? "" : ": " + why);
        return false;
    }
    // Counted only after the write succeeded, so a failed file adds nothing to the total.
    report.folderBytes += text.size();
    return true;
}

// The template with its two placeholders filled in one pass, so that text
// put in is never searched again.
std::string FillTemplate(std::string_view page, const std::string& title, const std::string& data)
{
    static constexpr std::string_view kTitle = "@TITLE@", kData = "@TOUR_DATA@";
    std::string out;
    size_t at = 0;
    while (at < page.size()) {
        const size_t next = page.find('@', at);
        if (next == std::string_view::npos) {
            out.append(page.substr(at));
            break;
        }
        out.append(page.substr(at, next - at));
        if (page.substr(next, kTitle.size()) == kTitle) {
            out += title;
            at = next + kTitle.size();
        } else if (page.substr(next, kData.size()) == kData) {
            out += data;
            at = next + kData.size();
        } else {
            // An "@" that starts neither placeholder is ordinary text. Stepping just one character
            // keeps a placeholder right behind it: in "@@TITLE@" the first "@" is copied and the
            // search from the second one finds the title.
            out += '@';
            at = next + 1;
        }
    }
    return out;
}

// Falls back from the start scene's caption to its name, then to the input's file name without
// extension, so "harbour.vtw" gives "harbour". The name "noname" counts as no name. The start
// index must name an existing scene.
std::string TourTitle(const CollectedTour& collected, const std::string& input)
{
    const SceneDescription& first = collected.tour.scenes[size_t(collected.start)];
    if (!first.caption.empty())
        return first.caption;
    if (!first.name.empty() && first.name != "noname")
        return first.name;
    return fs::path(input).stem().string();
}

// A link target that names a file beside the tour: no scheme, no leading
// separator, no step upwards.
bool IsLocalMediaName(const std::string& target)
{
    // The colon rules out schemes and drive letters alike. Two dots are refused anywhere, so
    // "a..b.wav" is not copied either.
    if (target.empty() || target.find(':') != std::string::npos || target.find("..") != std::string::npos)
        return false;
    if (target[0] == '/' || target[0] == '\\' || target.find_first_of("?#") != std::string::npos)
        return false;
    return true;
}

void CopyLinkedMedia(const CollectedTour& collected, const fs::path& tourFolder, const fs::path& folder,
                     WebExportReport& report)
{
    for (const SceneDescription& scene : collected.tour.scenes)
        for (const HotspotDescription& spot : scene.hotspots) {
            // Link type 4 is a label, which has no media to copy. Jumps lead to scenes, not files.
            if (spot.kind != HotspotDescription::Kind::Link || spot.linkType == 4 || !IsLocalMediaName(spot.target))
                continue;
            const fs::path relative = ToHostSeparators(spot.target);
            const fs::path from = tourFolder / relative;
            std::error_code ec;
            if (!fs::is_regular_file(from, ec))
                continue;  // links to pages or media the tour does not carry stay as written
            const fs::path to = folder / relative;
            // A target such as "sounds/bell.wav" needs its subfolder in the export too. An error
            // here is not checked, because the copy that follows then fails and leaves the
            // warning.
            fs::create_directories(to.parent_path(), ec);
            if (platform::CopyFileAtomically(from.string(), to.string()))
                report.folderBytes += fs::file_size(to, ec);
            else
                report.warnings.push_back("cannot copy " + from.string());
        }
}

} // namespace

// Works on the input characters one by one, so the "&" of a reference just written is not escaped
// again. Other bytes, those of multi-byte characters included, pass unchanged.
std::string HtmlEscape(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

bool ExportWebTour(const std::string& input, const std::string& folder, const WebExportOptions& options,
                   WebExportReport& report)
{
    // Clears what an earlier export left, so a caller may reuse one report.
    report = WebExportReport{};
    std::error_code ec;
    // Page reading moves the current directory: fix both paths first.
    const fs::path inputPath = fs::absolute(input, ec);
    const fs::path out = fs::absolute(folder, ec);
    CollectedTour collected;
    if (!CollectTour(inputPath.string(), collected, report.error)) {
        report.error = inputPath.string() + ": " + report.error;
        return false;
    }
    fs::create_directories(out / "pictures", ec);
    // The folder's presence decides, not the result of creating it: one left by an earlier export
    // is fine, while a plain file of that name fails here.
    if (!fs::is_directory(out / "pictures", ec)) {
        report.error = "cannot make the folder " + (out / "pictures").string();
        return false;
    }

    std::vector<WebPicture> pictures(collected.tour.scenes.size());
    for (size_t i = 0; i < collected.tour.scenes.size(); ++i) {
        std::string why;
        // Numbered by scene index ("s0", "s1"), so pictures with equal file names in different
        // folders get different stems.
        const std::string stem = "s" + std::to_string(i);
        if (!ExportWebPicture(collected.tour.scenes[i].picture, out.string(), stem, options.pictures, pictures[i],
                              why)) {
            report.warnings.push_back(why);
            // Drops whatever the failed export had filled in but keeps the slot, since TourJson
            // expects one entry per scene in order.
            pictures[i] = WebPicture{};
            continue;
        }
        report.tiles += int(pictures[i].tiles.size());
        report.pictureBytes += pictures[i].jpegBytes;
        report.folderBytes += pictures[i].scriptBytes;
    }
    report.scenes = int(collected.tour.scenes.size());

    const std::string title = TourTitle(collected, inputPath.string());
    const std::string data = TourJson(collected.tour, collected.start, pictures, options.preferences, title);
    // Only the template's title is escaped for HTML. TourJson gets the plain title, as escaping it
    // twice would show the references as text.
    const std::string page = FillTemplate(WebAsset("index.html"), HtmlEscape(title), data);
    // Stops at the first file that fails; pictures and files written before it stay in the folder.
    if (!WriteFile(out / "index.html", page, report) || !WriteFile(out / "vorlinde.js", WebAsset("vorlinde.js"), report) ||
        !WriteFile(out / "vorlinde.css", WebAsset("vorlinde.css"), report))
        return false;
    CopyLinkedMedia(collected, inputPath.parent_path(), out, report);
    return true;
}

} // namespace vorlinde
