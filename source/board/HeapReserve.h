#pragma once

#include <cstddef>

// Grows the allocator's heap of the calling thread once, as it starts, and
// gives the storage back at once. glibc grows a thread's heap with
// mprotect, which needs the process's memory map lock for writing: while a
// project opens, with the window loading it and every decode thread opening
// its first song, a board thread growing its heap waited 37-100 ms for that
// lock and its slots ran dry. Grown once to this size, the heap keeps it
// (see keepBlocksInHeaps()) and later growth within it needs no mprotect.
class HeapReserve
{
public:
    static constexpr std::size_t kReserveBytes = std::size_t(8) << 20;
    // Below glibc's smallest mmap threshold (128 KB), so the blocks come
    // from the thread's heap and not from mappings of their own.
    static constexpr std::size_t kBlockBytes = std::size_t(64) << 10;

    static void forCurrentThread();

    // Lets every thread started from now on take an allocator arena of its
    // own. glibc shares its arenas among threads once there are more than
    // eight per core (fewer cores, sooner), and a board thread that shares
    // one with a decode thread waits for the arena's lock, which has no
    // priority inheritance, while the decode thread allocates: 10-40 ms at
    // a time as a project opened. Call before the board and decode threads
    // start; it costs a few megabytes of resident memory.
    static void separateArenas();
    static constexpr int kArenaMax = 1024;

    // Keeps blocks below kMappedFrom in the threads' heaps and the heaps'
    // free tops below kTrimFrom mapped. By default glibc maps a block of
    // 128 KB or more on its own (mmap) and unmaps it when freed (munmap),
    // and gives a heap's free top back (madvise) once it passes 128 KB; the
    // first two take the process's memory map lock for writing, the last for
    // reading. As the project reached the boards, a board thread whose page
    // queue grew to 4,096 values (229 KB) waited 87 ms in mmap for that
    // lock, behind the decode threads mapping their first songs' buffers,
    // and its slots ran dry. With these, a board thread allocates within the
    // heap it reserved at its start (forCurrentThread()). Call before the
    // board and decode threads start.
    static void keepBlocksInHeaps();
    // glibc's largest: half the size of a thread's heap (64 MB).
    static constexpr std::size_t kMappedFrom = std::size_t(32) << 20;
    // Above kReserveBytes, so that a board thread keeps its reserve.
    static constexpr std::size_t kTrimFrom = std::size_t(16) << 20;
};
