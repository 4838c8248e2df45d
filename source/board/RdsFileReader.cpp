#include "board/RdsFileReader.h"

#include "settings/MutexLocker.h"
#include "settings/OrdinaryScheduling.h"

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

// Shared by a feed's thread and the feed's wake: either may outlast the
// reader's bookkeeping of the other.
struct RdsFileReader::Reading
{
    DecoderWake wake;
    std::atomic<bool> stop{false};
    std::atomic<bool> ended{false};
    std::weak_ptr<RdsFileFeed> feed;
};

RdsFileReader::RdsFileReader(RdsFileFeed::Opener open) : opener(std::move(open)) {}

RdsFileReader::~RdsFileReader()
{
    MutexLocker locker(&lock);
    for (auto& [reading, thread] : threads) {
        reading->stop.store(true, std::memory_order_release);
        reading->wake.wake();
    }
    for (auto& [reading, thread] : threads)
        thread.join();
}

RdsFileReader& RdsFileReader::shared()
{
    static RdsFileReader* reader = new RdsFileReader;
    return *reader;
}

void RdsFileReader::setOpener(RdsFileFeed::Opener open)
{
    MutexLocker locker(&lock);
    opener = std::move(open);
}

std::shared_ptr<RdsFileFeed> RdsFileReader::makeFeed()
{
    auto reading = std::make_shared<Reading>();
    MutexLocker locker(&lock);
    auto feed = std::make_shared<RdsFileFeed>([reading] { reading->wake.wake(); }, opener);
    reading->feed = feed;
    // The threads of feeds given up have ended by now, or will soon.
    std::erase_if(threads, [](std::pair<std::shared_ptr<Reading>, std::thread>& entry) {
        if (!entry.first->ended.load(std::memory_order_acquire))
            return false;
        entry.second.join();
        return true;
    });
    threads.emplace_back(reading, std::thread([reading] { run(reading); }));
    return feed;
}

void RdsFileReader::run(const std::shared_ptr<Reading>& reading)
{
    // The encoders, in a board thread, start these threads.
    OrdinaryScheduling::applyToCurrentThread();
    pthread_setname_np(pthread_self(), "RdsFiles");
    while (!reading->stop.load(std::memory_order_acquire)) {
        qint64 next = 0;
        {
            const std::shared_ptr<RdsFileFeed> feed = reading->feed.lock();
            if (!feed)
                break;
            const qint64 now = nowMs();
            const qint64 due = feed->readAhead(now);
            next = due == RdsFileFeed::kNoCall ? now + kIdleMs : std::min(due, now + kIdleMs);
        }
        reading->wake.pause(int(std::max<qint64>(0, next - nowMs())), reading->stop);
    }
    reading->ended.store(true, std::memory_order_release);
}
