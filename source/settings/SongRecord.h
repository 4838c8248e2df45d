#pragma once

#include "settings/SongInfo.h"
#include "settings/TagMap.h"

// A song a decode thread opened, on its way to the store: made by the decode
// thread, passed on by the board thread without a copy, and freed by the
// store's thread.
struct SongRecord
{
    SongInfo song;
    // The tags the board thread's RDS encoder takes in exchange for the
    // ones it played until now, which leave the board thread with this
    // record: the board thread lets go of no tags itself. Made as a copy
    // of song.tags.
    TagMap tagsForAir;
};
