#pragma once

#include "board/RdsAirText.h"

#include <QByteArray>
#include <QString>

#include <array>

struct RDSSource;

// What an RDS source puts on air and takes storage to make: made with the
// source by an ordinary thread (ProgramConfig), so that the board thread
// that sends it only points at it.
struct RdsAirForms
{
    QByteArray ps;   // as sent (RdsAirText::ps())
    QString shownPs; // escapes resolved, as the log and the channel strip show it
    // RadioText A and B as sent while no song's tags fill their markers.
    std::array<RdsAirText::Bytes, 2> radioText;
    bool ertUtf8 = true; // the eRT texts go out in UTF-8

    static RdsAirForms of(const RDSSource& source);
};
