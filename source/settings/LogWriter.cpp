#include "settings/LogWriter.h"

#include "settings/LogRing.h"
#include "settings/MutexLocker.h"

#include <chrono>
#include <thread>

#include <pthread.h>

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
    std::vector<std::shared_ptr<LogRing>> held;
    MutexLocker locker(&ringsLock);
    std::erase_if(rings, [](const std::weak_ptr<LogRing>& ring) { return ring.expired(); });
    held.reserve(rings.size());
    for (const auto& ring : rings) {
        if (auto owned = ring.lock())
            held.push_back(std::move(owned));
    }
    return held;
}

void LogWriter::run()
{
    pthread_setname_np(pthread_self(), "LogWriter");
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kDrainMs));
        for (const auto& ring : takeRings())
            ring->drain();
    }
}
