#pragma once

namespace vorlinde {

// Progress sink for loaders and conversions. It may be absent wherever it is
// passed; callers then skip every call.
class IProgress {
public:
    virtual ~IProgress() = default;
    virtual void Begin(int phase) = 0;   // 1: depth reduction; 0: palette or JPEG decoding
    virtual void Step(int percent) = 0;
    virtual void End() = 0;
    // Whether the user asked to stop: a loader that sees it gives up as if
    // the file could not be read. Asked after each Step.
    virtual bool Cancelled() { return false; }
};

} // namespace vorlinde
