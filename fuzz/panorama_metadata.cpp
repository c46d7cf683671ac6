// Feeds arbitrary bytes to the camera metadata reader as a JPEG file, and the
// text it finds (or the bytes themselves) to the GPano parser.
#include <cstdint>
#include <string_view>

#include "imaging/PanoramaMetadata.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string xmp = vorlinde::ReadJpegXmp(data, size);
    vorlinde::ParsePanoramaXmp(xmp);
    const vorlinde::PanoramaMetadata m =
        vorlinde::ParsePanoramaXmp(std::string_view(reinterpret_cast<const char*>(data), size));
    (void)m.PanRange();
    (void)m.InitialPan();
    (void)m.TopTilt();
    return 0;
}
