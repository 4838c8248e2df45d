#include "board/RdsFileReader.h"

#include "board/BoardLogging.h"
#include "settings/LogRing.h"
#include "settings/LogWriter.h"
#include "settings/MutexLocker.h"
#include "settings/OrdinaryScheduling.h"
#include "settings/ThreadName.h"

#include <QtGlobal>

#include <algorithm>
#include <chrono>

namespace {

// Nothing to read: a look now and then costs nothing and needs no wake.
constexpr qint64 kIdleMs = 1000;
// A feed logs a file that fails once, until it opens again.
constexpr int kLogLines = 16;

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
    // The feed's lines ("enc: open failed"): a reading thread that wrote to
    // standard error itself would stop its channel's texts while nobody
    // reads that.
    const std::shared_ptr<LogRing> logRing =
        std::make_shared<LogRing>(QByteArrayLiteral("RdsFiles"), lcBoard(), kLogLines);
    // When the reading now under way began, 0 between readings.
    std::atomic<qint64> busySince{0};
    bool reportedHung = false; // under reportLock
};

RdsFileReader::RdsFileReader(RdsFileFeed::Opener open) : opener(std::move(open)) {}

RdsFileReader::~RdsFileReader()
{
    // The watch takes the lock: it ends before the lock is held here.
    watchStop.store(true, std::memory_order_release);
    watchWake.wake();
    std::thread watch;
    {
        MutexLocker locker(&lock);
        watch = std::move(watcher);
    }
    if (watch.joinable())
        watch.join();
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
    startWatch();
    return feed;
}

void RdsFileReader::startWatch()
{
    if (!watcher.joinable())
        watcher = std::thread([this] { watch(); });
}

void RdsFileReader::watch()
{
    OrdinaryScheduling::applyToCurrentThread();
    nameThisThread("RdsFilesWatch");
    while (watchWake.pause(kWatchMs, watchStop) != DecoderWake::End::Stopped &&
           !watchStop.load(std::memory_order_acquire))
        reportHung(nowMs());
}

void RdsFileReader::reportHung(qint64 now)
{
    MutexLocker reporting(&reportLock);
    std::vector<std::shared_ptr<Reading>> readings;
    {
        MutexLocker locker(&lock);
        readings.reserve(threads.size());
        for (const auto& entry : threads)
            readings.push_back(entry.first);
    }
    for (const std::shared_ptr<Reading>& reading : readings) {
        const qint64 since = reading->busySince.load(std::memory_order_acquire);
        const bool hung = since != 0 && now - since >= kHungMs;
        if (hung == reading->reportedHung)
            continue;
        reading->reportedHung = hung;
        const std::shared_ptr<RdsFileFeed> feed = reading->feed.lock();
        const QString file = feed ? feed->fileInHand() : QString();
        if (hung)
            qCWarning(lcBoard, "enc: no answer for %lld s [%s]", (now - since) / 1000,
                      qPrintable(file));
        else
            qCInfo(lcBoard, "enc: answers again [%s]", qPrintable(file));
    }
}

void RdsFileReader::run(const std::shared_ptr<Reading>& reading)
{
    // The encoders, in a board thread, start these threads.
    OrdinaryScheduling::applyToCurrentThread();
    nameThisThread("RdsFiles");
    LogWriter::shared().watch(reading->logRing);
    LogRing::attachCurrentThread(reading->logRing.get());
    while (!reading->stop.load(std::memory_order_acquire)) {
        qint64 next = 0;
        {
            const std::shared_ptr<RdsFileFeed> feed = reading->feed.lock();
            if (!feed)
                break;
            const qint64 now = nowMs();
            reading->busySince.store(now, std::memory_order_release);
            const qint64 due = feed->readAhead(now);
            reading->busySince.store(0, std::memory_order_release);
            next = due == RdsFileFeed::kNoCall ? now + kIdleMs : std::min(due, now + kIdleMs);
        }
        reading->wake.pause(int(std::max<qint64>(0, next - nowMs())), reading->stop);
    }
    LogRing::attachCurrentThread(nullptr);
    reading->logRing->close();
    reading->ended.store(true, std::memory_order_release);
}
