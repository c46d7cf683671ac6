// Any bytes as a web page: the page reader scans it line by line and parses
// every world value in it. It must neither crash nor hang on any record or
// field length. The same bytes are also parsed as one world value directly,
// and as the tour text form, whose printed text must parse back the same.

#include "tour/PageReader.h"
#include "tour/TourDescription.h"
#include "tour/TourText.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vorlinde;
    std::string_view bytes(reinterpret_cast<const char*>(data), size);

    CDescriptionBuilder builder;
    CPageReader reader;
    // An empty folder keeps the process where it is. Without a stream (an
    // empty input) the reader answers 0 but keeps the builder.
    std::FILE* page = size > 0 ? ::fmemopen(const_cast<std::uint8_t*>(data), size, "rb") : nullptr;
    if (reader.ScanPage(page, "", &builder) != (page ? 1 : 0))
        std::abort();
    if (page)
        std::fclose(page);
    if (reader.ParseWorld(bytes) != 1)
        std::abort();

    TourDescription tour;
    TourTextError error;
    if (ParseTourText(bytes, tour, error)) {
        std::string text;
        if (!PrintTourText(tour, text, error))
            std::abort();
        TourDescription again;
        if (!ParseTourText(text, again, error) || !(again == tour))
            std::abort();
    }
    return 0;
}
