/*
 * Converts the list items of an RDS source to and from text with fields separated by single
 * blanks: AF entries, group rates, ODA rows and EON entries. The writers join the fields in a
 * fixed order. The readers split the text and fill only the fields that are present, and a number
 * that does not parse reads as 0, so a short text leaves the later fields as they were.
 * afListKeepingHeld checks each field against a schema rule through ValueRule and keeps a field
 * that fails as held text, which pairsToText writes back unchanged.
 */
#include "settings/ListCodecs.h"

#include "settings/ValueRule.h"

#include <QStringList>

#include <cstdlib>
#include <limits>

namespace {

// Empty parts are kept so a field's index stays its position: "1  3" gives three fields, and the
// empty middle one reads as 0 instead of shifting "3" forward.
QStringList fieldsKeepingEmpty(const QString& text)
{
    return text.split(QLatin1Char(' '), Qt::KeepEmptyParts);
}

qint32 signedOrZero(const QString& field)
{
    bool ok = false;
    const qint32 value = field.toInt(&ok, 10);
    return ok ? value : 0;
}

quint32 unsignedOrZero(const QString& field, int base)
{
    bool ok = false;
    const quint32 value = field.toUInt(&ok, base);
    return ok ? value : 0;
}

AFEntry afEntryOf(qint32 value, const QList<qint32>& regionalList)
{
    AFEntry entry;
    // std::abs of the smallest qint32 overflows, so that value maps to the largest instead; for
    // example, -958 gives freq 958 with the negative marker.
    entry.freq = value == std::numeric_limits<qint32>::min() ? std::numeric_limits<qint32>::max()
                                                             : std::abs(value);
    entry.marker = value < 0 ? AFEntry::kNegativeMarker : 0;
    // The comparison uses the absolute frequency, so -958 counts as regional when the list holds
    // 958.
    entry.regional = regionalList.contains(entry.freq) ? 1 : 0;
    return entry;
}

} // namespace

QString pairsToText(const QList<AFEntry>& list)
{
    QStringList fields;
    fields.reserve(list.size());
    for (const AFEntry& entry : list) {
        // A held entry is written as the text it was read from, so a field that failed its rule
        // survives a round trip.
        if (entry.held()) {
            fields.append(entry.heldText);
            continue;
        }
        // The value is widened before it is negated, so a freq up to the qint32 maximum cannot
        // overflow.
        const qint64 freq =
            entry.marker == AFEntry::kNegativeMarker ? -qint64(entry.freq) : qint64(entry.freq);
        fields.append(QString::number(freq));
    }
    return fields.join(QLatin1Char(' '));
}

QList<AFEntry> afListFromText(const QString& text, const QList<qint32>& regionalList)
{
    QList<AFEntry> list;
    for (const QString& field : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint32 value = field.toInt(&ok, 10);
        // A field that does not parse is dropped, so "958 x 1000" gives two entries.
        if (!ok)
            continue;
        list.append(afEntryOf(value, regionalList));
    }
    return list;
}

QList<AFEntry> afListKeepingHeld(const QString& text, const KeyInfo& rule,
                                 const QList<qint32>& regionalList)
{
    const QStringList fields = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QList<AFEntry> list;
    // Every source of a project keeps its lists: appended one by one, a
    // list would keep room for more entries than it holds.
    list.reserve(fields.size());
    for (const QString& field : fields) {
        // A failing field is kept in place rather than dropped, so the count and order of the
        // entries match the text.
        const ValueRule::Result read = ValueRule::check(rule, field);
        if (read.verdict != ValueRule::Verdict::Valid) {
            AFEntry held;
            held.heldText = field;
            list.append(held);
            continue;
        }
        list.append(afEntryOf(qint32(read.number), regionalList));
    }
    return list;
}

QString fiveFieldsToText(const GroupRate& rate)
{
    return QStringLiteral("%1 %2 %3 %4 %5")
        .arg(uint(rate.on))
        .arg(rate.rate[0])
        .arg(rate.rate[1])
        .arg(rate.rate[2])
        .arg(rate.rate[3]);
}

void parseFiveInts(GroupRate& rate, const QString& text)
{
    const QStringList fields = fieldsKeepingEmpty(text);
    // Any nonzero value switches the rate on. For example, "1 4" sets on and rate[0] to 4, while
    // rate[1..3] keep their values.
    if (fields.size() > 0)
        rate.on = signedOrZero(fields[0]) != 0 ? 1 : 0;
    for (int i = 1; i < 5 && i < fields.size(); ++i)
        rate.rate[i - 1] = signedOrZero(fields[i]);
}

QString wordsToHex(const ODARow& row)
{
    QStringList fields;
    // Words are written in hex with no prefix or padding, and parseThirteenWords reads fields 0 to
    // 7 back with base 16.
    for (quint16 word : row.data)
        fields.append(QString::number(word, 16));
    for (quint16 word : row.check)
        fields.append(QString::number(word, 16));
    for (qint32 rate : row.rate)
        fields.append(QString::number(rate));
    fields.append(QString::number(row.active));
    return fields.join(QLatin1Char(' '));
}

void parseThirteenWords(ODARow& row, const QString& text)
{
    const QStringList fields = fieldsKeepingEmpty(text);
    const int count = int(fields.size());
    for (int i = 0; i < 4 && i < count; ++i)
        row.data[i] = quint16(unsignedOrZero(fields[i], 16));
    for (int i = 4; i < 8 && i < count; ++i)
        row.check[i - 4] = quint16(unsignedOrZero(fields[i], 16));
    for (int i = 8; i < 12 && i < count; ++i)
        row.rate[i - 8] = signedOrZero(fields[i]);
    // Any nonzero active field is stored as 1, as it is for GroupRate::on.
    if (count > 12)
        row.active = signedOrZero(fields[12]) != 0 ? 1 : 0;
}

QString eonToText(const EON& entry)
{
    return QStringLiteral("%1 %2 %3 %4 %5 %6")
        .arg(entry.channel)
        .arg(entry.pi, 0, 16)
        .arg(entry.pty)
        .arg(entry.tp)
        .arg(entry.ta)
        .arg(entry.link, 0, 16);
}

void eonFromText(EON& entry, const QString& text)
{
    const QStringList fields = fieldsKeepingEmpty(text);
    const int count = int(fields.size());
    if (count > 0)
        entry.channel = quint8(unsignedOrZero(fields[0], 10));
    // PI and link are read in base 16 to match eonToText, and the other fields in base 10.
    if (count > 1)
        entry.pi = quint16(unsignedOrZero(fields[1], 16));
    if (count > 2)
        entry.pty = quint8(unsignedOrZero(fields[2], 10));
    if (count > 3)
        entry.tp = quint8(unsignedOrZero(fields[3], 10));
    if (count > 4)
        entry.ta = quint8(unsignedOrZero(fields[4], 10));
    if (count > 5)
        entry.link = quint16(unsignedOrZero(fields[5], 16));
}
