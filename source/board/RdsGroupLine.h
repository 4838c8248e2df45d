#pragma once

#include "board/RdsGroup.h"
#include "board/RdsGroupBytes.h"

#include <QByteArray>

#include <array>

// One RDS group read from a text line (a line of an RDS log file or of a
// client's data input), before it goes out. The forms that carry 13 bytes
// or a block status are sent as read; the forms of plain blocks are packed
// by the encoder with the source's error settings at the moment they are
// sent. Parsing needs no encoder, so a file can be read ahead by another
// thread than the one that sends.
struct RdsGroupLine
{
    enum class Form
    {
        None,   // no word of the line fits a form
        Packed, // bytes are final
        Blocks, // group still to be packed
    };

    Form form = Form::None;
    std::array<quint8, RdsGroupBytes::kSize> bytes{};
    RdsGroup group;

    bool found() const { return form != Form::None; }

    // The line is split into words at blanks; a first word beginning with
    // '#' makes a comment. The first word at which a form fits decides;
    // the words before it are skipped.
    static RdsGroupLine parse(const QByteArray& line);
};
