#pragma once

#include <functional>

namespace vorlinde {

// A small persistent pool of worker threads that renderers use to split a frame
// into independent strips. Callers stay single-threaded: Run returns only when
// every piece is done, and a nested or concurrent Run simply runs inline.
class CWorkerPool {
public:
    // The process-wide pool, one thread per core, started on first use.
    static CWorkerPool& Shared();

    // Number of threads Run can use (including the calling thread).
    int ThreadCount() const;

    // Work (in pixels) below which one more thread costs more than it saves:
    // waking a worker and its spin after the job take about as long as
    // rendering this many pixels on the calling thread.
    static constexpr long long kMinPixelsPerThread = 65536;

    // Calls fn(begin, end) on disjoint ranges covering [0, count), using at most
    // maxThreads threads (0 = all). Ranges are whole multiples of grain except the last.
    // pixelsPerItem > 0 says how much work one item is: each thread then gets
    // at least kMinPixelsPerThread pixels, so a small job wakes few workers or none.
    void Run(int count, int grain, int maxThreads, const std::function<void(int begin, int end)>& fn,
             long long pixelsPerItem = 0);

    // The threads a job of count items of pixelsPerItem each is worth, at most `threads`.
    static int ThreadsWorthIt(int count, long long pixelsPerItem, int threads);

    // Says no further job is coming soon (a frame is on the screen): workers
    // still spinning after the last job go to sleep now.
    void Settle();

    CWorkerPool(const CWorkerPool&) = delete;
    CWorkerPool& operator=(const CWorkerPool&) = delete;
    ~CWorkerPool();

private:
    explicit CWorkerPool(int threads);
    struct Impl;
    Impl* impl;
};

} // namespace vorlinde
