#pragma once

#include "settings/GroupRate.h"

#include <QByteArray>
#include <QChar>
#include <QColor>
#include <QPalette>
#include <QString>

#include <array>
#include <initializer_list>

class QComboBox;
class QObject;

// What the RDS page's forms share in showing and reading their fields: bit
// flags, hex words, the warning tint, the codec combos and the rate titles.
namespace RdsFields {

// Between the bytes of a hex view.
inline constexpr QChar kThinSpace(0x2009);
// Bit 4 of the end switches: the long PS ends with its end character; the
// bits below it are the four RadioTexts'.
inline constexpr quint8 kLongPsEndBit = 0x10;
// The item role that marks a codec entry added for a stored name.
inline constexpr int kStoredNameRole = Qt::UserRole + 1;

inline quint8 flag(bool on, int bitNumber)
{
    return quint8(on ? 1u << bitNumber : 0u);
}

inline bool bit(unsigned value, int number)
{
    return (value >> number) & 1U;
}

// A 16-bit word as four upper-case hex digits.
QString hex4(unsigned value);
quint16 hexField(const QString& text);

// A group rate field holds the magnitude; the filler box beside it the sign.
inline qint32 signedRate(int rate, bool fill)
{
    return fill ? -rate : rate;
}

// A group's switch and stream-0 rate as a form shows them.
struct FormRate
{
    int entry; // -1 or beyond the version-A entries: no entry to take
    bool on;
    int rate;
    bool fill;
    bool rateWhenOff; // the rate counts even while the switch is off
};
// Takes the forms' entries into the table in the order given: of two that
// name one entry the later wins.
void takeFormRates(std::array<GroupRate, GroupRate::kGroupCount>& rates,
                   std::initializer_list<FormRate> forms);

// Base colour halfway between the normal one and the signal colour, so the
// field stays readable.
QPalette warningPalette(const QPalette& normal, const QColor& signal);

// Codec combos: select the entry of the coding a stored name means (an
// extra entry with the name when none does), and the name to store.
using SameCoding = bool (*)(const QByteArray&, const QByteArray&);
void selectCodec(QComboBox* combo, const QByteArray& name, SameCoding same);
QByteArray storedCodec(const QComboBox* combo, const QByteArray& loaded, SameCoding same);

// Cuts the connections from an owner's children to it: a form's widgets
// die after the owner's destructor body and may still signal on their way
// out (an open editor commits, a field loses its focus).
void detachChildren(QObject* owner);

// A group box title without its rate suffix: everything before " (".
QString withoutRate(const QString& title);

} // namespace RdsFields
