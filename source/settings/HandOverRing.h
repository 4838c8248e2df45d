#pragma once

#include "settings/ValueRing.h"

#include <QtGlobal>

// Records one thread made, on their way to one other thread, which owns each
// from the moment it takes it: a ValueRing of pointers. Neither side waits
// or allocates, so a board thread can pass a record on without copying it
// and leave its freeing to an ordinary thread.
template <typename T, quint32 N> class HandOverRing
{
public:
    HandOverRing() = default;
    HandOverRing(const HandOverRing&) = delete;
    HandOverRing& operator=(const HandOverRing&) = delete;
    // When neither side uses the ring any more.
    ~HandOverRing()
    {
        while (T* record = take())
            delete record;
    }

    // The producer's: false, and record still the caller's, when full.
    bool put(T* record) { return records.put(record); }

    // The consumer's: the oldest record, now the caller's; null when empty.
    T* take()
    {
        T* record = nullptr;
        records.take(record);
        return record;
    }

private:
    ValueRing<T*, N> records;
};
