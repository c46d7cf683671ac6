#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tour/Preferences.h"
#include "tour/WebPictureExport.h"

namespace vorlinde {

struct WebExportOptions {
    WebPictureOptions pictures;
    CPreferences preferences;  // how the page's viewer navigates, as the desktop viewer would
};

struct WebExportReport {
    int scenes = 0;
    int tiles = 0;
    uint64_t pictureBytes = 0;  // JPEG bytes of all tiles
    uint64_t folderBytes = 0;   // everything written
    std::vector<std::string> warnings;  // pictures that could not be read, files not copied
    std::string error;          // why the export failed
};

// Writes the tour that input opens (a picture, a .vtw world file or an .htm
// page) into folder as a web page that any current browser shows, from the
// file system or from a web server: index.html with the tour's data,
// vorlinde.js, vorlinde.css and pictures/. Media files that links name by a
// relative path are copied when they lie below the tour's folder. A scene
// whose picture cannot be read is written without one (a warning). False
// with report.error when nothing usable could be written.
bool ExportWebTour(const std::string& input, const std::string& folder, const WebExportOptions& options,
                   WebExportReport& report);

// text with "&", "<", ">", '"' and "'" as character references.
std::string HtmlEscape(const std::string& text);

} // namespace vorlinde
