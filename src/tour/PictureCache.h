#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "imaging/MemoryImage.h"
#include "imaging/ScenePicture.h"

namespace vorlinde {

// Prepared scene pictures kept below the tour's scenes, so that a jump or a
// return shows a scene without reading its file. Pictures come from one
// background thread that decodes, ahead of need, the pictures asked for, and
// from scenes giving their pixels up. What the cache holds, together with the
// picture being decoded, stays within the budget; the oldest go first.
//
// Every call comes from one thread (the user-interface thread). The
// background thread works on a picture of its own and touches nothing but the
// cache's state, under its lock; a picture changes hands only in Take.
class CPictureCache {
public:
    struct Request {
        std::string path;
        PictureSetup setup;
    };
    struct Counters {
        int decoded = 0;  // pictures the background thread made and kept
        int taken = 0;    // pictures handed to a scene
        int kept = 0;     // pictures of scenes that gave them up
    };

    CPictureCache() = default;
    // Stops the decode under way and joins the thread.
    ~CPictureCache();
    CPictureCache(const CPictureCache&) = delete;
    CPictureCache& operator=(const CPictureCache&) = delete;

    // Bytes the cache may hold; 0 keeps and decodes nothing. Pictures beyond
    // a smaller budget go at once, oldest first.
    void SetBudget(size_t bytes);

    // Replaces the requests still waiting by these, decoded in order. Pictures
    // already held for them count as newest; pictures held for earlier
    // requests may make room for them, these never push one another out (one
    // that finds no room is not decoded).
    void Prefetch(const std::vector<Request>& requests);
    // Forgets the requests not yet started.
    void CancelPending();
    // Moves the picture kept for image.path into `image` when it was prepared
    // as `setup` asks, writing its pan range back; a picture still being
    // decoded for that path is waited for. False leaves `image` alone.
    bool Take(CMemoryImage& image, PictureSetup& setup);
    // Moves a scene's prepared picture in (as newest) when it fits the budget,
    // making room from the oldest but never from `spare`'s picture.
    bool Keep(CMemoryImage& image, const PictureSetup& setup, const std::string& spare = std::string());
    // Drops every picture and request; a decode under way stops soon and its
    // picture is dropped.
    void Release();

    // ---- For tests and benchmarks ----
    // Until no request waits and no decode runs.
    void WaitUntilIdle();
    bool Holds(const std::string& path) const;
    int HeldCount() const;
    // Held pictures plus the one being decoded; the most that ever was.
    size_t HeldBytes() const;
    size_t PeakBytes() const;
    Counters Count() const;

private:
    struct Entry {
        std::string path;
        PictureSetup setup;      // as asked, before the pan range was derived
        double panRange = 0;     // as prepared
        std::unique_ptr<CMemoryImage> image;
        size_t bytes = 0;
        uint64_t batch = 0;
    };
    using Entries = std::list<Entry>;

    // Whether a picture prepared as `held` asks is what `asked` would make.
    static bool Fits(const PictureSetup& held, const PictureSetup& asked);
    void Work();
    // With the lock: room for `bytes`, made from pictures of earlier batches.
    bool Reserve(size_t bytes, uint64_t forBatch, Entries& dropped);
    // With the lock: evicts the oldest entries (of batches before `before`,
    // none for `spare`) until `bytes` more fit; false when they do not.
    bool MakeRoom(size_t bytes, uint64_t before, const std::string& spare, Entries& dropped);
    Entries::iterator Find(const std::string& path);
    Entries::const_iterator Find(const std::string& path) const;
    void NoteSize();

    mutable std::mutex mutex;
    std::condition_variable wake;   // work arrived, or stop
    std::condition_variable idle;   // a decode ended
    Entries entries;                // oldest first
    std::deque<Request> queue;
    std::string inFlight;
    size_t budget = 0;
    size_t heldBytes = 0;           // entries plus the reservation in flight
    size_t reserved = 0;
    size_t peakBytes = 0;
    uint64_t batch = 0;
    Counters counters;
    bool stopping = false;
    // Changes on Release and on stop: a decode of an earlier epoch gives up.
    std::atomic<uint64_t> epoch{0};
    std::thread worker;             // last: started on first use, joined first
};

} // namespace vorlinde
