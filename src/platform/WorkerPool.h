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

    // Calls fn(begin, end) on disjoint ranges covering [0, count), using at most
    // maxThreads threads (0 = all). Ranges are whole multiples of grain except the last.
    void Run(int count, int grain, int maxThreads, const std::function<void(int begin, int end)>& fn);

    CWorkerPool(const CWorkerPool&) = delete;
    CWorkerPool& operator=(const CWorkerPool&) = delete;
    ~CWorkerPool();

private:
    explicit CWorkerPool(int threads);
    struct Impl;
    Impl* impl;
};

} // namespace vorlinde
