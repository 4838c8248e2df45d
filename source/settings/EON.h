#pragma once

#include "settings/AFEntry.h"
#include "settings/HeldText.h"

#include <QList>
#include <QString>

// One other network; channel 0 means entered by hand, otherwise the entry
// follows the RDS source of that channel.
struct EON
{
    quint8 channel = 0;
    quint8 pty = 0;
    quint8 tp = 0;
    quint8 ta = 0;
    quint16 pi = 0;
    quint16 link = 0;
    QString ps;
    QList<AFEntry> af;
    // The row as the project holds it when a field does not read within
    // its rule (a rate "30.5", a PI "zzzz"): kept and written back as it
    // is, never sent. Empty for a row read whole.
    HeldText heldText{};

    bool held() const { return !heldText.isEmpty(); }

    bool operator==(const EON&) const = default;
};
