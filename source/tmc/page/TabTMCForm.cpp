// The TMC page's form of one source: loading it, and composing the group 3A
// words, the source fields and the service keys from it.
#include "tmc/page/TabTMC.h"

#include "gui/HeldRow.h"
#include "gui/RefusalMark.h"
#include "gui/StatusColours.h"
#include "gui/TypingGuard.h"
#include "settings/FMSettings.h"
#include "tmc/page/TMCMsgModel.h"
#include "tmc/page/TMCTable.h"
#include "ui_TabTMCUI.h"

#include <QLineEdit>
#include <QTableWidgetItem>

#include <optional>

namespace {

// Group 3A variant words (ISO 14819-1, ALERT-C system information): bits
// 15-14 carry the variant number, the page forces them on every write.
constexpr quint16 kVariant1 = 0x4000;
constexpr quint16 kVariant2 = 0x8000;
constexpr quint16 kVariant3 = 0xC000;
constexpr quint16 kBelowVariant = 0x3FFF;
constexpr quint16 kVa0Kept = 0x3000;        // bits 13-12 of va0 are not shown
constexpr quint16 kVa1KeptInMode0 = 0xC030; // Ta stays in bits 5-4 while LTCC is sent
constexpr int kFieldShift = 6;              // LTN and SID: bits 11-6
constexpr int kSixBits = 63;
constexpr int kGapShift = 12; // va1 bits 13-12
constexpr int kTaShift = 4;   // va1 bits 5-4
constexpr int kTwShift = 2;   // va1 bits 3-2
constexpr int kTwoBits = 3;
constexpr int kLtccMask = 15;
constexpr int kByte = 255;

// flag bits of a TMC source
constexpr quint8 kSendVariant0 = 1;
constexpr quint8 kEncryption = 2;
constexpr quint8 kServiceKey = 4;
constexpr quint8 kSendVariant1 = 8;
constexpr quint8 kSendVariant2 = 16;
constexpr quint8 kSendVariant3 = 32;

// Service key word: bits 15-12 rotate, 11-8 shift, 7-0 xor.
constexpr int kRotateShift = 12;
constexpr int kShiftShift = 8;
constexpr int kNibble = 15;
constexpr int kKeyCount = 32;

QString hexWord(quint32 value)
{
    return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0')).toUpper();
}

// A hexadecimal field that cannot be read counts as 0.
quint32 hexValue(const QString& text)
{
    bool ok = false;
    const quint32 value = text.toUInt(&ok, 16);
    return ok ? value : 0;
}

} // namespace

int TabTMC::writableSource() const
{
    const QTableWidgetItem* item = ui->sources->currentItem();
    if (!item || !store || loading)
        return 0;
    return item->data(Qt::UserRole).toInt();
}

void TabTMC::enableTimeFields(bool mode)
{
    for (QWidget* field : std::initializer_list<QWidget*>{ui->ta, ui->tw, ui->td})
        field->setEnabled(mode);
    ui->LTCC->setEnabled(!mode);
}

void TabTMC::itemChanged(QTableWidgetItem* item)
{
    if (!item || !store)
        return;
    // The shown source drawn again (changed elsewhere): a field the operator
    // is typing into keeps his text, and stays his change against what was
    // drawn. Another source starts afresh.
    std::optional<TypingGuard::Hold> hold;
    if (item->data(Qt::UserRole).toInt() == currentSource)
        hold.emplace(this);
    selectSource(item->data(Qt::UserRole).toInt());
    source = store->tmcSource(currentSource);
    loading = true;

    const QString aid = hexWord(source.aid);
    if (ui->AID->findText(aid, Qt::MatchFixedString) < 0)
        ui->AID->addItem(aid);

    ui->gEnc->setChecked(source.flag & kEncryption);
    ui->key->setChecked(source.flag & kServiceKey);
    ui->variant0->setChecked(source.flag & kSendVariant0);
    ui->variant1->setChecked(source.flag & kSendVariant1);
    ui->variant2->setChecked(source.flag & kSendVariant2);
    ui->variant3->setChecked(source.flag & kSendVariant3);

    ui->var0->setText(hexWord(source.va0));
    ui->var1->setText(hexWord(source.va1));
    ui->var2->setText(hexWord(source.va2));
    ui->var3->setText(hexWord(source.va3));
    ui->AID->setCurrentIndex(ui->AID->findText(aid, Qt::MatchFixedString));
    ui->SPN->setText(source.spn);

    ui->LTN->setValue((source.va0 >> kFieldShift) & kSixBits);
    ui->SID->setValue((source.va1 >> kFieldShift) & kSixBits);
    const QList<QAbstractButton*> bits = {ui->U, ui->R, ui->N, ui->I, ui->M, ui->AFI};
    for (int bit = 0; bit < bits.size(); ++bit)
        bits.at(bit)->setChecked(source.va0 & (1u << bit));

    ui->GAP->setCurrentIndex((source.va1 >> kGapShift) & kTwoBits);
    ui->ta->setCurrentIndex((source.va1 >> kTaShift) & kTwoBits);
    ui->tw->setCurrentIndex((source.va1 >> kTwShift) & kTwoBits);
    ui->td->setCurrentIndex(source.va1 & kTwoBits);

    enableTimeFields(ui->M->isChecked());
    ui->LTCC->setValue(source.va1 & kLtccMask);
    ui->LTECC->setValue(source.va2 & kByte);
    ui->encid->setValue(source.enc);
    ui->repeat->setValue(source.rpt);
    ui->rate->setValue(source.rate);

    messageModel()->setMessages(source.messages);
    markHeldKeyTable(source.sktHeldText);
    if (source.enc < kKeyCount) {
        const quint16 word = source.skt[source.enc];
        ui->rotate->setValue((word >> kRotateShift) & kNibble);
        ui->shift->setValue((word >> kShiftShift) & kNibble);
        ui->axor->setValue(word & kByte);
    }
    showMessage(messageModel()->current());
    formAsWritten = formRecord();
    hold.reset();
    loading = false;
}

