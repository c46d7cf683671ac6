/*
 * Keeps prepared pictures in memory under a byte budget and decodes requested ones ahead on one
 * worker thread. Prefetch replaces the queue and starts the worker on first need; Work decodes
 * without the lock and adds the result to entries; Take moves a picture out to the caller and Keep
 * moves one in. One mutex guards the queue, the entries and the byte counts. Entries run from
 * least to most recently used, so eviction begins at the front. Raising epoch makes a running
 * decode's result unwanted.
 */
#include "tour/PictureCache.h"

#include <algorithm>
#include <utility>

#include "imaging/ImageStatus.h"
#include "platform/Progress.h"

namespace vorlinde {

namespace {

// Lets a background decode stop between rows once its epoch is over.
class CEpochProgress final : public IProgress {
public:
    CEpochProgress(const std::atomic<uint64_t>& epoch, uint64_t started) : epoch(epoch), started(started) {}
    void Begin(int) override {}
    void Step(int) override {}
    void End() override {}
    bool Cancelled() override { return epoch.load(std::memory_order_relaxed) != started; }

private:
    const std::atomic<uint64_t>& epoch;
    uint64_t started;
};

size_t PictureBytes(const CMemoryImage& image)
{
    return size_t(image.stride) * image.height;
}

} // namespace

CPictureCache::~CPictureCache()
{
    {
        // Set under the mutex so that the worker cannot test stopping, miss the change and sleep
        // through the wake-up. The raised epoch lets a running decode stop early, which shortens
        // the join.
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
        queue.clear();
        ++epoch;
    }
    wake.notify_all();
    if (worker.joinable())
        worker.join();
}

// With 360 asked, a picture held with 0 or 180 fits and Take hands back 360; with 0 asked, one
// held with 180 does not fit.
bool CPictureCache::Fits(const PictureSetup& held, const PictureSetup& asked)
{
    // The pixels depend on depth, palette and layout only; a pan range asked
    // for passes through preparation unchanged, a derived one must have been
    // derived the same way.
    return held.screenDepth == asked.screenDepth && held.needsPalette == asked.needsPalette &&
           held.projection == asked.projection && (asked.panRange != 0 || held.panRange == 0);
}

CPictureCache::Entries::iterator CPictureCache::Find(const std::string& path)
{
    return std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.path == path; });
}

CPictureCache::Entries::const_iterator CPictureCache::Find(const std::string& path) const
{
    return std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.path == path; });
}

void CPictureCache::NoteSize()
{
    peakBytes = std::max(peakBytes, heldBytes);
}

void CPictureCache::SetBudget(size_t bytes)
{
    // Declared before the lock, so it is destroyed after the unlock and large buffers are freed
    // with the mutex released.
    Entries dropped;
    std::lock_guard<std::mutex> lock(mutex);
    budget = bytes;
    while (!entries.empty() && heldBytes > budget) {
        heldBytes -= entries.front().bytes;
        dropped.splice(dropped.end(), entries, entries.begin());
    }
}

// Evicts from the front until the new bytes fit, passing over the spare path and entries whose
// batch is before or later. With a budget of 100 and entries of 40, 30 and 20, asking for 30 drops
// just the 40, as 50 + 30 fits. On false, entries already moved to dropped stay evicted.
bool CPictureCache::MakeRoom(size_t bytes, uint64_t before, const std::string& spare, Entries& dropped)
{
    if (bytes > budget)
        return false;
    for (auto it = entries.begin(); it != entries.end() && heldBytes + bytes > budget;) {
        if (it->batch >= before || (!spare.empty() && it->path == spare)) {
            ++it;
            continue;
        }
        heldBytes -= it->bytes;
        const auto next = std::next(it);
        dropped.splice(dropped.end(), entries, it);
        it = next;
    }
    return heldBytes + bytes <= budget;
}

bool CPictureCache::Reserve(size_t bytes, uint64_t forBatch, Entries& dropped)
{
    if (!MakeRoom(bytes, forBatch, std::string(), dropped))
        return false;
    // From here on heldBytes includes the decode under way, so Keep cannot give the same room
    // away; Work takes the amount out again when the decode ends.
    reserved = bytes;
    heldBytes += bytes;
    NoteSize();
    return true;
}

void CPictureCache::Prefetch(const std::vector<Request>& requests)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (stopping)
            return;
        // Entries renewed below get this new number, so decoding the other pictures of the same
        // request list cannot evict them.
        ++batch;
        queue.clear();
        if (budget == 0)
            return;
        for (const Request& request : requests) {
            const auto held = Find(request.path);
            if (held != entries.end() && Fits(held->setup, request.setup)) {
                held->batch = batch;
                entries.splice(entries.end(), entries, held);
                continue;
            }
            if (request.path != inFlight)
                queue.push_back(request);
        }
        if (queue.empty())
            return;
        if (!worker.joinable())
            worker = std::thread([this] { Work(); });
    }
    wake.notify_one();
}

void CPictureCache::CancelPending()
{
    std::lock_guard<std::mutex> lock(mutex);
    queue.clear();
}

