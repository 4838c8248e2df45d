#include "board/RdsFileReader.h"

#include "board/RdsFileFeed.h"
#include "board/ThreadScheduling.h"
#include "settings/MutexLocker.h"

#include <QtGlobal>

#include <algorithm>
#include <chrono>

#include <pthread.h>

namespace {

// Nothing to read: a look now and then costs nothing and needs no wake.
constexpr qint64 kIdleMs = 1000;

qint64 nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

RdsFileReader::RdsFileReader() : thread([this] { run(); }) {}

RdsFileReader::~RdsFileReader()
{
    stop.store(true, std::memory_order_release);
    wakeUp.wake();
    thread.join();
}

RdsFileReader& RdsFileReader::shared()
{
    static RdsFileReader* reader = new RdsFileReader;
    return *reader;
}

std::shared_ptr<RdsFileFeed> RdsFileReader::makeFeed()
{
    auto feed = std::make_shared<RdsFileFeed>([this] { wake(); });
    MutexLocker locker(&feedsLock);
    feeds.push_back(feed);
    return feed;
}

// The feeds still owned, held for this round; those given up are dropped.
std::vector<std::shared_ptr<RdsFileFeed>> RdsFileReader::takeFeeds()
{
    std::vector<std::shared_ptr<RdsFileFeed>> held;
    MutexLocker locker(&feedsLock);
    std::erase_if(feeds, [](const std::weak_ptr<RdsFileFeed>& feed) { return feed.expired(); });
    held.reserve(feeds.size());
    for (const auto& feed : feeds) {
        if (auto owned = feed.lock())
            held.push_back(std::move(owned));
    }
    return held;
}

void RdsFileReader::run()
{
    // The first encoder, in a board thread, starts this thread.
    ThreadScheduling::ordinaryCurrentThread();
    pthread_setname_np(pthread_self(), "RdsFiles");
    while (!stop.load(std::memory_order_acquire)) {
        const qint64 start = nowMs();
        qint64 next = start + kIdleMs;
        {
            const auto held = takeFeeds();
            for (const auto& feed : held) {
                const qint64 due = feed->readAhead(nowMs());
                if (due != RdsFileFeed::kNoCall)
                    next = std::min(next, due);
            }
        }
        wakeUp.pause(int(std::max<qint64>(0, next - nowMs())), stop);
    }
}
