#include "board/HeapReserve.h"

#include <array>
#include <cstdlib>

#ifdef QUORVIN_MIMALLOC
#include <mimalloc.h>
#endif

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

void HeapReserve::keepMemoryMapped()
{
#ifdef QUORVIN_MIMALLOC
    mi_option_set(mi_option_allow_decommit, 0);
    mi_option_set(mi_option_eager_commit_delay, 0);
#endif
    // The sanitizers' allocator, the only other one, takes no options.
}
