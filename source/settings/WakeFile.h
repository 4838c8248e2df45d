#pragma once

#include <functional>

class QSocketNotifier;

// Wakes a thread's event loop from any thread without a lock: an eventfd
// that the loop polls. Made in the thread it wakes, which must run an event
// loop; the function given runs there once the count was read, so a wake()
// that comes while it runs runs it again.
class WakeFile
{
public:
    // owner: named when the process has no eventfd left, which is fatal.
    WakeFile(const char* owner, std::function<void()> woken);
    ~WakeFile();
    WakeFile(const WakeFile&) = delete;
    WakeFile& operator=(const WakeFile&) = delete;

    // From any thread; never waits.
    void wake();

private:
    void read();

    int fd = -1;
    QSocketNotifier* notifier = nullptr;
    std::function<void()> woken;
};
