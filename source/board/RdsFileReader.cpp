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
    std::atomic<bool> started{false};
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

RdsFileReader::RdsFileReader(RdsFileFeed::Opener open)
    : opener(std::move(open)), watchWake(std::make_shared<DecoderWake>())
{
}

RdsFileReader::~RdsFileReader()
{
    // The watch takes the lock: it ends before the lock is held here, and
    // starts no thread after.
    watchStop.store(true, std::memory_order_release);
    watchWake->wake();
    std::thread watch;
    {
        MutexLocker locker(&lock);
        watch = std::move(watcher);
    }
    if (watch.joinable())
        watch.join();
    MutexLocker locker(&lock);
    for (const std::shared_ptr<Reading>& reading : readings) {
        reading->stop.store(true, std::memory_order_release);
        reading->wake.wake();
    }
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
    // The feed's wake comes from the board thread: it wakes the feed's
    // thread, or the watch, which starts it once the list names a file.
    auto feed = std::make_shared<RdsFileFeed>(
        [reading, watch = watchWake] {
            if (reading->started.load(std::memory_order_acquire))
                reading->wake.wake();
            else
                watch->wake();
        },
        opener);
    reading->feed = feed;
    readings.push_back(reading);
    startWatch();
    return feed;
}

int RdsFileReader::readingThreads() const
{
    MutexLocker locker(&lock);
    return int(std::count_if(readings.cbegin(), readings.cend(), [](const auto& reading) {
        return reading->started.load(std::memory_order_acquire) &&
               !reading->ended.load(std::memory_order_acquire);
    }));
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
    while (!watchStop.load(std::memory_order_acquire)) {
        startReaders();
        reportHung(nowMs());
        if (watchWake->pause(kWatchMs, watchStop) == DecoderWake::End::Stopped)
            break;
    }
}

void RdsFileReader::startReaders()
{
    MutexLocker locker(&lock);
    std::erase_if(readings, [](const std::shared_ptr<Reading>& reading) {
        const bool started = reading->started.load(std::memory_order_acquire);
        return started ? reading->ended.load(std::memory_order_acquire) : reading->feed.expired();
    });
    for (const std::shared_ptr<Reading>& reading : readings) {
        if (reading->started.load(std::memory_order_relaxed))
            continue;
        const std::shared_ptr<RdsFileFeed> feed = reading->feed.lock();
        if (!feed || !feed->hasFiles())
            continue;
        reading->started.store(true, std::memory_order_release);
        // Never joined (see the destructor): the thread holds what it uses.
        std::thread([reading] { run(reading); }).detach();
    }
}

void RdsFileReader::reportHung(qint64 now)
{
    MutexLocker reporting(&reportLock);
    std::vector<std::shared_ptr<Reading>> current;
    {
        MutexLocker locker(&lock);
        current = readings;
    }
    for (const std::shared_ptr<Reading>& reading : current) {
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
