#pragma once

#include <cstdint>

namespace vorlinde::platform {

// Time source of the frame loop and the cross-fade. Both readings are
// milliseconds in unsigned 32-bit arithmetic that wraps after about 49.7 days,
// so callers measure intervals as unsigned differences, never by comparing
// two readings.
class IClock {
public:
    virtual ~IClock() = default;
    // Millisecond clock of the cross-fade (wrapping).
    virtual std::uint32_t Milliseconds() = 0;
    // Millisecond tick count of the frame-time measure (wrapping).
    virtual std::uint32_t TickCount() = 0;
    // Blocks the calling thread for at least ms milliseconds.
    virtual void Sleep(std::uint32_t ms) = 0;
};

// The real clock: a monotonic clock counted from the object's construction.
class CSteadyClock final : public IClock {
public:
    CSteadyClock();
    std::uint32_t Milliseconds() override;
    std::uint32_t TickCount() override;
    void Sleep(std::uint32_t ms) override;

private:
    std::int64_t startNs;
};

// The process-wide clock. SetClock installs a replacement (nullptr restores
// the real clock) and answers the one it replaced, nullptr for the real one.
// The replacement must outlive its installation.
IClock* SetClock(IClock* clock);
IClock& GetClock();

} // namespace vorlinde::platform
