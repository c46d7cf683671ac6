/*
 * Gives the process one replaceable millisecond clock. GetClock reads an atomic pointer and falls
 * back to a steady clock built on first use, so null stands for the real clock in both directions
 * of SetClock.
 */
#include "platform/Clock.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace vorlinde::platform {

namespace {

std::int64_t SteadyNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::atomic<IClock*> installedClock{nullptr};

IClock& RealClock()
{
    static CSteadyClock clock;
    return clock;
}

} // namespace

CSteadyClock::CSteadyClock() : startNs(SteadyNanoseconds()) {}

std::uint32_t CSteadyClock::Milliseconds()
{
    // Conversion to the unsigned 32-bit type is modulo 2^32: the wrap.
    return static_cast<std::uint32_t>((SteadyNanoseconds() - startNs) / 1000000);
}

std::uint32_t CSteadyClock::TickCount()
{
    return Milliseconds();
}

void CSteadyClock::Sleep(std::uint32_t ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

IClock* SetClock(IClock* clock)
{
    return installedClock.exchange(clock);
}

IClock& GetClock()
{
    IClock* clock = installedClock.load();
    return clock ? *clock : RealClock();
}

} // namespace vorlinde::platform
