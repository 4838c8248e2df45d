/*
 * Checks a blank-separated AF list by running AFValid on each field, so the list rates as its
 * worst field, and rewrites the text with single blanks. fixup applies AFValid's fixup to each
 * field and drops the fields it empties.
 */
#include "rds/EONValid.h"

#include "rds/AFValid.h"
#include "rds/RdsLogging.h"

#include <QDebug>
#include <QStringList>

#include <algorithm>

EONValid::EONValid(QObject* parent) : QValidator(parent), single(new AFValid(this)) {}

EONValid::~EONValid()
{
    qCDebug(lcRds) << "~EON valid";
}

QValidator::State EONValid::validate(QString& input, int& pos) const
{
    // A blank at the end stays, so the next frequency can be typed.
    const bool open = input.endsWith(QLatin1Char(' '));
    QStringList parts = input.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    State state = Acceptable;
    for (QString& part : parts) {
        int partPos = int(part.size());
        const State partState = single->validate(part, partPos);
        // QValidator orders Invalid < Intermediate < Acceptable, so min keeps the worst state; an
        // empty list stays Acceptable.
        state = std::min(state, partState);
    }
    input = parts.join(QLatin1Char(' '));
    if (open)
        input += QLatin1Char(' ');
    // Collapsing blanks can shorten the text, so the cursor is pulled back inside it.
    pos = std::min(pos, int(input.size()));
    return state;
}

void EONValid::fixup(QString& input) const
{
    QStringList parts = input.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (QString& part : parts)
        single->fixup(part);
    parts.removeAll(QString()); // no number left in it
    input = parts.join(QLatin1Char(' '));
    qCDebug(lcRds, "eon fixed [%s]", qUtf8Printable(input));
}
