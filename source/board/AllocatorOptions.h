#pragma once

// Keeps a board thread's allocations off the process's memory map lock.
// Mapping, unmapping or protecting memory takes that lock for writing:
// while a project opens, with the window loading it and every decode
// thread opening its first song, a board thread that grew its heap or gave
// memory back waited 37-100 ms for it and its slots ran dry.
class AllocatorOptions
{
public:
    // Lets the allocator keep the memory it once had: it commits a thread's
    // first memory at once and never decommits a free page (an mmap over
    // it), which it does by default 25 ms after a page empties, in the
    // thread that owns it. A board thread's engines take their storage as
    // the thread starts; what its ticks allocate later finds room in
    // memory already mapped (the first touch of a page still faults, which
    // takes no memory map lock since Linux 6.4, and takes it for reading
    // before). Call before the board and decode threads start. The resident
    // memory stays at its peak.
    static void keepMemoryMapped();
};
