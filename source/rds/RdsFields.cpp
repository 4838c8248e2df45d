/*
 * Holds the helpers that the RDS page's forms share. They turn 16-bit words into hex text and
 * back, and pack a form's group switches and stream-0 rates into the rate table. They also tint a
 * field's palette for warnings, keep a codec combo's selection matched to a stored codec name, and
 * cut child-to-owner connections before teardown. Every function works only on its arguments and
 * keeps no state.
 */
#include "rds/RdsFields.h"

#include "rds/GroupEntries.h"

#include <QComboBox>
#include <QObject>

namespace RdsFields {

namespace {
constexpr int kHexDigits = 4;
}

QString hex4(unsigned value)
{
    // The value is padded to four digits, and it is padded only, never cut: 0x2AB gives "02AB",
    // and 0x12345 gives "12345".
    return QStringLiteral("%1").arg(value, kHexDigits, 16, QLatin1Char('0')).toUpper();
}

quint16 hexField(const QString& text)
{
    // Text that does not parse as hex gives 0; anything wider than 16 bits keeps its low word, so
    // "1ABCD" becomes 0xABCD.
    return quint16(text.toUInt(nullptr, 16) & 0xFFFF);
}

void takeFormRates(std::array<GroupRate, GroupRate::kGroupCount>& rates,
                   std::initializer_list<FormRate> forms)
{
    for (const FormRate& form : forms) {
        // Only version-A entries are taken, so an entry of -1 or a version-B index leaves the
        // table as it was.
        if (form.entry < 0 || form.entry >= GroupEntries::kVersionB)
            continue;
        GroupRate& entry = rates.at(form.entry);
        entry.on = form.on ? 1 : 0;
        // A switched-off group stores rate 0 unless rateWhenOff is set. For example, on with rate
        // 4 and fill gives -4, while off with rate 5 gives 0.
        entry.rate.at(0) = signedRate(form.on || form.rateWhenOff ? form.rate : 0, form.fill);
    }
}

QPalette warningPalette(const QPalette& normal, const QColor& signal)
{
    QPalette palette = normal;
    const QColor base = normal.color(QPalette::Base);
    // Each channel is averaged with integer division: a white base and pure red give (255, 127,
    // 127).
    const QColor mixed((base.red() + signal.red()) / 2, (base.green() + signal.green()) / 2,
                       (base.blue() + signal.blue()) / 2, (base.alpha() + signal.alpha()) / 2);
    palette.setColor(QPalette::Base, mixed);
    return palette;
}

void selectCodec(QComboBox* combo, const QByteArray& name, SameCoding same)
{
    // An entry added for another source's name goes first.
    for (int i = combo->count() - 1; i >= 0; --i) {
        // The removal runs from the back so the indexes still to check stay valid.
        if (combo->itemData(i, kStoredNameRole).toBool())
            combo->removeItem(i);
    }
    int index = combo->findText(QString::fromLatin1(name));
    // An exact text match wins; otherwise the first entry the callback calls the same coding is
    // taken, so an alias selects the listed entry.
    for (int i = 0; index < 0 && i < combo->count(); ++i) {
        if (same(combo->itemText(i).toLatin1(), name))
            index = i;
    }
    if (index < 0) {
        combo->addItem(QString::fromLatin1(name));
        index = combo->count() - 1;
        combo->setItemData(index, true, kStoredNameRole);
    }
    combo->setCurrentIndex(index);
}

QByteArray storedCodec(const QComboBox* combo, const QByteArray& loaded, SameCoding same)
{
    // The name as loaded while the choice still means that coding, so that
    // "utf-8", an alias or an empty name stays as the project has it.
    const QByteArray chosen = combo->currentText().toLatin1();
    return same(chosen, loaded) ? loaded : chosen;
}

void detachChildren(QObject* owner)
{
    // findChildren searches recursively, so grandchildren are disconnected from the owner too.
    for (QObject* child : owner->findChildren<QObject*>())
        child->disconnect(owner);
}

QString withoutRate(const QString& title)
{
    const auto open = title.indexOf(QLatin1Char('('));
    // The character before "(" is dropped as well: "Gruppe 0A (11/s)" gives "Gruppe 0A". A title
    // that starts with "(" or has none stays whole.
    return open >= 1 ? title.left(open - 1) : title;
}

} // namespace RdsFields
