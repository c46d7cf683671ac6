#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "imaging/MemoryImage.h"
#include "imaging/PictureRegion.h"
#include "platform/Progress.h"

namespace vorlinde {

// A picture path that begins with this marker holds pixels that came from no
// file; it is never read on awakening.
inline constexpr const char kMemoryImageMarker[] = "_VorMemoryImage_";
bool IsMemoryImagePath(const std::string& path);

// How a freshly read picture is to be prepared for its scene.
struct PictureSetup {
    int screenDepth = 32;      // 8 or 16 -> 16 bits; 24; 32; other values convert nothing
    bool needsPalette = false; // build a palette (8-bit screens)
    int projection = 0;        // 0 turns the picture column-major for the cylinder
    double panRange = 0;       // 0: set from the picture's shape (written back)
};

// Rows a grey band trim drops.
inline constexpr uint32_t kGreyBandRows = 24;

// The uniform light-grey band some cameras leave at the end of a picture:
// drops the last 24 memory rows when found. Reads 3 bytes per pixel; pictures
// of 24 rows or fewer are never trimmed.
bool TrimGreyBand(CMemoryImage& image);

// The horizontal angle the picture covers if its height spans 60 degrees,
// within 10..360; width and height as the picture holds them (transposed for a
// cylinder). Leaves panRange alone when the width is 0.
void DerivePanRange(const CMemoryImage& image, double& panRange);
void DerivePanRange(uint32_t width, uint32_t height, double& panRange);

// Trim, depth conversion, palette, and for the cylinder the transposition and
// the pan range derived when none is known.
void PreparePicture(CMemoryImage& image, PictureSetup& setup, IProgress* progress);

// LoadFile then PreparePicture; answers LoadFile's status (0 when ready). The
// JPEG path decodes, trims, converts and transposes in one pass so a picture
// never needs more than its final size plus a few rows.
int ReadPreparedPicture(CMemoryImage& image, const std::string& path, PictureSetup& setup, IProgress* progress);

// Asked once a picture's size is known, before its pixels are allocated:
// whether the prepared picture's buffer of that many bytes may be made.
using PictureAdmission = std::function<bool(size_t bytes)>;

// A JPEG read ahead of need on a thread of its own: as ReadPreparedPicture,
// bit for bit, but it shows no message and writes no trace line, and a buffer
// the admission refuses stops it with kImageOutOfMemory. kImageUnsupported
// for other files. The progress, when given, may cancel it.
int ReadPreparedPictureAhead(CMemoryImage& image, const std::string& path, PictureSetup& setup, IProgress* progress,
                             const PictureAdmission& admit);

// Receives a small version of a picture, prepared as the full one will be
// (depth, layout, and the pan range the full picture's size gives), while the
// full one is still being decoded.
class IPicturePreview {
public:
    virtual ~IPicturePreview() = default;
    // At most once per read, on the reading thread between rows of the full
    // decode; the preview and its setup are valid during the call only.
    virtual void ShowPreview(const CMemoryImage& preview, const PictureSetup& setup) = 0;
};

struct PreviewRequest {
    IPicturePreview* sink = nullptr;
    int scaleDenominator = 8;                 // 1/8 of each side, by the JPEG library's DCT scaling
    uint64_t minPixels = uint64_t{1} << 24;   // smaller pictures decode quickly enough without one
};

// As above; a JPEG picture of at least request.minPixels pixels is also
// decoded at reduced size on a thread of its own, and handed to the sink as
// soon as it is ready. The full picture comes out exactly as without it.
int ReadPreparedPicture(CMemoryImage& image, const std::string& path, PictureSetup& setup, IProgress* progress,
                        const PreviewRequest& preview);

// A program that draws exactly one known view of one picture (the command-line
// renderer) need not decode what that view never reads. While a request is
// set, ReadPreparedPicture of its path in row order (every projection but the
// cylinder) asks `region`, once the picture's size is known, for the part the
// view reads, and decodes only that part (and what the grey band test reads)
// into a picture of the full size. Its other pixels are never written, and
// never touched they take no memory. `decoded` tells which pixels are exact
// (at least those asked for); the caller checks the view it draws against it.
struct OneViewRequest {
    std::string path;
    std::function<PictureRegion(uint32_t width, uint32_t height)> region;
    bool used = false;
    PictureRegion decoded;
};

// Not owned; null (the default) decodes whole pictures.
void SetOneViewRequest(OneViewRequest* request);

// The preview alone: a JPEG file decoded quickly at 1/scaleDenominator of its
// size and prepared for its scene, without messages (kImageUnsupported for
// other files). The grey band is looked for at that size.
int ReadPreparedPreview(CMemoryImage& image, const std::string& path, PictureSetup& setup, int scaleDenominator);

} // namespace vorlinde