void CPictureCache::Work()
{
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        wake.wait(lock, [this] { return stopping || !queue.empty(); });
        if (stopping)
            return;
        const Request request = std::move(queue.front());
        queue.pop_front();
        inFlight = request.path;
        const uint64_t forBatch = batch;
        const uint64_t started = epoch.load();
        lock.unlock();

        auto image = std::make_unique<CMemoryImage>();
        PictureSetup setup = request.setup;
        CEpochProgress progress(epoch, started);
        Entries dropped;
        const PictureAdmission admit = [&](size_t bytes) {
            std::lock_guard<std::mutex> guard(mutex);
            return epoch.load() == started && Reserve(bytes, forBatch, dropped);
        };
        const int status = ReadPreparedPictureAhead(*image, request.path, setup, &progress, admit);

        lock.lock();
        const size_t bytes = reserved;
        // The reservation comes out first and is added again if the picture is kept, so a failed
        // or outdated decode leaves no bytes counted.
        heldBytes -= reserved;
        reserved = 0;
        inFlight.clear();
        if (status == kImageOk && epoch.load() == started && image->HasPixels()) {
            // A scene may have kept its own picture for this path meanwhile.
            const auto older = Find(request.path);
            if (older != entries.end()) {
                heldBytes -= older->bytes;
                dropped.splice(dropped.end(), entries, older);
            }
            // The setup is stored as asked, for Fits, and the pan range as preparation left it,
            // for Take.
            entries.push_back(Entry{request.path, request.setup, setup.panRange, std::move(image), bytes, forBatch});
            heldBytes += bytes;
            ++counters.decoded;
        }
        idle.notify_all();
        // Large buffers are given back without the lock.
        lock.unlock();
        image.reset();
        dropped.clear();
        lock.lock();
    }
}

bool CPictureCache::Take(CMemoryImage& image, PictureSetup& setup)
{
    std::unique_ptr<CMemoryImage> held;
    double panRange = 0;
    {
        std::unique_lock<std::mutex> lock(mutex);
        std::erase_if(queue, [&](const Request& r) { return r.path == image.path; });
        // Half decoded is nearer than not started.
        idle.wait(lock, [&] { return inFlight != image.path; });
        // Work clears inFlight and adds the entry under one hold of the mutex, so a decode that
        // was waited for and kept is found here.
        const auto found = Find(image.path);
        if (found == entries.end())
            return false;
        const bool fits = Fits(found->setup, setup);
        panRange = setup.panRange != 0 ? setup.panRange : found->panRange;
        held = std::move(found->image);
        heldBytes -= found->bytes;
        entries.erase(found);
        // A picture that does not fit has left the cache all the same; image and setup stay
        // unchanged.
        if (!fits)
            return false;
        ++counters.taken;
    }
    image.Adopt(std::move(held->pixels), held->width, held->height, held->stride, held->depth);
    image.palette = std::move(held->palette);
    image.colorTable = std::move(held->colorTable);
    setup.panRange = panRange;
    return true;
}

bool CPictureCache::Keep(CMemoryImage& image, const PictureSetup& setup, const std::string& spare)
{
    if (!image.HasPixels())
        return false;
    const size_t bytes = PictureBytes(image);
    Entries dropped;
    std::lock_guard<std::mutex> lock(mutex);
    if (stopping)
        return false;
    const auto older = Find(image.path);
    if (older != entries.end()) {
        heldBytes -= older->bytes;
        dropped.splice(dropped.end(), entries, older);
    }
    // UINT64_MAX switches the batch protection off, leaving spare as the one path passed over. On
    // false, image still has its pixels, but an older entry for its path is gone.
    if (!MakeRoom(bytes, UINT64_MAX, spare, dropped))
        return false;
    auto held = std::make_unique<CMemoryImage>();
    held->Adopt(std::move(image.pixels), image.width, image.height, image.stride, image.depth);
    held->palette = std::move(image.palette);
    held->colorTable = std::move(image.colorTable);
    held->SetPath(image.path.c_str());
    image.Free();
    // Braced values are evaluated left to right, so the path is read before held is moved away.
    entries.push_back(Entry{held->path, setup, setup.panRange, std::move(held), bytes, batch});
    heldBytes += bytes;
    NoteSize();
    ++counters.kept;
    return true;
}

void CPictureCache::Release()
{
    Entries dropped;
    std::lock_guard<std::mutex> lock(mutex);
    ++epoch;
    queue.clear();
    dropped.swap(entries);
    // A running decode keeps its reservation in the total until Work subtracts it; starting from
    // zero would make that subtraction go below zero.
    heldBytes = reserved;
}

void CPictureCache::WaitUntilIdle()
{
    std::unique_lock<std::mutex> lock(mutex);
    // Both tests are needed: Work takes a request off the queue before decoding it, so an empty
    // queue can still leave one in flight.
    idle.wait(lock, [this] { return queue.empty() && inFlight.empty(); });
}

bool CPictureCache::Holds(const std::string& path) const
{
    std::lock_guard<std::mutex> lock(mutex);
    return Find(path) != entries.end();
}

int CPictureCache::HeldCount() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return int(entries.size());
}

size_t CPictureCache::HeldBytes() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return heldBytes;
}

size_t CPictureCache::PeakBytes() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return peakBytes;
}

CPictureCache::Counters CPictureCache::Count() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return counters;
}

} // namespace vorlinde
