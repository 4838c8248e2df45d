#include "settings/LogWriter.h"

#include "settings/LogRing.h"
#include "settings/MutexLocker.h"
#include "settings/ThreadName.h"

#include <chrono>
#include <thread>

LogWriter& LogWriter::shared()
{
    static LogWriter* writer = new LogWriter;
    return *writer;
}

void LogWriter::watch(const std::shared_ptr<LogRing>& ring)
{
    MutexLocker locker(&ringsLock);
    rings.push_back(ring);
    if (!thread.joinable())
        thread = std::thread([this] { run(); });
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

void LogWriter::run()
{
    nameThisThread("LogWriter");
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kDrainMs));
        for (const auto& ring : takeRings()) {
            // Held by the list and this copy only: the owner is gone and
            // nothing writes into the ring any more.
            const bool ownerGone = ring.use_count() == 2;
            ring->drain();
            if (ownerGone)
                forget(ring);
        }
    }
}
