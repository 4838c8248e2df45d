// RDS groups as a client or a text file sends them, one line a group, and
// those of them a board put on air: the lines carry a PI of their own and
// count in block D, so what went on air tells which line it was.
#pragma once

#include "BoardEmulator.h"
#include "RdsTestDecoder.h"

#include <QByteArray>
#include <QList>

// count lines of groups with PI pi, block D counting from 0.
inline QByteArray rdsGroupLines(quint16 pi, int count)
{
    QByteArray text;
    for (int i = 0; i < count; ++i)
        text += QByteArray::number(pi, 16).rightJustified(4, '0') + " 0408 E0CD " +
                QByteArray::number(i, 16).rightJustified(4, '0') + '\n';
    return text;
}

// Block D of each group with PI pi that went on air on slot, in order.
inline QList<quint16> rdsGroupsOnAir(const BoardEmulator& emulator, int slot, quint16 pi)
{
    QList<quint16> counters;
    for (const BoardEmulator::Datagram& d : emulator.receivedOfType(BoardEmulator::RdsStream)) {
        if (d.slot != slot)
            continue;
        for (const QByteArray& group : BoardEmulator::rdsGroups(d, 0)) {
            const RdsTestDecoder::Blocks blocks = RdsTestDecoder::unpack(group);
            if (blocks.data[0] == pi)
                counters.append(blocks.data[3]);
        }
    }
    return counters;
}
