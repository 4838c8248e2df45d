#pragma once

#include "audio/DecoderWake.h"
#include "settings/Mutex.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class RdsFileFeed;

// The thread that reads the RDS text files of every channel ahead of the
// board threads (see RdsFileFeed). An ordinary thread: it sleeps until a
// feed runs low or changes, or a feed's retry falls due.
class RdsFileReader
{
public:
    RdsFileReader();
    // Stops and joins the thread.
    ~RdsFileReader();
    RdsFileReader(const RdsFileReader&) = delete;
    RdsFileReader& operator=(const RdsFileReader&) = delete;

    // The program's reader. Never destroyed: a thread left inside a file
    // that does not answer must not hold up the program's end.
    static RdsFileReader& shared();

    // A new feed that this reader serves for as long as its owner keeps it.
    std::shared_ptr<RdsFileFeed> makeFeed();
    // Any thread; takes no lock.
    void wake() { wakeUp.wake(); }

private:
    void run();
    std::vector<std::shared_ptr<RdsFileFeed>> takeFeeds();

    Mutex feedsLock;
    std::vector<std::weak_ptr<RdsFileFeed>> feeds GUARDED_BY(feedsLock);
    DecoderWake wakeUp;
    std::atomic<bool> stop{false};
    std::thread thread;
};