void TabTMC::slotChanged()
{
    const int number = writableSource();
    if (number == 0)
        return;
    const TMCSource form = formRecord();
    if (form.spn != formAsWritten.spn && !takeProviderName(number, form.spn))
        return;
    keepUnedited(form);
    formAsWritten = form;
    store->setTMCFile(number, source);
}

// The provider name goes through SET and its checks: a name with a
// character the coding of a source sending it has no code for, or one
// longer than its groups carry, is not stored; the field shows the stored
// name again and says why.
bool TabTMC::takeProviderName(int number, const QString& name)
{
    const int code = store->set(QStringLiteral("tmc.%1.spn").arg(number), name);
    if (code == FMSettings::NoError || code == FMSettings::Unchanged) {
        RefusalMark::clear(ui->SPN);
        return true;
    }
    ui->SPN->setText(source.spn);
    formAsWritten = formRecord();
    RefusalMark::mark(
        ui->SPN,
        tr("Nicht übernommen, so kann es nicht gesendet werden: %1").arg(store->errorText(code)));
    return false;
}

TMCSource TabTMC::formRecord() const
{
    TMCSource form = source;
    form.flag = quint8((ui->gEnc->isChecked() ? kEncryption : 0) |
                       (ui->key->isChecked() ? kServiceKey : 0) |
                       (ui->variant0->isChecked() ? kSendVariant0 : 0) |
                       (ui->variant1->isChecked() ? kSendVariant1 : 0) |
                       (ui->variant2->isChecked() ? kSendVariant2 : 0) |
                       (ui->variant3->isChecked() ? kSendVariant3 : 0));
    form.spn = ui->SPN->text();
    form.aid = quint16(hexValue(ui->AID->currentText()));

    quint32 va0 = source.va0 & kVa0Kept;
    quint32 va1 = (source.va1 & kBelowVariant) | kVariant1;
    quint32 va2 = (source.va2 & kBelowVariant) | kVariant2;
    const QList<QAbstractButton*> bits = {ui->U, ui->R, ui->N, ui->I, ui->M, ui->AFI};
    for (int bit = 0; bit < bits.size(); ++bit) {
        if (bits.at(bit)->isChecked())
            va0 |= 1u << bit;
    }
    if (ui->M->isChecked()) {
        va1 = (va1 & kVariant3) | quint32(ui->ta->currentIndex() & kTwoBits) << kTaShift |
              quint32(ui->tw->currentIndex() & kTwoBits) << kTwShift |
              quint32(ui->td->currentIndex() & kTwoBits);
    } else {
        va1 = (va1 & kVa1KeptInMode0) | quint32(ui->LTCC->value() & kLtccMask);
    }
    va0 |= quint32(ui->LTN->value() & kSixBits) << kFieldShift;
    va1 |= quint32(ui->SID->value() & kSixBits) << kFieldShift |
           quint32(ui->GAP->currentIndex() & kTwoBits) << kGapShift;
    va2 = (va2 & ~quint32(kByte)) | quint32(ui->LTECC->value() & kByte);
    form.va0 = quint16(va0);
    form.va1 = quint16(va1);
    form.va2 = quint16(va2);
    form.va3 = quint16(source.va3 | kVariant3);

    form.rate = quint8(ui->rate->value());
    form.rpt = quint8(ui->repeat->value());
    form.enc = quint8(ui->encid->value());
    return form;
}

