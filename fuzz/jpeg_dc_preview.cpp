// Feeds arbitrary bytes to the parallel preview decoder, split into tiny
// chunks so that guessing, meeting and decoding on in order all run. Whatever
// it decodes must be what the library's own 1/8 decode makes of the bytes.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "imaging/ImageStatus.h"
#include "imaging/JpegDcPreview.h"
#include "platform/MessageBox.h"

namespace {

class CSilentMessageBox final : public vorlinde::platform::IMessageBoxProvider {
public:
    int Show(const std::string&, const std::string&, unsigned) override { return vorlinde::platform::kIdOk; }
};

class CPictureSink final : public vorlinde::IJpegRowSink {
public:
    int Begin(uint32_t w, uint32_t h) override
    {
        width = w;
        bgr.assign(size_t{w} * h * 3, 0);
        return vorlinde::kImageOk;
    }
    void Row(uint32_t index, const uint8_t* row) override
    {
        std::memcpy(bgr.data() + size_t{index} * width * 3, row, size_t{width} * 3);
    }
    uint32_t width = 0;
    std::vector<uint8_t> bgr;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CSilentMessageBox silent;
    static const bool installed = (vorlinde::platform::SetMessageBoxProvider(&silent), true);
    (void)installed;
    CPictureSink parallel;
    if (vorlinde::CJpegDcPreview::Decode(data, size, parallel, 3, vorlinde::CImageLimits{}, 7) != vorlinde::kImageOk)
        return 0;
    std::FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!file)
        return 0;
    vorlinde::CJpegDecodeOptions options;
    options.scaleDenominator = 8;
    options.quiet = true;
    options.quick = true;
    CPictureSink library;
    const int status = vorlinde::DecodeJpeg(file, library, nullptr, vorlinde::CImageLimits{}, options);
    std::fclose(file);
    if (status != vorlinde::kImageOk || library.bgr != parallel.bgr)
        __builtin_trap();
    return 0;
}
