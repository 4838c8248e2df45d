#pragma once

#include "settings/Mutex.h"

#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class LogRing;

// The ordinary thread that writes out the lines of the log rings (see
// LogRing). A write that waits (standard error a pipe nobody reads) holds
// up this thread only; the rings meanwhile fill and drop.
class LogWriter
{
public:
    // How long lines may wait in a ring before they are written out.
    static constexpr int kDrainMs = 20;

    // The program's writer. Never destroyed: a thread stuck in a write must
    // not hold up the program's end.
    static LogWriter& shared();

    // Writes out ring's lines for as long as its owner keeps it, and what
    // it still holds once the owner let go of it: the owner's thread never
    // writes out its own last lines. The thread is started by the first
    // call: make that from an ordinary thread, so it keeps that thread's
    // scheduling.
    void watch(const std::shared_ptr<LogRing>& ring);

private:
    LogWriter() = default;
    void run();
    std::vector<std::shared_ptr<LogRing>> takeRings();
    void forget(const std::shared_ptr<LogRing>& ring);

    Mutex ringsLock;
    std::vector<std::shared_ptr<LogRing>> rings GUARDED_BY(ringsLock);
    std::thread thread;
};
