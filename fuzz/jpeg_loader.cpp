// Feeds arbitrary bytes to the JPEG decoder as an open stream.
#include <cstdint>
#include <cstdio>

#include "imaging/JpegLoader.h"
#include "imaging/MemoryImage.h"
#include "platform/MessageBox.h"

namespace {

// Messages would only flood the log; the decoder's paths stay the same.
class CSilentMessageBox final : public vorlinde::platform::IMessageBoxProvider {
public:
    int Show(const std::string&, const std::string&, unsigned) override { return vorlinde::platform::kIdOk; }
};

class CCountingProgress final : public vorlinde::IProgress {
public:
    void Begin(int) override { ++calls; }
    void Step(int) override { ++calls; }
    void End() override { ++calls; }
    int calls = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CSilentMessageBox silent;
    static const bool installed = (vorlinde::platform::SetMessageBoxProvider(&silent), true);
    (void)installed;
    if (size == 0)
        return 0;
    std::FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!file)
        return 0;
    // The real limits: what a stream declares is bounded by its own bytes
    // (fmemopen streams can be measured), so no input of the fuzzer's sizes
    // can ask for much memory.
    const vorlinde::CImageLimits limits;
    vorlinde::CMemoryImage image;
    CCountingProgress progress;
    vorlinde::LoadJpegImage(file, image, &progress, limits);
    std::fclose(file);
    return 0;
}
