#include "board/BoardEvents.h"

#include <QSocketNotifier>

#include <sys/eventfd.h>
#include <unistd.h>

BoardEvents::BoardEvents(std::function<void(const Event&)> hearEvent) : hear(std::move(hearEvent))
{
    wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd < 0)
        qFatal("BoardEvents: no eventfd");
    notifier = new QSocketNotifier(wakeFd, QSocketNotifier::Read);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [this] { handOut(); });
}

BoardEvents::~BoardEvents()
{
    delete notifier;
    close(wakeFd);
}

bool BoardEvents::post(const Event& event)
{
    const quint32 at = put.load(std::memory_order_relaxed);
    if (at - taken.load(std::memory_order_acquire) >= kCapacity) {
        droppedEvents.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    ring[at % kCapacity] = event;
    put.store(at + 1, std::memory_order_release);
    wake();
    return true;
}

quint64 BoardEvents::dropped() const
{
    return droppedEvents.load(std::memory_order_relaxed);
}

void BoardEvents::wake()
{
    const quint64 one = 1;
    // Fails only when the counter is full, and then the thread is woken
    // anyway.
    [[maybe_unused]] const ssize_t written = write(wakeFd, &one, sizeof one);
}

void BoardEvents::handOut()
{
    quint64 count = 0;
    // Read before the ring: an event put after the reading wakes the thread
    // again.
    [[maybe_unused]] const ssize_t read = ::read(wakeFd, &count, sizeof count);
    // Read afresh for each: a slot that asks the user a question runs the
    // loop, and this again, within hear().
    for (quint32 at = taken.load(std::memory_order_relaxed);
         at != put.load(std::memory_order_acquire); at = taken.load(std::memory_order_relaxed)) {
        // A copy: the slot is the board thread's again once taken.
        const Event event = ring[at % kCapacity];
        taken.store(at + 1, std::memory_order_release);
        hear(event);
    }
}
