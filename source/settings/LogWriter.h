#pragma once

#include "settings/Mutex.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class LogRing;

// The ordinary thread that writes out the lines of the log rings (see
// LogRing). A write that waits (standard error a pipe nobody reads) holds
// up this thread only; the rings meanwhile fill and drop. It sleeps on a
// file of its own (an eventfd) that a ring rings when a line finds it
// empty, so an idle program does not wake it fifty times a second; it
// looks at its rings once per kIdleMs besides.
class LogWriter
{
public:
    static constexpr int kIdleMs = 1000;

    // The program's writer. Never destroyed: a thread stuck in a write must
    // not hold up the program's end.
    static LogWriter& shared();

    // Writes out ring's lines until the ring is closed (LogRing::close()),
    // and what it holds then, and lets go of it: its owner never writes out
    // its own last lines. The thread is started by the first call: make
    // that from an ordinary thread, so it keeps that thread's scheduling.
    void watch(const std::shared_ptr<LogRing>& ring);

    // The only way tests reach the writer's inside.
    class TestSeam;

private:
    LogWriter();
    void run();
    std::vector<std::shared_ptr<LogRing>> takeRings();
    void forget(const std::shared_ptr<LogRing>& ring);
    void sleep();
    void wake();

    Mutex ringsLock;
    std::vector<std::shared_ptr<LogRing>> rings GUARDED_BY(ringsLock);
    std::thread thread;
    const int wakeFd;
    std::atomic<int> idleMs{kIdleMs};
    std::atomic<bool> asleep{false};
};

class LogWriter::TestSeam
{
public:
    // The longest sleep between two looks: tests make it long enough that
    // only a ring's wake brings their lines.
    static void setIdleMs(LogWriter& writer, int ms)
    {
        writer.idleMs.store(ms);
        writer.wake();
    }
    // True while the writer sleeps with nothing left to write.
    static bool asleep(const LogWriter& writer) { return writer.asleep.load(); }
    // Rings whose owner let go of them and whose last lines the writer has
    // not written out yet.
    static int closedRings(LogWriter& writer);
};
