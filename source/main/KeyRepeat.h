#pragma once

#include <QtGlobal>

class QKeyEvent;

// Tells the repeats of a held key from new presses. The toolkit flags
// repeats as such only where the window system says so: an X server sends
// each repeat as a release and a press with one timestamp, and Qt's xcb
// backend marks only those pairs it finds waiting together. A press that
// follows the release of its key at the same timestamp is that key still
// held. Synthetic events carry no timestamp (0) and are never paired.
class KeyRepeat
{
public:
    // Whether press repeats the key released last rather than pressing it anew.
    bool isRepeat(const QKeyEvent& press) const;
    // Every release of the keys asked about goes through here.
    void released(const QKeyEvent& release);

private:
    int lastKey = 0;
    quint64 releasedAt = 0;
};
