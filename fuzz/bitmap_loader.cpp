// Feeds arbitrary bytes to the bitmap loader, as a file and as a packed
// resource.
#include <cstdint>
#include <cstdio>

#include "imaging/BitmapLoader.h"
#include "imaging/MemoryImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Small enough limits that one input cannot exhaust the fuzzer's memory.
    vorlinde::CImageLimits limits;
    limits.maxPixelBytes = 64u << 20;
    vorlinde::CBitmapLoader loader(limits);
    {
        vorlinde::CMemoryImage image;
        loader.LoadFile(vorlinde::CByteSource::FromMemory(data, size), image);
    }
    // The packed form read through a stream, the way files are read.
    if (size == 0)
        return 0;
    std::FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!file)
        return 0;
    vorlinde::CMemoryImage image;
    loader.LoadPacked(vorlinde::CByteSource::FromFile(file), image);
    std::fclose(file);
    return 0;
}
