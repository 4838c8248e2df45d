#include "settings/LogWriter.h"

#include "settings/LogRing.h"
#include "settings/MutexLocker.h"
#include "settings/ThreadName.h"

#include <QtGlobal>

#include <algorithm>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

LogWriter& LogWriter::shared()
{
    static LogWriter* writer = new LogWriter;
    return *writer;
}

LogWriter::LogWriter() : wakeFd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
    if (wakeFd < 0)
        qFatal("LogWriter: no eventfd");
}

void LogWriter::watch(const std::shared_ptr<LogRing>& ring)
{
    {
        MutexLocker locker(&ringsLock);
        rings.push_back(ring);
        if (!thread.joinable())
            thread = std::thread([this] { run(); });
    }
    // After the ring is in the list: lines that came before it knew the file
    // are written out at this wake.
    ring->setWakeFile(wakeFd);
    wake();
}

std::vector<std::shared_ptr<LogRing>> LogWriter::takeRings()
{
    MutexLocker locker(&ringsLock);
    return rings;
}

void LogWriter::forget(const std::shared_ptr<LogRing>& ring)
{
    MutexLocker locker(&ringsLock);
    std::erase(rings, ring);
}

void LogWriter::wake()
{
    const quint64 one = 1;
    [[maybe_unused]] const ssize_t done = ::write(wakeFd, &one, sizeof one);
}

void LogWriter::sleep()
{
    asleep.store(true);
    pollfd woken = {wakeFd, POLLIN, 0};
    ::poll(&woken, 1, idleMs.load());
    asleep.store(false);
    // Before the rings are looked at: a line that comes after this read
    // rings the file again.
    quint64 count = 0;
    [[maybe_unused]] const ssize_t taken = ::read(wakeFd, &count, sizeof count);
}

void LogWriter::run()
{
    nameThisThread("LogWriter");
    for (;;) {
        sleep();
        for (const auto& ring : takeRings()) {
            // Asked before the drain: a ring closed by then holds its last
            // lines, and this drain takes them all.
            const bool ended = ring->isClosed();
            ring->drain();
            if (ended)
                forget(ring);
        }
    }
}

int LogWriter::TestSeam::closedRings(LogWriter& writer)
{
    MutexLocker locker(&writer.ringsLock);
    return int(
        std::count_if(writer.rings.begin(), writer.rings.end(),
                      [](const std::shared_ptr<LogRing>& ring) { return ring->isClosed(); }));
}
