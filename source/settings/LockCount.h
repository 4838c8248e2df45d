#pragma once

#include <QtGlobal>

#include <atomic>

// The locks this thread has taken through Mutex and ReadWriteLock. A QMutex
// nobody holds is taken inline, with no call a test could catch from
// outside, so a thread that must never take a lock an ordinary thread takes
// (a board thread) is shown to take none by a count of its own. Only the
// thread itself adds to it; any thread may read it.
namespace LockCount {

inline thread_local std::atomic<quint64> taken{0};

inline void note()
{
    taken.store(taken.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

} // namespace LockCount
