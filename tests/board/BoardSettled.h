#pragma once

// Waits that tell a board thread's traffic apart by events, not by time: a
// test that asserts on what the board emulator received (or did not) first
// lets everything that belongs before the assertion arrive.

#include "BoardEmulator.h"
#include "board/FMBoard.h"

#include <QCoreApplication>
#include <QTest>

// Waits until board has sent all it was given (the commands of going
// online, of a project or a change, the band) and emulator has read all of
// it: the board thread sends a marker right after it finds nothing owed,
// on the socket everything else went out on. What emulator receives from
// then on is new. Not from the board thread.
inline bool boardSettled(FMBoard& board, BoardEmulator& emulator, int timeoutMs)
{
    // Changes this thread posted before the call reach the board's feed.
    QCoreApplication::processEvents();
    const quint32 serial = BoardEmulator::nextMarkerSerial();
    const QByteArray marker = BoardEmulator::marker(serial);
    const auto markerSent = [&] {
        bool sent = false;
        board.callInBoardThread([&] {
            sent = FMBoard::TestSeam::owesNothing(board) &&
                   board.sendRaw(marker.constData(), int(marker.size())) == marker.size();
        });
        return sent;
    };
    return QTest::qWaitFor(markerSent, timeoutMs) &&
           QTest::qWaitFor([&] { return emulator.markerArrived(serial); }, timeoutMs);
}

// Waits until the board thread has run count more status ticks, and the
// fill ticks between them, counted in the status requests emulator
// receives: what the board sent before the last of them has been read.
inline bool statusTicksPass(BoardEmulator& emulator, int count, int timeoutMs)
{
    const int before = emulator.countOfType(BoardEmulator::StatusRequest);
    return QTest::qWaitFor(
        [&] { return emulator.countOfType(BoardEmulator::StatusRequest) >= before + count; },
        timeoutMs);
}
