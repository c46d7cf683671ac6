#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vorlinde {

// One piece of a picture written for the web page: the rectangle it covers
// in the picture (row-major, top row first) and its script file, relative to
// the export folder.
struct WebPictureTile {
    int x = 0, y = 0, width = 0, height = 0;
    std::string file;
    std::string id;  // the name the script hands its data over with
};

struct WebPicture {
    int width = 0, height = 0;  // as the viewer shows it: grey band trimmed
    std::vector<WebPictureTile> tiles;
    uint64_t jpegBytes = 0;     // JPEG data before the base64 wrapping
    uint64_t scriptBytes = 0;   // what the script files take on disk
    bool reencoded = false;     // cut into tiles or trimmed, so encoded anew
};

struct WebPictureOptions {
    int tileLimit = 4096;  // largest tile side; every WebGL device of today takes textures this big
    int quality = 90;      // JPEG quality of tiles that are encoded anew
};

// Browsers refuse WebGL textures read from file: pages, so pictures travel
// as scripts: each tile is a JPEG, base64-encoded into one call
//   vorlindeTile("ID", "...");
// which the page's script turns into an image. A JPEG that needs neither
// cutting nor trimming keeps its own bytes. Files go to folder/pictures/
// named after stem. False with a reason when the picture cannot be read or a
// file cannot be written.
bool ExportWebPicture(const std::string& source, const std::string& folder, const std::string& stem,
                      const WebPictureOptions& options, WebPicture& out, std::string& error);

// The script text that carries one tile's JPEG bytes.
std::string TileScript(const std::string& id, const std::vector<uint8_t>& jpeg);

} // namespace vorlinde
