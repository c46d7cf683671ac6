#pragma once

#include "platform/Clock.h"
#include "support/ScopedService.h"

#include <cstdint>
#include <numeric>
#include <vector>

namespace vorlinde::test {

// A clock that only moves when told to. Sleep returns at once, advancing the
// fake time by the request and recording it, so timed code runs at full speed
// and its pauses can be checked. Single-threaded use only.
class FakeClock final : public platform::IClock {
public:
    explicit FakeClock(std::uint32_t start = 0) : now(start) {}

    std::uint32_t Milliseconds() override { return now; }
    std::uint32_t TickCount() override { return now; }
    void Sleep(std::uint32_t ms) override
    {
        sleeps.push_back(ms);
        now += ms;
    }

    // Moves the time forward; wraps like the real 32-bit clock.
    void Advance(std::uint32_t ms) { now += ms; }
    std::uint32_t Now() const { return now; }

    // Every Sleep request so far, in order.
    const std::vector<std::uint32_t>& Sleeps() const { return sleeps; }
    std::uint64_t TotalSlept() const { return std::accumulate(sleeps.begin(), sleeps.end(), std::uint64_t{0}); }
    void ClearSleeps() { sleeps.clear(); }

private:
    std::uint32_t now;
    std::vector<std::uint32_t> sleeps;
};

// FakeClock clock; ScopedClock use(clock);  -- platform::GetClock() is the fake until scope end.
using ScopedClock = ScopedService<platform::IClock, platform::SetClock>;

} // namespace vorlinde::test
