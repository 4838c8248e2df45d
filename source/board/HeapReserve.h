#pragma once

#include <cstddef>

// Keeps a board thread's allocations off the process's memory map lock.
// Mapping, unmapping or protecting memory takes that lock for writing:
// while a project opens, with the window loading it and every decode
// thread opening its first song, a board thread that grew its heap or gave
// memory back waited 37-100 ms for it and its slots ran dry.
class HeapReserve
{
public:
    // Grows the allocator's heap of the calling thread once, as it starts,
    // and gives the blocks back at once: the heap keeps the room (see
    // keepMemoryMapped()), and what the thread allocates later finds it.
    static void forCurrentThread();
    static constexpr std::size_t kReserveBytes = std::size_t(8) << 20;
    static constexpr std::size_t kBlockBytes = std::size_t(64) << 10;

    // Lets the allocator keep the memory it once had: it commits a thread's
    // first memory at once and never decommits a free page (madvise, or an
    // mmap over it), which it does by default 25 ms after a page empties,
    // in the thread that owns it. Call before the board and decode threads
    // start. The resident memory stays at its peak.
    static void keepMemoryMapped();
};
