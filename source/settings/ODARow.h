#pragma once

#include "settings/HeldText.h"

#include <QString>
#include <QtGlobal>

#include <array>

// One open data application row on the RDS streams.
struct ODARow
{
    std::array<quint16, 4> data{};  // blocks A..D
    std::array<quint16, 4> check{}; // check words; above 1023: computed
    quint32 active = 0;
    std::array<qint32, 4> rate{}; // groups per minute on streams 0..3
    // The row as the project holds it when a field does not read within
    // its rule (a rate "30.5", a PI "zzzz"): kept and written back as it
    // is, never sent. Empty for a row read whole.
    HeldText heldText{};

    bool held() const { return !heldText.isEmpty(); }

    bool operator==(const ODARow&) const = default;
};
