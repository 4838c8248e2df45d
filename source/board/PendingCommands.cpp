/*
 * Keeps keys oldest first in a fixed array: inserts append, removals shift the later keys down,
 * and lookups scan the first count entries.
 */
#include "board/PendingCommands.h"

#include <algorithm>

void PendingCommands::insert(quint32 key)
{
    // A full table drops its oldest key, so the new one always fits.
    if (count == kCapacity)
        removeAt(0);
    keys[size_t(count++)] = key;
}

bool PendingCommands::remove(quint32 key)
{
    const int index = indexOf(key);
    if (index < 0)
        return false;
    removeAt(index);
    return true;
}

bool PendingCommands::contains(quint32 key) const
{
    return indexOf(key) >= 0;
}

// Acknowledgements come in the order the commands went out: the oldest are
// looked at first.
int PendingCommands::indexOf(quint32 key) const
{
    const auto end = keys.cbegin() + count;
    const auto found = std::find(keys.cbegin(), end, key);
    return found == end ? -1 : int(found - keys.cbegin());
}

void PendingCommands::removeAt(int index)
{
    // Shifting keeps the order; of duplicate keys, only the oldest goes.
    std::copy(keys.cbegin() + index + 1, keys.cbegin() + count, keys.begin() + index);
    --count;
}
