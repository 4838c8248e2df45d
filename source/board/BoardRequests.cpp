/*
 * Posting threads serialize on one mutex, while the single board-thread consumer takes without it.
 */
#include "board/BoardRequests.h"

#include "settings/MutexLocker.h"

bool BoardRequests::post(const Request& request)
{
    MutexLocker locker(&posting);
    return ring.put(request);
}

bool BoardRequests::take(Request& next)
{
    return ring.take(next);
}
