#include "imaging/ScenePicture.h"

#include <cmath>
#include <cstring>

#include "platform/DebugOutput.h"

namespace vorlinde {

namespace {
constexpr uint32_t kGreyBandRows = 24;
} // namespace

bool IsMemoryImagePath(const std::string& path)
{
    return path.compare(0, sizeof(kMemoryImageMarker) - 1, kMemoryImageMarker) == 0;
}

bool TrimGreyBand(CMemoryImage& image)
{
    if (!image.HasPixels() || image.width < 8 || image.height < 8 || image.stride < image.width)
        return false;
    // The sample row lies 9 rows from the end, and the trim must leave rows behind.
    if (image.height <= kGreyBandRows)
        return false;
    // The test reads 24 bytes from row height - 2; rows closer than 12 bytes
    // apart would run that read past the buffer.
    if (image.stride < 12)
        return false;
    const uint8_t* first = image.Pixels() + size_t(image.height - 9) * image.stride;
    const uint8_t g = first[0];
    if (first[1] != g || first[2] != g || g < 170 || g > 190)
        return false;
    for (uint32_t row = image.height - 9; row <= image.height - 2; ++row) {
        const uint8_t* p = image.Pixels() + size_t(row) * image.stride;
        for (int i = 0; i < 24; ++i)
            if (p[i] != g)
                return false;
    }
    image.height -= kGreyBandRows;
    return true;
}

void DerivePanRange(const CMemoryImage& image, double& panRange)
{
    if (image.width == 0)
        return;
    double range = image.height / ((image.width * 0.5) / std::tan(0.5235987755983333)) * 57.29577951307855;
    if (range < 10)
        range = 10;
    if (range > 360)
        range = 360;
    panRange = range;
}

void PreparePicture(CMemoryImage& image, PictureSetup& setup, IProgress* progress)
{
    TrimGreyBand(image);
    switch (setup.screenDepth) {
    case 8:
    case 16: image.ConvertTo16(progress); break;
    case 24: image.ConvertTo24(nullptr); break;
    case 32: image.ConvertTo32(nullptr); break;
    default: break;
    }
    if (setup.needsPalette)
        image.BuildPalette(progress);
    if (setup.projection == 0) {
        image.Transpose(0);
        if (setup.panRange == 0) {
            setup.panRange = 360;
            if (image.height < 5u * image.width) {
                platform::GetDebugOutput().Write("Pass0\n");
                DerivePanRange(image, setup.panRange);
            }
        }
    }
}

int ReadPreparedPicture(CMemoryImage& image, const std::string& path, PictureSetup& setup, IProgress* progress)
{
    int status = image.LoadFile(path.c_str(), progress);
    if (status != kImageOk)
        return status;
    PreparePicture(image, setup, progress);
    return kImageOk;
}

} // namespace vorlinde
