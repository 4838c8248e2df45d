#pragma once

#include <QString>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

// A folder on a mount that does not answer, as a network mount whose server
// went away: a FUSE file system (root only, /dev/fuse) that takes every
// request (a name looked up, a folder opened) and answers none of them, so
// stat(), open() and opendir() of anything below it wait. answerAsFolders()
// lets them go on as if the server were back, every name being an empty
// folder; abort() cuts the connection as a crashed server does, and every
// waiting call fails. The test must never touch the folder itself while it
// is held.
class HungMount
{
public:
    // Mounts on path, which is made when missing.
    explicit HungMount(const QString& path);
    ~HungMount();
    HungMount(const HungMount&) = delete;
    HungMount& operator=(const HungMount&) = delete;

    // Why nothing was mounted, or empty.
    QString refusal;

    // Requests of callers that wait for an answer (each caller's first
    // request holds it, so this counts the callers, give or take the
    // requests of one call).
    int waitingRequests() const;
    // The held requests are answered and so is every later one: each name
    // is an empty folder, anything else is refused as on a read-only mount.
    void answerAsFolders();
    // The connection ends: every call waiting on the mount, and every later
    // one, fails with "Transport endpoint is not connected".
    void abort();

private:
    struct Held
    {
        uint32_t opcode;
        uint64_t unique;
        uint64_t nodeid;
    };

    void serve();
    void take(const char* request, size_t length);
    void answer(const Held& request);
    void reply(uint64_t unique, int error, const void* body, size_t length);

    QString mountPoint;
    bool mounted = false;
    int device = -1;
    int wakeEnds[2] = {-1, -1};
    std::thread server;
    mutable std::mutex mutex;
    std::vector<Held> held;
    bool answering = false;
    std::atomic<uint64_t> nextNode{2};
};
