#include "scene/PrintSheets.h"

#include <cstring>

#include "imaging/DibSurface.h"
#include "imaging/ImageStatus.h"
#include "imaging/MemoryImage.h"
#include "scene/PrintLayout.h"
#include "scene/ShellUtils.h"

namespace vorlinde {

namespace {

// The picture as the file has it, at a depth a page can show.
bool LoadPicture(const std::string& path, CMemoryImage& image)
{
    if (path.empty() || image.LoadFile(path.c_str(), nullptr) != kImageOk || !image.HasPixels())
        return false;
    if (image.depth < 16 && image.ConvertTo24(nullptr) != kImageOk)
        return false;
    return image.width > 0 && image.height > 0;
}

// Copies `width` pixels of every picture row from column `left` to the
// sheet, picture row j going to sheet row top + j.
void CopyColumns(const CMemoryImage& image, int left, int width, CDibSurface& sheet, int top)
{
    const size_t bytes = image.depth / 8;
    for (uint32_t j = 0; j < image.height; ++j) {
        const uint8_t* from = image.Pixels() + size_t(j) * image.stride + size_t(left) * bytes;
        uint8_t* to = sheet.Pixels() + size_t(top + int(j)) * sheet.Stride();
        std::memcpy(to, from, size_t(width) * bytes);
    }
}

} // namespace

bool MakeStripSheet(const std::string& picturePath, int strips, int targetStripWidth, CDibSurface& sheet)
{
    sheet.Destroy();
    CMemoryImage image;
    if (!LoadPicture(picturePath, image))
        return false;
    if (const int height = StripResizeHeight(int(image.width), int(image.height), strips, targetStripWidth)) {
        // A picture that cannot be scaled is printed as it is.
        if (image.Resize(height, nullptr) != kImageOk && !LoadPicture(picturePath, image))
            return false;
    }
    const StripSheet layout = StripSheetOf(int(image.width), int(image.height), strips);
    if (layout.width <= 0 || sheet.Create(nullptr, layout.width, layout.height, int(image.depth), 0) != 1 ||
        !sheet.HasBitmap())
        return false;
    sheet.Fill(255);
    const int n = layout.height / int(image.height);
    for (int i = 0; i < n; ++i)
        CopyColumns(image, i * layout.stripWidth, layout.stripWidth, sheet, i * int(image.height));
    return true;
}

bool MakePageSlice(const std::string& picturePath, int columns, int pageIndex, CDibSurface& sheet)
{
    sheet.Destroy();
    CMemoryImage image;
    if (!LoadPicture(picturePath, image))
        return false;
    const PageSlice slice = PageSliceOf(int(image.width), columns, pageIndex);
    if (slice.last)
        DebugPrint("Last Page\n");
    if (slice.width <= 0 || sheet.Create(nullptr, slice.width, int(image.height), int(image.depth), 0) != 1 ||
        !sheet.HasBitmap())
        return false;
    CopyColumns(image, slice.left, slice.width, sheet, 0);
    return true;
}

} // namespace vorlinde
