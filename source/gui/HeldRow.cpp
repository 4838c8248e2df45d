/*
 * Splits a held project line into fields for table cells and gives the tip and colour for such
 * rows.
 */
#include "gui/HeldRow.h"

#include "gui/StatusColours.h"

#include <QStringList>

QString HeldRow::field(const QString& heldText, int position, bool rest)
{
    // Apart at single blanks, as the reader takes a row's fields.
    const QStringList fields = heldText.split(QLatin1Char(' '), Qt::KeepEmptyParts);
    // A position past the last field gives an empty string.
    if (position < 0 || position >= fields.size())
        return QString();
    return rest ? fields.mid(position).join(QLatin1Char(' ')) : fields.at(position);
}

QString HeldRow::toolTip(const QString& heldText)
{
    return tr("Nicht gesendet: die Zeile der Projektdatei ist so nicht gültig\n%1").arg(heldText);
}

QColor HeldRow::colour()
{
    return statusRed;
}
