// Any bytes as a world file: the reader must end with a status, never crash,
// hang or allocate beyond the input. What it builds is checked against what
// the bytes can hold, and a successful load is written again and must read
// back to the same tour.

#include "tour/ByteStream.h"
#include "tour/TourDescription.h"
#include "tour/TourText.h"
#include "tour/WorldReader.h"
#include "tour/WorldWriter.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

std::size_t TextBytes(const vorlinde::TourDescription& tour)
{
    std::size_t total = 0;
    for (const vorlinde::SceneDescription& scene : tour.scenes) {
        total += scene.name.size() + scene.caption.size() + scene.picture.size() + scene.storyText.size();
        for (const vorlinde::HotspotDescription& spot : scene.hotspots)
            total += spot.name.size() + spot.hint.size() + spot.target.size();
    }
    return total;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vorlinde;
    CByteStream source = CByteStream::FromMemory(data, size);
    CDescriptionBuilder builder;
    int result = ReadWorld(&source, builder);
    if (result != kWorldLoaded && result != kWorldFailed)
        std::abort();
    if (TextBytes(builder.tour) > size)
        std::abort();

    // Names resolved against a folder go the same way.
    CByteStream again = CByteStream::FromMemory(data, size);
    CDescriptionBuilder resolved;
    if (ReadWorld(&again, resolved, "/tours/x") != result)
        std::abort();

    if (result == kWorldLoaded) {
        std::string bytes;
        bool projectionsKnown = WriteWorld(builder.tour, bytes);
        if (projectionsKnown) {
            CByteStream written = CByteStream::FromMemory(bytes.data(), bytes.size());
            CDescriptionBuilder reread;
            if (ReadWorld(&written, reread) != kWorldLoaded || !(reread.tour == builder.tour))
                std::abort();
        }
        std::string text;
        TourTextError error;
        PrintTourText(builder.tour, text, error);
    }
    return 0;
}
