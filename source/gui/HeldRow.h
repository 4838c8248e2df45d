#pragma once

#include <QColor>
#include <QCoreApplication>
#include <QString>

// How a table shows a list row the project file holds as written because a
// field of it does not read within its rule: each column shows the file's
// field, not the value the reader made of it (a PI "zzzz", not 0000), in
// the status red, with the whole line and why it is not sent as the tip.
class HeldRow
{
    Q_DECLARE_TR_FUNCTIONS(HeldRow)

public:
    // Field `position` of the file's line, fields being apart at single
    // blanks as the reader takes them; with `rest`, that field and every one
    // after it as the line has them.
    static QString field(const QString& heldText, int position, bool rest = false);
    static QString toolTip(const QString& heldText);
    static QColor colour();
};
