#pragma once

#include "settings/HeldText.h"

#include <QString>

// One alternative frequency: frequency x10 (958 = 95.8 MHz; LF/MF in kHz x10).
struct AFEntry
{
    static constexpr quint16 kNegativeMarker = 6666; // written as a negative number

    qint32 freq = 0;
    quint16 marker = 0;
    quint8 regional = 0; // also in the regional list (method B)
    quint8 spare = 0;
    // The field as the project holds it when it does not read as an AF
    // frequency ("95.8", "abc", 1200 outside the bands): kept and written
    // back in its place, never sent; such an entry has no frequency.
    HeldText heldText{};

    bool held() const { return !heldText.isEmpty(); }

    bool operator==(const AFEntry&) const = default;
};
