#include "platform/WorkerPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

namespace vorlinde {
namespace {

// Every index of [0, count) exactly once, in ranges aligned to the grain.
void ExpectCovered(int count, int grain, const std::vector<std::pair<int, int>>& ranges)
{
    std::vector<int> hits(count, 0);
    for (auto [b, e] : ranges) {
        ASSERT_LE(0, b);
        ASSERT_LT(b, e);
        ASSERT_LE(e, count);
        EXPECT_EQ(b % grain, 0) << b;
        if (e != count) {
            EXPECT_EQ((e - b) % grain, 0) << b << ".." << e;
        }
        for (int i = b; i < e; ++i)
            ++hits[i];
    }
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(hits[i], 1) << "index " << i;
}

TEST(WorkerPool, CoversEveryIndexOnceInGrainedRanges)
{
    struct Case {
        int count, grain, maxThreads;
    };
    const Case cases[] = {{1, 64, 0}, {63, 64, 0}, {1920, 64, 0}, {1921, 64, 0}, {1000, 1, 0},
                          {5000, 7, 3}, {640, 64, 1}, {100, 0, 0},  {0, 64, 0}};
    CWorkerPool& pool = CWorkerPool::Shared();
    EXPECT_GE(pool.ThreadCount(), 1);
    for (const Case& c : cases) {
        std::mutex m;
        std::vector<std::pair<int, int>> ranges;
        pool.Run(c.count, c.grain, c.maxThreads, [&](int b, int e) {
            std::lock_guard lock(m);
            ranges.emplace_back(b, e);
        });
        if (c.count == 0) {
            EXPECT_TRUE(ranges.empty());
            continue;
        }
        ExpectCovered(c.count, c.grain > 0 ? c.grain : 1, ranges);
    }
}

TEST(WorkerPool, RespectsTheThreadLimit)
{
    CWorkerPool& pool = CWorkerPool::Shared();
    for (int limit : {1, 2}) {
        std::mutex m;
        std::set<std::thread::id> seen;
        pool.Run(4096, 1, limit, [&](int, int) {
            std::this_thread::sleep_for(std::chrono::microseconds(50));
            std::lock_guard lock(m);
            seen.insert(std::this_thread::get_id());
        });
        EXPECT_LE(static_cast<int>(seen.size()), limit);
    }
}

TEST(WorkerPool, TakesAThreadPerStripOnlyWhenTheStripIsWorthIt)
{
    constexpr long long kMin = CWorkerPool::kMinPixelsPerThread;
    struct Case {
        int count;
        long long pixelsPerItem;
        int threads;
        int expected;
    };
    const Case cases[] = {
        {548, 360, 16, int(548 * 360 / kMin)}, // the default window's frame: a few threads
        {100, 100, 16, 1},                     // a thumbnail: the caller alone
        {1920, 1080, 16, 16},                  // a full-screen frame: every thread
        {1920, 1080, 4, 4},                    // never more than allowed
        {1000, 0, 8, 8},                       // no work given: as many as allowed
        {0, 500, 8, 8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CWorkerPool::ThreadsWorthIt(c.count, c.pixelsPerItem, c.threads), c.expected)
            << c.count << " x " << c.pixelsPerItem;

    // A small job runs on the caller only.
    std::set<std::thread::id> seen;
    CWorkerPool::Shared().Run(64, 1, 0, [&](int, int) { seen.insert(std::this_thread::get_id()); }, 64);
    EXPECT_EQ(seen, std::set<std::thread::id>{std::this_thread::get_id()});
}

// A Run from inside a piece of work, or from a second thread while one is in
// progress, runs on its caller and finishes.
TEST(WorkerPool, NestedAndConcurrentRunsRunInline)
{
    CWorkerPool& pool = CWorkerPool::Shared();
    std::atomic<int> inner{0};
    pool.Run(64, 1, 0, [&](int b, int e) {
        for (int i = b; i < e; ++i)
            pool.Run(10, 1, 0, [&](int ib, int ie) { inner += ie - ib; });
    });
    EXPECT_EQ(inner.load(), 640);

    std::atomic<long> total{0};
    std::vector<std::thread> callers;
    for (int t = 0; t < 4; ++t) {
        callers.emplace_back([&] {
            for (int round = 0; round < 50; ++round)
                pool.Run(1000, 16, 0, [&](int b, int e) { total += e - b; });
        });
    }
    for (std::thread& t : callers)
        t.join();
    EXPECT_EQ(total.load(), 4L * 50 * 1000);
}

// Share of one core the process used in the pauses after each of `rounds`
// calls of `round`, as between the frames of an animation. The calling
// thread sleeps then, so what is counted is the workers' spinning; the
// rounds themselves are left out, so a loaded machine does not tip it.
template <class Round>
double PauseCpuShareOf(Round round, int rounds)
{
    auto cpuNow = [] {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
    };
    double cpu = 0, wall = 0;
    for (int i = 0; i < rounds; ++i) {
        round();
        const auto wallStart = std::chrono::steady_clock::now();
        const double cpuStart = cpuNow();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        cpu += cpuNow() - cpuStart;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    }
    return cpu / wall;
}

// Between frames the workers sleep: a job with one seat stirs one worker, not
// every core, and a settled pool stops spinning at once.
TEST(WorkerPool, IdleWorkersDoNotSpinBetweenFrames)
{
    CWorkerPool& pool = CWorkerPool::Shared();
    if (pool.ThreadCount() < 4)
        GTEST_SKIP() << "too few cores to tell spinning from work";
    auto nothing = [](int, int) {};
    pool.Run(pool.ThreadCount() * 64, 64, 0, nothing);  // the threads are up
    // Spinning 300 us after each 2 ms round costs every idle worker about a
    // seventh of a core; waking one costs a small fraction of that.
    const double limit = 0.05 * (pool.ThreadCount() - 1);
    const double small = PauseCpuShareOf([&] { pool.Run(128, 64, 2, nothing); }, 100);
    EXPECT_LT(small, limit) << "a job for two threads kept every worker spinning";
    const double settled = PauseCpuShareOf(
        [&] {
            pool.Run(pool.ThreadCount() * 64, 64, 0, nothing);
            pool.Settle();
        },
        100);
    EXPECT_LT(settled, limit) << "workers spun on after Settle";
}

} // namespace
} // namespace vorlinde
