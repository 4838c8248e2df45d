/*
 * released() stores the last release's key and timestamp; isRepeat() compares a press against them
 * without changing them.
 */
#include "main/KeyRepeat.h"

#include <QKeyEvent>

bool KeyRepeat::isRepeat(const QKeyEvent& press) const
{
    if (press.isAutoRepeat())
        return true;
    return press.timestamp() != 0 && press.key() == lastKey && press.timestamp() == releasedAt;
}

void KeyRepeat::released(const QKeyEvent& release)
{
    lastKey = release.key();
    releasedAt = release.timestamp();
}
