#include "platform/MemoryAdvice.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace vorlinde::platform {

namespace {

#if defined(__linux__)
constexpr uintptr_t kPage = 4096;
constexpr uintptr_t kHugePage = uintptr_t{2} << 20;

// Advises the pages of `page` bytes that lie wholly inside [data, data + size)
// or, outward, every one it touches.
void AdvisePages(void* data, size_t size, uintptr_t page, bool outward, int advice)
{
    if (!data || size == 0)
        return;
    const uintptr_t first = reinterpret_cast<uintptr_t>(data);
    const uintptr_t begin = outward ? first & ~(page - 1) : (first + page - 1) & ~(page - 1);
    const uintptr_t end = outward ? first + size : (first + size) & ~(page - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, advice);
}
#endif

} // namespace

void AdviseLargeBuffer([[maybe_unused]] void* data, [[maybe_unused]] size_t size)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // Only whole huge pages inside the buffer: the advice must not reach
    // memory the buffer does not own.
    if (size >= 2 * kHugePage)
        AdvisePages(data, size, kHugePage, false, MADV_HUGEPAGE);
#endif
}

void AdviseSparseBuffer([[maybe_unused]] void* data, [[maybe_unused]] size_t size)
{
#if defined(__linux__) && defined(MADV_NOHUGEPAGE)
    AdvisePages(data, size, kPage, false, MADV_NOHUGEPAGE);
#endif
}

void PrefaultForWriting([[maybe_unused]] void* data, [[maybe_unused]] size_t size)
{
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    // Populating leaves the bytes as they are, so pages the buffer shares
    // with its neighbours may be taken whole.
    AdvisePages(data, size, kPage, true, MADV_POPULATE_WRITE);
#endif
}

} // namespace vorlinde::platform
