#pragma once

#include "SanitizerAllocatorHooks.h"

#include <cstddef>

// Counts what the calling thread takes from the allocator between start()
// and stop(), through AddressSanitizer's malloc hook: a test proves that a
// path allocates nothing. Only a build with the hooks can count; elsewhere
// the test skips.
class AllocationCounter
{
public:
#ifdef QUORVIN_SANITIZER_HOOKS
    static constexpr bool kAvailable = true;
#else
    static constexpr bool kAvailable = false;
#endif

    // Installs the hook, once for the process. False when the build has no
    // hooks or the runtime has no room for another.
    static bool install();

    // Counts this thread's allocations from now on, from zero.
    void start();
    // Stops counting; the allocations since start().
    int stop();

private:
    static void countAllocation(const volatile void* block, std::size_t size);

    int allocations = 0;
};
