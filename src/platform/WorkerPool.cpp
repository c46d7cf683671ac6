#include "platform/WorkerPool.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vorlinde {

namespace {

inline void CpuRelax()
{
#if defined(__SSE2__)
    _mm_pause();
#else
    std::this_thread::yield();
#endif
}

// Workers that took part in a job keep spinning this long before they sleep,
// so that the next job of the same frame (a frame runs several in a row)
// finds them awake. Frames of an animation are milliseconds apart: spinning
// across them would only burn the cores.
constexpr auto kSpinTime = std::chrono::microseconds(300);

thread_local bool tInsidePool = false;

} // namespace

// One job at a time. The caller publishes it under the mutex and bumps the
// generation; workers take a seat (at most maxThreads - 1 of them), pull
// chunks from an atomic cursor and leave. The caller closes the job before it
// waits for the seated workers, so no late worker can enter a finished job.
struct CWorkerPool::Impl {
    std::vector<std::thread> threads;
    std::mutex mutex;
    std::condition_variable wake;
    std::atomic<uint64_t> generation{0};
    std::atomic<uint64_t> settled{0};  // bumped by Settle
    bool stop = false;

    std::mutex runMutex;  // held by the one Run in progress

    // The job, guarded by mutex while it is published or closed.
    const std::function<void(int, int)>* fn = nullptr;
    int count = 0;
    int chunk = 1;
    bool open = false;
    int seats = 0;
    std::atomic<int> cursor{0};
    std::atomic<int> remaining{0};
    std::atomic<int> seated{0};

    // Pulls chunks until the cursor passes the end.
    void Work(const std::function<void(int, int)>& job, int total, int step)
    {
        for (;;) {
            const int begin = cursor.fetch_add(step, std::memory_order_relaxed);
            if (begin >= total)
                return;
            const int end = std::min(total, begin + step);
            job(begin, end);
            remaining.fetch_sub(end - begin, std::memory_order_acq_rel);
        }
    }

    void WorkerLoop()
    {
        tInsidePool = true;
        uint64_t seen = 0;
        bool worked = false;
        uint64_t settledWhenSeated = 0;  // a Settle after this ends the spin
        for (;;) {
            // Only a worker that had a seat spins: one woken for a job that
            // was already full goes straight back to sleep.
            const auto spinUntil = std::chrono::steady_clock::now() + kSpinTime;
            while (worked && generation.load(std::memory_order_acquire) == seen &&
                   settled.load(std::memory_order_relaxed) == settledWhenSeated) {
                if (std::chrono::steady_clock::now() >= spinUntil)
                    break;
                for (int i = 0; i < 64; ++i)
                    CpuRelax();
            }
            worked = false;
            std::unique_lock lock(mutex);
            wake.wait(lock, [&] { return stop || generation.load(std::memory_order_relaxed) != seen; });
            if (stop)
                return;
            seen = generation.load(std::memory_order_relaxed);
            if (!open || seats == 0)
                continue;
            worked = true;
            settledWhenSeated = settled.load(std::memory_order_relaxed);
            --seats;
            seated.fetch_add(1, std::memory_order_relaxed);
            const std::function<void(int, int)>& job = *fn;
            const int total = count, step = chunk;
            lock.unlock();
            Work(job, total, step);
            seated.fetch_sub(1, std::memory_order_release);
        }
    }
};

CWorkerPool& CWorkerPool::Shared()
{
    static CWorkerPool pool(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
    return pool;
}

CWorkerPool::CWorkerPool(int threads) : impl(new Impl)
{
    for (int i = 1; i < threads; ++i)
        impl->threads.emplace_back([this] { impl->WorkerLoop(); });
}

CWorkerPool::~CWorkerPool()
{
    {
        std::lock_guard lock(impl->mutex);
        impl->stop = true;
    }
    impl->wake.notify_all();
    for (std::thread& t : impl->threads)
        t.join();
    delete impl;
}

int CWorkerPool::ThreadCount() const
{
    return static_cast<int>(impl->threads.size()) + 1;
}

void CWorkerPool::Settle()
{
    impl->settled.fetch_add(1, std::memory_order_relaxed);
}

int CWorkerPool::ThreadsWorthIt(int count, long long pixelsPerItem, int threads)
{
    if (pixelsPerItem <= 0 || count <= 0)
        return threads;
    const long long worth = std::max(1LL, (count * pixelsPerItem) / kMinPixelsPerThread);
    return static_cast<int>(std::min<long long>(threads, worth));
}

void CWorkerPool::Run(int count, int grain, int maxThreads, const std::function<void(int begin, int end)>& fn,
                      long long pixelsPerItem)
{
    if (count <= 0)
        return;
    grain = std::max(grain, 1);
    const int grains = (count - 1) / grain + 1;
    int threads = ThreadCount();
    if (maxThreads > 0)
        threads = std::min(threads, maxThreads);
    threads = std::min(threads, grains);
    threads = ThreadsWorthIt(count, pixelsPerItem, threads);

    std::unique_lock run(impl->runMutex, std::defer_lock);
    if (threads <= 1 || tInsidePool || !run.try_lock()) {
        fn(0, count);
        return;
    }

    // A few chunks per thread balance uneven pieces without much traffic on the cursor.
    const int chunk = grain * std::max(1, grains / (threads * 4));
    {
        std::lock_guard lock(impl->mutex);
        impl->fn = &fn;
        impl->count = count;
        impl->chunk = chunk;
        impl->seats = threads - 1;
        impl->cursor.store(0, std::memory_order_relaxed);
        impl->remaining.store(count, std::memory_order_relaxed);
        impl->open = true;
        impl->generation.fetch_add(1, std::memory_order_release);
    }
    // Wake only as many sleepers as there are seats; a small job on a large
    // machine would otherwise stir every core for each frame.
    if (threads - 1 >= static_cast<int>(impl->threads.size())) {
        impl->wake.notify_all();
    } else {
        for (int i = 0; i < threads - 1; ++i)
            impl->wake.notify_one();
    }

    tInsidePool = true;
    impl->Work(fn, count, chunk);
    tInsidePool = false;

    for (int spins = 0; impl->remaining.load(std::memory_order_acquire) > 0; ++spins) {
        if (spins < 4096)
            CpuRelax();
        else
            std::this_thread::yield();
    }
    {
        std::lock_guard lock(impl->mutex);
        impl->open = false;
        impl->fn = nullptr;
    }
    while (impl->seated.load(std::memory_order_acquire) > 0)
        std::this_thread::yield();
}

} // namespace vorlinde
