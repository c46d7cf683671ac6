/*
 * Writes one picture as script files that a web page can load. ExportWebPicture loads the source,
 * brings it to 24 bits, trims the grey band, lays a grid of tiles over what is left and writes
 * each tile's JPEG through TileScript, filling out as it goes. The picture is decoded even when
 * the source's own bytes are passed on, because its size and the trimming decide whether they can
 * be.
 */
#include "platform/AtomicFile.h"
#include "tour/WebPictureExport.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "imaging/DepthExpansion.h"
#include "imaging/ImageFiles.h"
#include "imaging/JpegWriter.h"
#include "imaging/MemoryImage.h"
#include "imaging/ScenePicture.h"
#include "tour/Base64.h"

namespace vorlinde {

namespace {

bool ReadBytes(const std::string& path, std::vector<uint8_t>& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool WriteText(const std::string& path, const std::string& text)
{
    return platform::WriteFileAtomically(path, text.data(), text.size());
}

} // namespace

std::string TileScript(const std::string& id, const std::vector<uint8_t>& jpeg)
{
    // The id is made of letters, digits and "-" by the caller: no escaping needed.
    std::string text = "vorlindeTile(\"" + id + "\",\"";
    // Base64 consists of letters, digits, "+", "/" and "=", so the data needs no escaping inside
    // the quotes either.
    AppendBase64(jpeg.data(), jpeg.size(), text);
    text += "\");\n";
    return text;
}

bool ExportWebPicture(const std::string& source, const std::string& folder, const std::string& stem,
                      const WebPictureOptions& options, WebPicture& out, std::string& error)
{
    out = WebPicture{};
    CMemoryImage image;
    if (image.LoadFile(source.c_str(), nullptr) != kImageOk) {
        error = "cannot read the picture " + source;
        return false;
    }
    if (image.depth != 24 && ExpandToBgr24(image) != kImageOk) {
        error = "cannot convert the picture " + source;
        return false;
    }
    const bool trimmed = TrimGreyBand(image);
    out.width = int(image.width);
    out.height = int(image.height);
    // Limits below 16 are raised to 16, which also keeps a zero out of the divisions below.
    const int limit = std::max(16, options.tileLimit);
    const bool whole = out.width <= limit && out.height <= limit;
    // The source's own bytes can stand only for the full, untrimmed picture, so ReadBytes below is
    // reached only when one tile covers it.
    out.reencoded = trimmed || !whole || ImageFileKindOf(source) != ImageFileKind::Jpeg;

    // Rounds up: 5000 pixels at a limit of 4096 give (5000 + 4095) / 4096 = 2 columns, the second
    // starting at 4096 and 904 wide.
    const int columns = (out.width + limit - 1) / limit;
    const int rows = (out.height + limit - 1) / limit;
    std::vector<uint8_t> jpeg;
    for (int ty = 0; ty < rows; ++ty)
        for (int tx = 0; tx < columns; ++tx) {
            WebPictureTile tile;
            tile.x = tx * limit;
            tile.y = ty * limit;
            tile.width = std::min(limit, out.width - tile.x);
            tile.height = std::min(limit, out.height - tile.y);
            // Numbered row by row from 0. Pictures written to the same folder need different
            // stems, or their file names would collide.
            tile.id = stem + "-" + std::to_string(out.tiles.size());
            tile.file = "pictures/" + tile.id + ".js";
            bool made;
            if (out.reencoded)
                made = EncodeJpegBgr(image.Pixels() + size_t(tile.y) * image.stride + size_t(tile.x) * 3,
                                     int(image.stride), tile.width, tile.height, options.quality, jpeg);
            else
                made = ReadBytes(source, jpeg);
            if (!made) {
                error = "cannot encode the picture " + source;
                return false;
            }
            const std::string script = TileScript(tile.id, jpeg);
            if (!WriteText(folder + "/" + tile.file, script)) {
                error = "cannot write " + folder + "/" + tile.file;
                return false;
            }
            out.jpegBytes += jpeg.size();
            out.scriptBytes += script.size();
            out.tiles.push_back(std::move(tile));
        }
    return true;
}

} // namespace vorlinde
