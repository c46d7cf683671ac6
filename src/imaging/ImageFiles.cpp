// Loading a CMemoryImage from files, module resources and JPEG streams, and
// reducing it for printing.
#include <cctype>
#include <cstdio>
#include <string>
#include <string_view>

#include "imaging/BitmapLoader.h"
#include "imaging/ImageFiles.h"
#include "imaging/ImageResampler.h"
#include "imaging/JpegLoader.h"
#include "imaging/MemoryImage.h"
#include "platform/ByteSource.h"
#include "platform/FileHandle.h"
#include "platform/MessageBox.h"
#include "platform/ResourceModule.h"

namespace vorlinde {

namespace {

int LoadBitmapPath(const char* path, CMemoryImage& image)
{
    platform::FileHandle file = platform::OpenFile(path, "rb");
    if (!file)
        return kImageFailed;
    CBitmapLoader loader;
    const int status = loader.LoadFile(CByteSource::FromFile(file.get()), image);
    // The byte source only borrows the file, so the handle has to last through LoadFile; it is
    // released before a message is shown.
    file.reset();
    // A size the file cannot hold is named, as the JPEG decoder names its refusals.
    if (status != kImageOk && !loader.Reason().empty())
        platform::ShowMessage(loader.Reason(), kBitmapMessageCaption, platform::kMbOk | platform::kMbIconError);
    return status;
}

int LoadJpegPath(const char* path, CMemoryImage& image, IProgress* progress)
{
    platform::FileHandle file = platform::OpenFile(path, "rb");
    if (!file)
        return kImageFailed;
    const int status = LoadJpegImage(file.get(), image, progress);
    file.reset();
    return status;
}

// Everything but running out of memory counts as the decoder failing.
int FailureStatus(int status)
{
    return status == kImageOutOfMemory ? kImageOutOfMemory : kImageFailed;
}

} // namespace

namespace {

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // The casts matter because tolower is undefined for negative char values other than EOF.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

} // namespace

ImageFileKind ImageFileKindOf(std::string_view path)
{
    const size_t dot = path.rfind('.');
    if (dot == std::string_view::npos)
        return ImageFileKind::Unknown;
    // Only the text from the last dot counts: "a.bmp.jpg" is a JPEG, while "pics.bmp/photo" gives
    // ".bmp/photo" and stays Unknown. The file's contents are not looked at.
    const std::string_view ext = path.substr(dot);
    if (EqualsNoCase(ext, ".bmp"))
        return ImageFileKind::Bitmap;
    if (EqualsNoCase(ext, ".jpg") || EqualsNoCase(ext, ".jpeg"))
        return ImageFileKind::Jpeg;
    return ImageFileKind::Unknown;
}

int CMemoryImage::LoadFile(const char* filePath, IProgress* progress)
{
    if (!filePath || !*filePath)
        return kImageBadArgument;
    // The name may be this image's own path (a reload); keep it apart.
    const std::string name(filePath);
    int status = kImageFailed;
    switch (ImageFileKindOf(name)) {
    case ImageFileKind::Bitmap:
        status = LoadBitmapPath(name.c_str(), *this);
        break;
    case ImageFileKind::Jpeg:
        status = LoadJpegPath(name.c_str(), *this, progress);
        break;
    case ImageFileKind::Unknown:
        // An unknown extension returns before anything is changed, so the current picture
        // survives, unlike after a failed load.
        return kImageUnsupported;
    }
    if (status != kImageOk) {
        // The bitmap loader leaves the image untouched when it fails, so the previous picture and
        // its colour table are dropped here; otherwise a failed load would still show the old one.
        Free();
        colorTable.clear();
        return FailureStatus(status);
    }
    SetPath(name.c_str());
    return kImageOk;
}

int CMemoryImage::LoadBitmapResource(const platform::IResourceModule* module, unsigned resourceId)
{
    if (!module || resourceId >= 0x10000)
        return kImageBadArgument;
    const uint8_t* data = nullptr;
    size_t size = 0;
    CBitmapLoader loader;
    // Stays in force when the module has no such bitmap, so a missing resource clears the image
    // just as an undecodable one does.
    int status = kImageFailed;
    if (module->FindBitmap(resourceId, &data, &size) && data)
        status = loader.LoadPacked(CByteSource::FromMemory(data, size), *this);
    if (status != kImageOk) {
        Free();
        colorTable.clear();
        return FailureStatus(status);
    }
    // Resources are handed out top row first; a top-down one already is.
    if (!loader.TopDown())
        FlipVertical();
    return kImageOk;
}

int CMemoryImage::LoadJpegFromStream(std::FILE* file, const char* name, IProgress* progress)
{
    // The name is stored before the stream is checked, so it is replaced even when the call then
    // fails. The stream itself is not closed here.
    SetPath(name);
    if (!file)
        return kImageBadArgument;
    const int status = LoadJpegImage(file, *this, progress);
    if (status != kImageOk) {
        Free();
        colorTable.clear();
        return FailureStatus(status);
    }
    return kImageOk;
}

int CMemoryImage::Downscale(double targetHeight)
{
    if (depth != 24)
        return kImageBadDepth;
    if (!pixels)
        return kImageBadArgument;
    CImageResampler resampler;
    // The resampler is given a bare pointer into this image, so the pixels must stay in place
    // until Run has finished.
    resampler.Attach(pixels.get(), static_cast<int32_t>(width), static_cast<int32_t>(height),
                     static_cast<int32_t>(stride));
    if (!resampler.SetTargetHeight(targetHeight) || !resampler.Run())
        return kImageFailed;
    std::unique_ptr<uint8_t[]> output;
    int32_t w = 0, h = 0, s = 0;
    resampler.Detach(&output, &w, &h, &s);
    // The old pixels go only once the result is in output; a failed run has already returned
    // without replacing the picture.
    Free();
    colorTable.clear();
    Adopt(std::move(output), static_cast<uint32_t>(w), static_cast<uint32_t>(h), static_cast<uint32_t>(s), 24);
    return kImageOk;
}

// Scales the picture as stored in the file, not the one in memory, which may have been converted
// to a depth Downscale refuses. A 16-bit image made from a 24-bit file is reloaded at 24 bits,
// scaled, then converted back to 16.
int CMemoryImage::Resize(double targetHeight, IProgress* progress)
{
    if (path.empty())
        return kImageBadArgument;
    // Depth and path are saved first because the reload overwrites the depth, and LoadFile needs a
    // name that does not depend on this image's state.
    const uint32_t oldDepth = depth;
    const std::string file = path;
    Free();
    int status = LoadFile(file.c_str(), progress);
    if (status == kImageOk && depth != 24) {
        platform::ShowMessage("Resizing only works with 24bits image", "Error in resizing", platform::kMbOk);
        status = kImageBadDepth;
    }
    if (status == kImageOk)
        status = Downscale(targetHeight);
    // By now the original pixels are gone, so a failed reload leaves the image empty. A depth
    // other than 24 shows both messages, one after the other.
    if (status != kImageOk) {
        platform::ShowMessage("Error In Resizing", "Resizing", platform::kMbOk);
        return status;
    }
    // The picture is 24-bit here, so an old depth of 24 at most repacks its rows.
    ConvertToDepth(oldDepth, nullptr);
    return kImageOk;
}

} // namespace vorlinde
