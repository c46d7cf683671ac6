// Feeds arbitrary bytes to the package reader, and to the package viewer's
// opening, as a file. Beyond not crashing,
// the answers must agree: an entry found by size is found by seek, lies inside
// the file and can be read whole.
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "imaging/PackageReader.h"
#include "tour/PackageTour.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    std::FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (file == nullptr) {
        return 0;
    }
    const vorlinde::CPackageReader reader;
    reader.Verify(file);
    // The package viewer's opening: the whole-package check and the world record.
    const int sound = reader.VerifyEntries(file);
    vorlinde::PackageWorld world;
    if (vorlinde::ReadPackageWorld(file, &world, nullptr) && !sound) {
        std::abort();
    }
    for (const int index : {0, 1, 2, 3, 15, -1, INT_MAX}) {
        int32_t length = 0;
        const int found = reader.EntrySize(file, index, &length);
        if (found != reader.SeekEntry(file, index)) {
            std::abort();
        }
        if (!found) {
            continue;
        }
        if (length <= 0 || static_cast<size_t>(length) > size) {
            std::abort();
        }
        uint8_t chunk[4096];
        for (size_t left = static_cast<size_t>(length); left > 0;) {
            const size_t n = left < sizeof chunk ? left : sizeof chunk;
            if (std::fread(chunk, 1, n, file) != n) {
                std::abort();
            }
            left -= n;
        }
    }
    std::fclose(file);
    return 0;
}
