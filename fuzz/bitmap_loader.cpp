// Feeds arbitrary bytes to the bitmap loader, as a file and as a packed
// resource.
#include <cstdint>
#include <cstdio>

#include "imaging/BitmapLoader.h"
#include "imaging/MemoryImage.h"
#include "platform/ByteSource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The real limits: what a file declares is bounded by its own bytes, so
    // no input of the fuzzer's sizes can ask for much memory.
    vorlinde::CBitmapLoader loader;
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
