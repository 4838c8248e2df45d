#include "board/BoardEvents.h"

BoardEvents::BoardEvents(std::function<void(const Event&)> hearEvent)
    : hear(std::move(hearEvent)), wakeFile("BoardEvents", [this] { handOut(); })
{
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
    wakeFile.wake();
    return true;
}

quint64 BoardEvents::dropped() const
{
    return droppedEvents.load(std::memory_order_relaxed);
}

void BoardEvents::handOut()
{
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
