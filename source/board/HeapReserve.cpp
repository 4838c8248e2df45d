#include "board/HeapReserve.h"

#include <array>
#include <cstdlib>

#include <malloc.h>

void HeapReserve::forCurrentThread()
{
    std::array<void*, kReserveBytes / kBlockBytes> blocks{};
    for (void*& block : blocks) {
        block = std::malloc(kBlockBytes);
        // Written, so that no compiler leaves out the pair of calls.
        if (block)
            static_cast<volatile char*>(block)[0] = 0;
    }
    for (void* block : blocks)
        std::free(block);
}

void HeapReserve::separateArenas()
{
#ifdef M_ARENA_MAX
    mallopt(M_ARENA_MAX, kArenaMax);
#endif
}

void HeapReserve::keepBlocksInHeaps()
{
#if defined(M_MMAP_THRESHOLD) && defined(M_TRIM_THRESHOLD)
    mallopt(M_MMAP_THRESHOLD, int(kMappedFrom));
    mallopt(M_TRIM_THRESHOLD, int(kTrimFrom));
#endif
}
