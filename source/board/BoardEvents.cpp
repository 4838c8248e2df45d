#include "board/BoardEvents.h"

#include <algorithm>

BoardEvents::BoardEvents(std::function<void(const Event&)> hearEvent)
    : hear(std::move(hearEvent)), wakeFile("BoardEvents", [this] { handOut(); })
{
}

int BoardEvents::latestOf(const Event& event)
{
    switch (event.kind) {
    case Kind::Online:
    case Kind::Offline:
        return 0;
    case Kind::OnAir:
        return 1;
    case Kind::Info:
        return 2;
    case Kind::UserUnlock:
        return 3;
    case Kind::Lock:
        return 4;
    case Kind::Target:
        return 5;
    default:
        break;
    }
    const int report = int(event.kind) - int(Kind::Status);
    return kEventKinds + report * kSlots + std::clamp(event.slot, 0, kSlots - 1);
}

// Serials wrap: the one less than half the range behind comes first.
bool BoardEvents::before(quint32 serial, quint32 other)
{
    return qint32(serial - other) < 0;
}

bool BoardEvents::post(const Event& event)
{
    const bool report = isReport(event.kind);
    const Entry entry{event, posts++};
    if (ring.put(entry)) {
        if (!report)
            wakeFile.wake();
        return true;
    }
    Latest& kept = latest[size_t(latestOf(event))];
    kept.entries[kept.writing] = entry;
    const quint8 previous =
        kept.handed.exchange(quint8(kept.writing | Latest::kFresh), std::memory_order_acq_rel);
    kept.writing = previous & Latest::kIndex;
    latestPosted.store(true, std::memory_order_release);
    if (!report)
        wakeFile.wake();
    if ((previous & Latest::kFresh) == 0)
        return true;
    lostEvents.fetch_add(1, std::memory_order_relaxed);
    return false;
}

void BoardEvents::wakeForReports()
{
    if (ring.count() != 0 || latestPosted.load(std::memory_order_acquire))
        wakeFile.wake();
}

quint64 BoardEvents::lost() const
{
    return lostEvents.load(std::memory_order_relaxed);
}

void BoardEvents::takeLatest()
{
    if (!latestPosted.exchange(false, std::memory_order_acq_rel))
        return;
    for (Latest& kept : latest) {
        if ((kept.handed.load(std::memory_order_relaxed) & Latest::kFresh) == 0)
            continue;
        // Only this thread clears the mark: what comes back is fresh.
        if (kept.held)
            lostEvents.fetch_add(1, std::memory_order_relaxed);
        else
            ++held;
        kept.reading =
            kept.handed.exchange(kept.reading, std::memory_order_acq_rel) & Latest::kIndex;
        kept.held = true;
    }
}

BoardEvents::Latest* BoardEvents::firstLatest()
{
    if (held == 0)
        return nullptr;
    Latest* first = nullptr;
    for (Latest& kept : latest) {
        if (kept.held && (!first || before(kept.entries[kept.reading].serial,
                                           first->entries[first->reading].serial)))
            first = &kept;
    }
    return first;
}

void BoardEvents::handOut()
{
    // Read afresh for each: a slot that asks the user a question runs the
    // loop, and this again, within hear().
    for (;;) {
        // The kept events before the ring's count: every event the board
        // thread put into the ring before them is then in sight, so the
        // serials put each in its place.
        takeLatest();
        Latest* first = firstLatest();
        Entry* oldest = ring.front();
        if (oldest && (!first || before(oldest->serial, first->entries[first->reading].serial))) {
            // Moved out: the slot is the board thread's again once dropped,
            // and what it writes there next then lets go of nothing.
            const Event event = std::move(oldest->event);
            ring.drop();
            hear(event);
            continue;
        }
        if (!first)
            return;
        first->held = false;
        --held;
        const Event event = std::move(first->entries[first->reading].event);
        hear(event);
    }
}
