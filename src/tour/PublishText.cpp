/*
 * Builds the exports' texts in memory and finds the files to copy with them. Pan ranges go through
 * StreamDouble and scene keys through KeyFileName, while ExportSupportFolders supplies the ordered
 * list that FindExportSupportFile searches.
 */
#include "tour/PublishText.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <locale>
#include <sstream>

namespace vorlinde {

namespace {

const char* const kCrLf = "\r\n";

} // namespace

std::string StreamDouble(double value)
{
    std::ostringstream out;
    // Without this a global locale with a decimal comma would turn 123.457 into 123,457.
    out.imbue(std::locale::classic());
    out << value;
    return out.str();
}

std::string KeyFileName(const std::string& key)
{
    // A key that ends in a separator gives an empty name.
    const std::size_t cut = key.find_last_of("\\/");
    return cut == std::string::npos ? key : key.substr(cut + 1);
}

std::string ComposeAppletPage(const std::string& pictureFileName, double panRange)
{
    std::string page;
    auto line = [&page](const std::string& text) { page += text + kCrLf; };
    line("<HTML>");
    line("<TITLE>Quenmark WebPages</TITLE>");
    line("</HEAD>");
    line("<BODY>");
    line("My Quenmark WebPage");
    line("<P>");
    line("<APPLET");
    line("  NAME=\"myVorlinde\"");
    line("  CODE=\"uVorlinde.class\" ARCHIVE=\"uVorlinde.jar\" WIDTH= 400 HEIGHT= 150>");
    line("  <param name=autoPan value=\"yes\">");
    // Compares the value, not its text: 359.9999999 prints as 360 and still gets the line.
    if (panRange != 360.0)
        line("  <param name=horFov value=" + StreamDouble(panRange) + ">");
    line("  <param name=url value=\"" + pictureFileName + "\">");
    line("    \">");
    line("</applet>");
    line("</html>");
    return page;
}

// Puts the texts between apostrophes as they are, so pass the story through ReplaceApostrophes
// first.
std::string ComposePackageWorld(const std::string& pictureFileName, const std::string& storyText, double panRange)
{
    return "{ node '" + pictureFileName + "' '" + storyText + "' '" + pictureFileName + "' " + StreamDouble(panRange) +
           " }";
}

std::string ComposeSceneList(const std::vector<std::string>& keys)
{
    std::string list;
    // Keys a/x.jpg and b/y.jpg give "x.jpg 2 y.jpg 3 ", with the last space kept.
    int number = 2;
    for (const std::string& key : keys)
        list += KeyFileName(key) + " " + std::to_string(number++) + " ";
    return list;
}

std::string ReplaceApostrophes(std::string text)
{
    std::replace(text.begin(), text.end(), '\'', '`');
    return text;
}

std::vector<std::string> ExportSupportFolders(const std::string& startDir, const std::string& programPath)
{
    std::vector<std::string> folders;
    auto add = [&folders](const std::string& folder) {
        if (!folder.empty() && std::find(folders.begin(), folders.end(), folder) == folders.end())
            folders.push_back(folder);
    };
    add(startDir);
    if (!programPath.empty()) {
        const std::filesystem::path programFolder = std::filesystem::path(programPath).parent_path();
        add(programFolder.string());
        // A bare program name has no folder, and going on would add a share/vorlinde relative to
        // the current folder. For /opt/app/bin/viewer this adds /opt/app/share/vorlinde.
        if (!programFolder.empty())
            add((programFolder.parent_path() / "share" / "vorlinde").string());
    }
    return folders;
}

std::string FindExportSupportFile(const std::string& name, const std::vector<std::string>& folders)
{
    for (const std::string& folder : folders) {
        const std::filesystem::path candidate = std::filesystem::path(folder) / name;
        // With an error code, a folder that cannot be examined counts as a miss instead of
        // throwing.
        std::error_code error;
        if (std::filesystem::is_regular_file(candidate, error))
            return candidate.string();
    }
    return {};
}

} // namespace vorlinde
