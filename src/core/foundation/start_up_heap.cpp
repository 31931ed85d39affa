#include "core/foundation/start_up_heap.h"

#if defined(__GLIBC__) && defined(__linux__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#endif

// The sanitizers bring their own allocator, which ignores these settings.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define PONTUM_START_UP_HEAP 0
#elif defined(__GLIBC__) && defined(__linux__) && defined(MADV_POPULATE_WRITE)
#define PONTUM_START_UP_HEAP 1
#else
#define PONTUM_START_UP_HEAP 0
#endif

namespace StartUpHeap {

#if PONTUM_START_UP_HEAP

namespace {

// glibc's defaults, as mallopt(3) gives them.
constexpr int kDefaultThreshold = 128 * 1024;

char *g_reserved = nullptr;
std::size_t g_reservedBytes = 0;

} // namespace

bool reserve()
{
    if (g_reserved)
        return true;
    // A block of the reserved size (and its bookkeeping) comes from the heap, and freeing it keeps
    // the heap that large.
    if (mallopt(M_MMAP_THRESHOLD, int(2 * kReservedBytes)) != 1 || mallopt(M_TOP_PAD, int(kReservedBytes)) != 1
        || mallopt(M_TRIM_THRESHOLD, int(2 * kReservedBytes)) != 1)
        return false;
    const std::size_t mappedBefore = mallinfo2().hblks;
    char *const block = static_cast<char *>(std::malloc(kReservedBytes));
    // Only heap memory is faulted in: a block mapped apart (the heap could not grow) is gone
    // again with the free.
    const bool fromHeap = block && mallinfo2().hblks == mappedBefore;
    std::free(block);
    if (!fromHeap)
        return false;
    const std::uintptr_t pageSize = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const std::uintptr_t start = (reinterpret_cast<std::uintptr_t>(block) + pageSize - 1) & ~(pageSize - 1);
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(block) + kReservedBytes) & ~(pageSize - 1);
    g_reserved = reinterpret_cast<char *>(start);
    g_reservedBytes = std::size_t(end - start);
    return true;
}

bool prefault()
{
    // Populating writes nothing: the heap may be in use meanwhile.
    return g_reserved && madvise(g_reserved, g_reservedBytes, MADV_POPULATE_WRITE) == 0;
}

void release()
{
    if (!g_reserved)
        return;
    mallopt(M_MMAP_THRESHOLD, kDefaultThreshold);
    mallopt(M_TOP_PAD, kDefaultThreshold);
    mallopt(M_TRIM_THRESHOLD, kDefaultThreshold);
    malloc_trim(0);
    g_reserved = nullptr;
    g_reservedBytes = 0;
}

#else

bool reserve()
{
    return false;
}

bool prefault()
{
    return false;
}

void release() {}

#endif

} // namespace StartUpHeap
