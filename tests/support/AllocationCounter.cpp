#include "AllocationCounter.h"

namespace {

// The counter of this thread while it counts. The hook sees every thread's
// allocations, and a thread_local of a plain pointer takes nothing from the
// allocator itself.
thread_local AllocationCounter* tCounter = nullptr;

#ifdef QUORVIN_SANITIZER_HOOKS
// The runtime takes a pair of hooks or none.
void ignoreFree(const volatile void*) {}
#endif

} // namespace

bool AllocationCounter::install()
{
#ifdef QUORVIN_SANITIZER_HOOKS
    // The runtime keeps a handful of hooks for the whole process.
    static const bool installed =
        __sanitizer_install_malloc_and_free_hooks(countAllocation, ignoreFree) != 0;
    return installed;
#else
    return false;
#endif
}

void AllocationCounter::start()
{
    allocations = 0;
    tCounter = this;
}

int AllocationCounter::stop()
{
    tCounter = nullptr;
    return allocations;
}

void AllocationCounter::countAllocation(const volatile void*, std::size_t)
{
    if (tCounter)
        ++tCounter->allocations;
}
