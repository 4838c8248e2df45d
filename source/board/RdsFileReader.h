#pragma once

#include "audio/DecoderWake.h"
#include "board/RdsFileFeed.h"
#include "settings/Mutex.h"

#include <atomic>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

// Reads the RDS text files of the channels ahead of the board threads (see
// RdsFileFeed), each feed in a thread of its own: an open or read that does
// not return (a file on a hung mount) holds that channel's files only, never
// another channel's. Ordinary threads: each sleeps until its feed runs low or
// changes, or its retry falls due. A feed's thread starts once its list
// names a file: most channels use none, and their encoders cost no thread.
class RdsFileReader
{
public:
    explicit RdsFileReader(RdsFileFeed::Opener open = {});
    // Stops the watch and tells the reading threads to end. Never waits for
    // them: one inside a file that does not answer would hold the owner for
    // as long. Each holds only its own state and the feed's weak pointer,
    // and ends once its file answers.
    ~RdsFileReader();
    RdsFileReader(const RdsFileReader&) = delete;
    RdsFileReader& operator=(const RdsFileReader&) = delete;

    // The program's reader. Never destroyed: a thread left inside a file
    // that does not answer must not hold up the program's end.
    static RdsFileReader& shared();

    // A new feed, read by a thread of its own from the time its list names
    // a file for as long as its owner keeps it. Starts the watch thread the
    // first time: not for a tick.
    std::shared_ptr<RdsFileFeed> makeFeed();
    // The feeds made from now on open their files with open.
    void setOpener(RdsFileFeed::Opener open);

    // A file that does not answer holds only its channel, and nothing else
    // would tell the operator why that channel's texts stopped: a watch
    // thread calls this every kWatchMs. A feed whose reading has not
    // returned for kHungMs is logged once with its file, and once more when
    // it returns. Tests call it with a later time.
    static constexpr qint64 kHungMs = 5000;
    static constexpr int kWatchMs = 1000;
    void reportHung(qint64 nowMs) EXCLUDES(reportLock);
    // Reading threads started and not yet ended.
    int readingThreads() const;

private:
    struct Reading;
    static void run(const std::shared_ptr<Reading>& reading);
    void watch();
    void startWatch() REQUIRES(lock);
    // The watch thread: starts the thread of each feed whose list names a
    // file, and forgets the feeds given up.
    void startReaders();

    mutable Mutex lock;
    RdsFileFeed::Opener opener GUARDED_BY(lock);
    std::vector<std::shared_ptr<Reading>> readings GUARDED_BY(lock);
    std::thread watcher GUARDED_BY(lock);
    std::atomic<bool> watchStop{false};
    // Shared with the feeds' wakes, which may outlive the reader: a feed
    // without a thread wakes the watch to start one.
    const std::shared_ptr<DecoderWake> watchWake;
    Mutex reportLock; // the watch thread and a test may report at once
};
