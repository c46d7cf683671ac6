#pragma once

#include <atomic>
#include <thread>
#include <vector>

namespace samplegen {

// Calls body(i) for every i below count, spread over `threads` threads
// taking the next index as they finish.
template <typename Body>
void ParallelFor(int count, int threads, Body&& body)
{
    std::atomic<int> next{0};
    auto work = [&] {
        for (int i; (i = next++) < count;)
            body(i);
    };
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t)
        pool.emplace_back(work);
    work();
    for (std::thread& t : pool)
        t.join();
}

} // namespace samplegen
