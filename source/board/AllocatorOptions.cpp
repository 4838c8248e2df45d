#include "board/AllocatorOptions.h"

#ifdef QUORVIN_MIMALLOC
#include <mimalloc.h>
#endif

void AllocatorOptions::keepMemoryMapped()
{
#ifdef QUORVIN_MIMALLOC
    mi_option_set(mi_option_allow_decommit, 0);
    mi_option_set(mi_option_eager_commit_delay, 0);
#endif
    // The sanitizers' allocator, the only other one, takes no options.
}