// Takes into the page's copy only what the operator changed since the form
// was loaded or last written: a field, or a bit of a word, that the widgets
// still show as they did keeps its stored value, also where a widget cannot
// show it (a bit the form forces, a value beyond a widget's range).
void TabTMC::keepUnedited(const TMCSource& form)
{
    const auto bitsOf = [](auto stored, auto edited, auto shown) {
        const auto changed = edited ^ shown;
        return decltype(stored)((stored & ~changed) | (edited & changed));
    };
    source.flag = bitsOf(source.flag, form.flag, formAsWritten.flag);
    source.va0 = bitsOf(source.va0, form.va0, formAsWritten.va0);
    source.va1 = bitsOf(source.va1, form.va1, formAsWritten.va1);
    source.va2 = bitsOf(source.va2, form.va2, formAsWritten.va2);
    source.va3 = bitsOf(source.va3, form.va3, formAsWritten.va3);
    const auto take = [](auto& stored, const auto& edited, const auto& shown) {
        if (edited != shown)
            stored = edited;
    };
    take(source.spn, form.spn, formAsWritten.spn);
    take(source.aid, form.aid, formAsWritten.aid);
    take(source.rate, form.rate, formAsWritten.rate);
    take(source.rpt, form.rpt, formAsWritten.rpt);
    take(source.enc, form.enc, formAsWritten.enc);
}

void TabTMC::varxChanged()
{
    const int number = writableSource();
    if (number == 0)
        return;
    // Only a word typed anew takes the variant bits the form forces; the
    // others keep what is stored.
    const auto typed = [](const QLineEdit* field, quint16 stored) {
        return field->text().compare(hexWord(stored), Qt::CaseInsensitive) != 0;
    };
    if (typed(ui->var0, source.va0))
        source.va0 = quint16(hexValue(ui->var0->text()) & kBelowVariant);
    if (typed(ui->var1, source.va1))
        source.va1 = quint16((hexValue(ui->var1->text()) & kBelowVariant) | kVariant1);
    if (typed(ui->var2, source.va2))
        source.va2 = quint16((hexValue(ui->var2->text()) & kBelowVariant) | kVariant2);
    if (typed(ui->var3, source.va3))
        source.va3 = quint16(hexValue(ui->var3->text()) | kVariant3);
    ui->var0->setText(hexWord(source.va0));
    ui->var1->setText(hexWord(source.va1));
    ui->var2->setText(hexWord(source.va2));
    ui->var3->setText(hexWord(source.va3));
    formAsWritten = formRecord();
    store->setTMCFile(number, source);
}

void TabTMC::markHeldKeyTable(const QString& heldText)
{
    ui->key->setToolTip(heldText.isEmpty() ? keyToolTip : HeldRow::toolTip(heldText));
    // An empty palette lets the box follow the page's again.
    ui->key->setPalette(heldText.isEmpty()
                            ? QPalette()
                            : blendedPalette(palette(), QPalette::WindowText, HeldRow::colour()));
}

void TabTMC::encChanged()
{
    if (loading)
        return;
    loading = true;
    const int enc = ui->encid->value();
    if (enc < kKeyCount) {
        const quint16 word = source.skt[enc];
        ui->rotate->setValue((word >> kRotateShift) & kNibble);
        ui->shift->setValue((word >> kShiftShift) & kNibble);
        ui->axor->setValue(word & kByte);
    }
    loading = false;
    slotChanged();
}

void TabTMC::keyChanged()
{
    const int number = writableSource();
    const int enc = ui->encid->value();
    if (number == 0 || enc < 0 || enc >= kKeyCount)
        return;
    const quint16 word =
        quint16((ui->rotate->value() & kNibble) << kRotateShift |
                (ui->shift->value() & kNibble) << kShiftShift | (ui->axor->value() & kByte));
    source.skt[enc] = word;
    store->setTMCWord(number, quint8(enc), word);
    // The table now goes as it reads, the file's text is gone.
    source.sktHeldText.clear();
    markHeldKeyTable(QString());
}

void TabTMC::saveECC(const ECC& country)
{
    const QString shown = ui->LTCC->text();
    const QChar digit = shown.isEmpty() ? QChar() : shown.at(0);
    loading = true;
    if (!country.ci.isEmpty() && !country.ci.contains(char(digit.toLatin1()))) {
        bool ok = false;
        const int value = QString(QLatin1Char(country.ci.at(0))).toInt(&ok, 16);
        if (ok)
            ui->LTCC->setValue(value);
    }
    ui->LTECC->setValue(country.ecc());
    loading = false;
    slotChanged();
}
