/*
 * The RadioText tab of the RDS page moves a source's RadioText, eRT and RT+ settings and tags
 * between its form and an RDSSource, and the rates of their groups between the form and a Rates
 * table. load and loadRates fill the widgets with the loading flag set, so the signals that
 * filling fires emit none of edited, ratesEdited or textsEdited. read, showTexts and takeRates
 * read the widgets back. Tags the project holds as written are kept in loadedTags and go back
 * unchanged while their row is not edited. showBytes renders the on-air bytes of the four texts
 * against their limits.
 */
#include "rds/TabRDSRT.h"

#include "board/RdsAirText.h"
#include "board/RdsText.h"
#include "gui/HeldRow.h"
#include "gui/SchemaLimits.h"
#include "gui/SelectedRows.h"
#include "gui/StatusColours.h"
#include "gui/WheelGuard.h"
#include "rds/GroupEntries.h"
#include "rds/RdsFields.h"
#include "settings/AirLimits.h"
#include "settings/RDSSource.h"
#include "settings/RdsCharset.h"
#include "ui_TabRDSRT.h"

#include <QCursor>
#include <QTextCodec>
#include <QToolTip>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <utility>

using namespace RdsFields;

namespace {

using namespace GroupEntries;

// addTagRow adds no row past this count, so the row markers run from $0 to $F.
constexpr int kMaxTags = 16;
// On a tag's text item: the tag's number in the loaded source, when the
// project holds the tag as written.
constexpr int kHeldTagRole = Qt::UserRole;
// Group codes (B >> 11) of the RadioText groups.
constexpr int kCode2A = 4, kCode2B = 5;

// What a receiver shows for the text of RadioText sent in the RDS table.
QString e1Preview(const RdsAirText::Bytes& air)
{
    // Only the first textSize bytes are shown, each mapped back through the RDS character table to
    // one character.
    QString shown;
    for (int i = 0; i < air.textSize; ++i)
        shown.append(QChar(RdsCharset::fromRds(quint8(air.bytes.at(i)))));
    return shown;
}

void selectText(QComboBox* combo, const QString& text)
{
    // findText gives -1 for text the combo does not list, so the combo is left with no selection
    // rather than keeping its old one.
    combo->setCurrentIndex(combo->findText(text));
}

// The content type a held tag's combo shows: the file's field when it names
// one, else none (the field then shows as the combo's placeholder).
int heldTagType(const RTag& tag)
{
    // The field counts as a type only if it is plain decimal that prints back the same. "07"
    // parses to 7 but prints as "7", so it gives -1, as does a number at or past the count of
    // class names.
    const QString field = HeldRow::field(tag.heldText, 0);
    bool isNumber = false;
    const int type = field.toInt(&isNumber, 10);
    const bool named = isNumber && QString::number(type) == field && type >= 0 &&
                       type < TabRDSRT::rtplusClassNames().size();
    return named ? type : -1;
}

QString heldTagText(const RTag& tag)
{
    return HeldRow::field(tag.heldText, 1, true);
}

// The group code that a combo of ODA groups ("11A") names.
int comboCode(const QComboBox* combo)
{
    // "11A" becomes "11", then 11, then code 22; a version A type's code is twice the type, as
    // kCode2A is 4 for type 2.
    QString digits = combo->currentText();
    digits.remove(QLatin1Char('A'));
    return 2 * digits.toInt();
}

} // namespace

const QStringList& TabRDSRT::rtplusClassNames()
{
    // The position of a name in this list is its RT+ content type. addTagRow fills each tag's
    // combo from it, and heldTagType takes its size as the bound.
    static const QStringList names{
        "Dummy_Class",
        "Item.Title",
        "Item.Album",
        "Item.Tracknumber",
        "Item.Artist",
        "Item.Composition",
        "Item.Movement",
        "Item.Conductor",
        "Item.Composer",
        "Item.Band",
        "Item.Comment",
        "Item.Genre",
        "Info.News",
        "Info.News.Local",
        "Info.Stockmarket",
        "Info.Sport",
        "Info.Lottery",
        "Info.Horoscope",
        "Info.Daily_Diversion",
        "Info.Health",
        "Info.Event",
        "Info.Szene",
        "Info.Cinema",
        "Info.TV",
        "Info.Date_Time",
        "Info.Weather",
        "Info.Traffic",
        "Info.Alarm",
        "Info.Advertisement",
        "Info.URL",
        "Info.Other",
        "Stationname.Short",
        "Stationname.Long",
        "Program.Now",
        "Program.Next",
        "Program.Part",
        "Program.Host",
        "Program.Editorial",
        "Program.Frequency",
        "Program.Homepage",
        "Program.Subchannel",
        "Phone.Hotline",
        "Phone.Studio",
        "Phone.Other",
        "SMS.Studio",
        "SMS.Other",
        "Email.Hotline",
        "Email.Studio",
        "Email.Other",
        "MMS.Other",
        "Chat",
        "Chat.Center",
        "Vote.Question",
        "Vote.Center",
        "54 reserved",
        "55 reserved",
        "56 private",
        "57 private",
        "58 private",
        "Place",
        "Appointment",
        "Identifier",
        "Purchase",
        "Get_Data",
    };
    return names;
}

TabRDSRT::TabRDSRT(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::TabRDSRT>())
{
    ui->setupUi(this);
    // Taken after setupUi as the base of the red palettes, so setting it back clears a mark.
    pagePalette = palette();
    // The groups the store takes for eRT and RT+, as the encoder sends them.
    for (QComboBox* groups : std::initializer_list<QComboBox*>{ui->eRTgroup, ui->pRTgroup}) {
        // Listed as "<type>A"; comboGroup and comboCode parse that text back.
        for (int type : AirLimits::odaTypesA())
            groups->addItem(QString::number(type) + QLatin1Char('A'));
    }
    const std::pair<QSpinBox*, const char*> plain[] = {
        {ui->rpA, "rds.rpa"},   {ui->rpB, "rds.rpb"},   {ui->rpC, "rds.rpc"},
        {ui->rpD, "rds.rpd"},   {ui->endA, "rds.enda"}, {ui->endB, "rds.endb"},
        {ui->endC, "rds.endc"}, {ui->endD, "rds.endd"},
    };
    // Each count box takes its range from the schema key of the field that read writes it to.
    for (const auto& [box, key] : plain)
        SchemaLimits::apply(box, QString::fromLatin1(key));
    // The rate fields hold the magnitude of a group's rate on stream 0, its
    // sign being the filler box beside them.
    constexpr int kRateField = 1; // "on", then the rates of streams 0 to 3
    // The sign is not in the box: loadRates ticks the fill box when the stored rate is negative.
    for (QSpinBox* rate : std::initializer_list<QSpinBox*>{ui->rateRT, ui->rateRTe, ui->rateRTp})
        SchemaLimits::applyMagnitude(rate, QStringLiteral("rds.gmin."), kRateField);
    ui->tags->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    ui->tags->horizontalHeader()->setStretchLastSection(true);

    // Both lambdas stay quiet while loading, so filling the form is not taken as an edit.
    const auto ratesChanged = [this] {
        if (!loading)
            emit ratesEdited();
    };
    const auto textsChanged = [this] {
        if (!loading)
            emit textsEdited();
    };
    // A send box marks the source edited, checks the RT/eRT/RT+ clash tip and changes the rates.
    for (QCheckBox* box : std::initializer_list<QCheckBox*>{ui->sendRT, ui->sendRTe}) {
        connect(box, &QCheckBox::toggled, this, &TabRDSRT::changed);
        connect(box, &QCheckBox::toggled, this, &TabRDSRT::rtxtChanged);
        connect(box, &QCheckBox::toggled, this, ratesChanged);
    }
    connect(ui->gRTplus, &QGroupBox::toggled, this, &TabRDSRT::rtxtChanged);
    connect(ui->gRTplus, &QGroupBox::toggled, this, ratesChanged);
    // clicked fires only on a user action, not on setChecked, so load cannot set these off at all.
    for (QCheckBox* box : std::initializer_list<QCheckBox*>{
             ui->flagAB, ui->eRTBOM, ui->RTBOM, ui->forceA, ui->forceB, ui->forceC, ui->forceD,
             ui->readID3, ui->itemTog, ui->itemRun})
        connect(box, &QCheckBox::clicked, this, &TabRDSRT::changed);
    for (QGroupBox* box : std::initializer_list<QGroupBox*>{ui->g3ert, ui->g3rtp})
        connect(box, &QGroupBox::toggled, this, &TabRDSRT::changed);
    for (QCheckBox* box : std::initializer_list<QCheckBox*>{ui->eRTflag, ui->eRTL})
        connect(box, &QCheckBox::toggled, this, &TabRDSRT::changed);
    // editingFinished marks one edit per finished entry; the four text lines also drive
    // textsChanged on every keystroke further down.
    for (QLineEdit* edit : std::initializer_list<QLineEdit*>{
             ui->RTA, ui->RTB, ui->RTC, ui->RTD, ui->pRTbits, ui->eRTbits, ui->pRTaid, ui->eRTaid})
        connect(edit, &QLineEdit::editingFinished, this, &TabRDSRT::changed);
    for (QSpinBox* box : std::initializer_list<QSpinBox*>{ui->rpA, ui->rpB, ui->rpC, ui->rpD,
                                                          ui->endA, ui->endB, ui->endC, ui->endD})
        connect(box, &QSpinBox::editingFinished, this, &TabRDSRT::changed);
    for (QComboBox* combo : std::initializer_list<QComboBox*>{ui->RTcode, ui->RTgroup, ui->eRTcode})
        connect(combo, &QComboBox::currentIndexChanged, this, &TabRDSRT::changed);
    for (QComboBox* combo : std::initializer_list<QComboBox*>{ui->pRTgroup, ui->eRTgroup}) {
        connect(combo, &QComboBox::currentIndexChanged, this, &TabRDSRT::changed);
        // A type the store refused is shown as stored again by then: its
        // rates stay as they are.
        connect(combo, &QComboBox::currentIndexChanged, this, [combo, ratesChanged](int chosen) {
            // Handlers run in connection order, so this check sees the combo after the edited
            // handlers connected just above have run.
            if (combo->currentIndex() == chosen)
                ratesChanged();
        });
    }
    connect(ui->tags, &QTableWidget::itemChanged, this, &TabRDSRT::changed);
    connect(ui->tags, &QTableWidget::itemChanged, this, textsChanged);
    for (QSpinBox* box : std::initializer_list<QSpinBox*>{ui->rateRT, ui->rateRTe, ui->rateRTp})
        connect(box, &QSpinBox::valueChanged, this, ratesChanged);
    for (QCheckBox* box : std::initializer_list<QCheckBox*>{ui->fillERT, ui->fill2})
        connect(box, &QCheckBox::toggled, this, ratesChanged);
    // A lambda so the clicked flag is not passed as a tag; addTag gets its default tag.
    connect(ui->addTag, &QPushButton::clicked, this, [this] { addTag(); });
    connect(ui->delTag, &QPushButton::clicked, this, &TabRDSRT::delTag);
    for (QLineEdit* edit : std::initializer_list<QLineEdit*>{ui->RTA, ui->RTB, ui->RTC, ui->RTD})
        connect(edit, &QLineEdit::textChanged, this, textsChanged);
    for (QToolButton* button : std::initializer_list<QToolButton*>{ui->hexrt, ui->hexer})
        connect(button, &QToolButton::toggled, this, textsChanged);

    fillCodecs();
}

TabRDSRT::~TabRDSRT()
{
    // Set first so that signals fired while the children are detached emit nothing.
    loading = true;
    detachChildren(this);
}

void TabRDSRT::changed()
{
    // The sender names the changed field. When delTag calls this, the sender is the delete button
    // that invoked delTag.
    if (!loading)
        emit edited(sender());
}

void TabRDSRT::fillCodecs()
{
    // Sorted bytewise and deduplicated, then UTF-8 first, the other UTF names next, the rest
    // after. UTF-16, UTF-8 and ISO-8859-1 list as UTF-8, UTF-16, ISO-8859-1; UTF-8 is listed even
    // when no codec of that name exists.
    QList<QByteArray> names = QTextCodec::availableCodecs();
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    QStringList utf{QStringLiteral("UTF-8")};
    QStringList others;
    for (const QByteArray& name : std::as_const(names)) {
        const QString text = QString::fromLatin1(name);
        if (text == utf.first())
            continue;
        (text.startsWith(QLatin1String("UTF")) ? utf : others) << text;
    }
    ui->eRTcode->addItems(utf + others);
    // Nothing is chosen until load selects the stored codec.
    ui->eRTcode->setCurrentIndex(-1);
}

void TabRDSRT::setSourceEnabled(bool on)
{
    for (QWidget* widget :
         std::initializer_list<QWidget*>{ui->gRT, ui->eRT, ui->g3ert, ui->g3rtp, ui->gRTplus})
        widget->setEnabled(on);
    // Shown whatever on is; only the enabled state follows it.
    ui->eRT->setVisible(true);
    ui->g3ert->setVisible(true);
}

// Unlike comboCode, this gives the type number, not the code: "11A" gives 11. Text that is no
// number, or a type at or past kVersionB, gives -1, which read and takeRates treat as not listed.
int TabRDSRT::comboGroup(const QComboBox* combo)
{
    QString digits = combo->currentText();
    digits.remove(QLatin1Char('A'));
    bool isNumber = false;
    const uint group = digits.toUInt(&isNumber);
    return isNumber && group < uint(kVersionB) ? int(group) : -1;
}

void TabRDSRT::loadRates(const RDSSource& source, const Rates& rates)
{
    // exchange keeps the earlier flag, so when load is already running it stays set to the end of
    // that call.
    const bool wasLoading = std::exchange(loading, true);
    loadedRtGroup = source.rtgrp;
    loadedErtGroup = source.ertg;
    // RT+ shows on only when its stored group is a listed version A type whose rate entry is on.
    ui->gRTplus->setChecked(source.rtgrp < kVersionB && rates.at(source.rtgrp).on != 0);
    const auto stream0 = [&rates](int group) { return rates.at(group).rate.at(0); };
    const std::pair<QSpinBox*, int> rateBoxes[] = {
        {ui->rateRT, kGroup2}, {ui->rateRTp, source.rtgrp}, {ui->rateRTe, source.ertg}};
    for (const auto& [box, group] : rateBoxes) {
        // A zero rate leaves the box at its previous value. A stream 0 rate of -3 shows as 3 with
        // the fill box ticked.
        if (group < kVersionB && stream0(group) != 0)
            box->setValue(std::abs(stream0(group)));
    }
    ui->fillERT->setChecked(source.ertg < kVersionB && stream0(source.ertg) < 0);
    ui->fill2->setChecked(stream0(kGroup2) < 0);
    loading = wasLoading;
}

void TabRDSRT::load(const RDSSource& source)
{
    const bool wasLoading = std::exchange(loading, true);
    const std::pair<QSpinBox*, int> counts[] = {{ui->rpA, source.rpa},   {ui->rpB, source.rpb},
                                                {ui->rpC, source.rpc},   {ui->rpD, source.rpd},
                                                {ui->endA, source.enda}, {ui->endB, source.endb},
                                                {ui->endC, source.endc}, {ui->endD, source.endd}};
    for (const auto& [box, value] : counts)
        box->setValue(value);
    const std::pair<QCheckBox*, int> forced[] = {
        {ui->forceA, 0}, {ui->forceB, 1}, {ui->forceC, 2}, {ui->forceD, 3}};
    // Bits 0 to 3 of endx are the forced ends of texts A to D.
    for (const auto& [box, number] : forced)
        box->setChecked(bit(source.endx, number));

    // hex4 shows the 16-bit fields as hex; read parses them back with hexField.
    ui->pRTbits->setText(hex4(source.rtbit));
    ui->eRTbits->setText(hex4(source.ertb));
    ui->pRTaid->setText(hex4(source.paid));
    ui->eRTaid->setText(hex4(source.eaid));

    selectText(ui->pRTgroup, QString::number(source.rtgrp) + QLatin1Char('A'));
    selectText(ui->eRTgroup, QString::number(source.ertg) + QLatin1Char('A'));
    ui->RTgroup->setCurrentIndex(source.rtxg);
    // rtxt bits: 0 send RT, 1 send eRT, 2 eRT BOM, 3 RT BOM, 4 A/B flag, 6 eRT on group 3, 7 RT+
    // on group 3.
    const std::pair<QAbstractButton*, int> textSwitches[] = {
        {ui->sendRT, 0}, {ui->sendRTe, 1}, {ui->eRTBOM, 2}, {ui->RTBOM, 3}, {ui->flagAB, 4}};
    for (const auto& [box, number] : textSwitches)
        box->setChecked(bit(source.rtxt, number));
    ui->g3ert->setChecked(bit(source.rtxt, 6));
    ui->g3rtp->setChecked(bit(source.rtxt, 7));
    // Kept so storedCodec in read and showTexts can compare the combo's choice with the stored
    // name, using the same comparison selectCodec uses here.
    loadedCrt = source.crt;
    loadedEnc = source.enc;
    selectCodec(ui->RTcode, source.crt, &RdsAirText::sameRadioTextCoding);
    selectCodec(ui->eRTcode, source.enc, &RdsAirText::sameTextCodec);
    // The eRT flag is bit 13 (0x2000) of rtbit and the eRTL box is bit 1 of ertb; readErtBits
    // writes both back with the same masks.
    ui->eRTflag->setChecked(bit(source.rtbit, 13));
    ui->eRTL->setChecked(bit(source.ertb, 1));

    // One group type cannot carry eRT and RT+ at once.
    const bool clash = ui->pRTgroup->currentText() == ui->eRTgroup->currentText();
    const QPalette groupPalette =
        clash ? blendedPalette(pagePalette, QPalette::Base, Qt::red) : pagePalette;
    ui->pRTgroup->setPalette(groupPalette);
    ui->eRTgroup->setPalette(groupPalette);

    ui->readID3->setChecked(bit(source.rtitm, 3));
    // rtitm bits: 0 item running, 1 to 2 item toggle (1 automatic, 2 on), 3 read ID3. rtitm 13
    // gives running on, toggle (13 >> 1) & 3 = 2, checked, and ID3 on; a toggle of 3 shows
    // unchecked.
    const int toggle = (source.rtitm >> 1) & 3;
    ui->itemTog->setCheckState(toggle == 1   ? Qt::PartiallyChecked
                               : toggle == 2 ? Qt::Checked
                                             : Qt::Unchecked);
    ui->itemRun->setChecked(bit(source.rtitm, 0));
    // Last, as it replaces loadedTags and rebuilds the table.
    fillTags(source);
    loading = wasLoading;
}

void TabRDSRT::read(RDSSource& source)
{
    collectTags(source);
    source.rpa = quint8(ui->rpA->value());
    source.rpb = quint8(ui->rpB->value());
    source.rpc = quint8(ui->rpC->value());
    source.rpd = quint8(ui->rpD->value());
    source.enda = quint8(ui->endA->value());
    source.endb = quint8(ui->endB->value());
    source.endc = quint8(ui->endC->value());
    source.endd = quint8(ui->endD->value());
    // Of the stored endx only kLongPsEndBit survives; bits 0 to 3 come from the force boxes.
    source.endx = quint8((source.endx & kLongPsEndBit) | flag(ui->forceA->isChecked(), 0) |
                         flag(ui->forceB->isChecked(), 1) | flag(ui->forceC->isChecked(), 2) |
                         flag(ui->forceD->isChecked(), 3));
    source.eaid = hexField(ui->eRTaid->text());
    source.rtbit = hexField(ui->pRTbits->text());
    source.paid = hexField(ui->pRTaid->text());
    // A stored group the combo does not list stays as it was loaded.
    const int rtGroup = comboGroup(ui->pRTgroup);
    source.rtgrp = rtGroup < 0 ? loadedRtGroup : quint8(rtGroup);
    readItemBits(source);
    // Must follow the assignment of rtbit from pRTbits above, as it replaces bit 13 of it with the
    // eRT flag box.
    readErtBits(source);
    source.rtxg = quint8(ui->RTgroup->currentIndex());
    source.rtxt = flag(ui->sendRT->isChecked(), 0) | flag(ui->sendRTe->isChecked(), 1) |
                  flag(ui->eRTBOM->isChecked(), 2) | flag(ui->RTBOM->isChecked(), 3) |
                  flag(ui->flagAB->isChecked(), 4) | flag(ui->g3ert->isChecked(), 6) |
                  flag(ui->g3rtp->isChecked(), 7);
    const int ertGroup = comboGroup(ui->eRTgroup);
    source.ertg = ertGroup < 0 ? loadedErtGroup : quint8(ertGroup);
}

// Fills only the fields the byte preview reads. Of rtxt only the two BOM bits change, and rtxg
// only when a group is chosen.
void TabRDSRT::showTexts(RDSSource& shown) const
{
    shown.rta = ui->RTA->text();
    shown.rtb = ui->RTB->text();
    shown.rtc = ui->RTC->text();
    shown.rtd = ui->RTD->text();
    shown.enda = quint8(ui->endA->value());
    shown.endb = quint8(ui->endB->value());
    shown.endc = quint8(ui->endC->value());
    shown.endd = quint8(ui->endD->value());
    shown.endx = quint8((shown.endx & kLongPsEndBit) | flag(ui->forceA->isChecked(), 0) |
                        flag(ui->forceB->isChecked(), 1) | flag(ui->forceC->isChecked(), 2) |
                        flag(ui->forceD->isChecked(), 3));
    shown.crt = storedCodec(ui->RTcode, loadedCrt, &RdsAirText::sameRadioTextCoding);
    shown.enc = storedCodec(ui->eRTcode, loadedEnc, &RdsAirText::sameTextCodec);
    shown.rtxt = quint8((shown.rtxt & ~0x0C) | flag(ui->eRTBOM->isChecked(), 2) |
                        flag(ui->RTBOM->isChecked(), 3));
    if (ui->RTgroup->currentIndex() >= 0)
        shown.rtxg = quint8(ui->RTgroup->currentIndex());
}

void TabRDSRT::showBytes(const RDSSource& shown)
{
    const QMap<int, QString> tagTexts = tagTextsOfTable();
    // Outputs 0 and 1 are RadioText A and B, 2 and 3 the eRT texts; each view and counter shows
    // the output at its index.
    const RdsAirText::Bytes out[4] = {
        RdsAirText::radioText(shown, 0, tagTexts), RdsAirText::radioText(shown, 1, tagTexts),
        RdsAirText::enhancedText(shown, 0, tagTexts), RdsAirText::enhancedText(shown, 1, tagTexts)};
    const int limits[4] = {RdsAirText::radioTextRoom(shown, 0), RdsAirText::radioTextRoom(shown, 1),
                           RdsAirText::kErtRoom, RdsAirText::kErtRoom};
    // With no RadioText codec the text goes through the RDS table, so the preview maps the bytes
    // back to characters.
    const bool e1 = !RdsAirText::radioTextCodec(shown.crt);
    const bool hexRT = ui->hexrt->isChecked();
    const bool hexERT = ui->hexer->isChecked();
    QSpinBox* counters[4] = {ui->CtextA, ui->CtextB, ui->CtextC, ui->CtextD};
    QPlainTextEdit* views[4] = {ui->plainA, ui->plainB, ui->plainC, ui->plainD};
    const QPalette warning = warningPalette(pagePalette, Qt::red);
    for (int i = 0; i < 4; ++i) {
        counters[i]->setValue(out[i].textSize);
        // The counter turns red past the room of its text; the view turns red when the text cannot
        // be encoded.
        counters[i]->setPalette(out[i].textSize > limits[i] ? warning : pagePalette);
        views[i]->setPalette(out[i].encodable ? pagePalette : warning);
        const bool radioText = i < 2;
        if (radioText ? hexRT : hexERT)
            views[i]->setPlainText(RdsText::hexView(out[i].bytes.left(limits[i]), kThinSpace));
        else
            views[i]->setPlainText(radioText && e1 ? e1Preview(out[i]) : out[i].text);
    }
}

// Keyed by row. A held row left unedited maps to an empty text; a row without a text item is left
// out.
QMap<int, QString> TabRDSRT::tagTextsOfTable() const
{
    QMap<int, QString> texts;
    for (int row = 0; row < ui->tags->rowCount(); ++row) {
        // The encoder sends no text for a held tag.
        if (unchangedHeldTag(row))
            texts.insert(row, QString());
        else if (const QTableWidgetItem* item = ui->tags->item(row, 1))
            texts.insert(row, item->text());
    }
    return texts;
}

void TabRDSRT::takeRates(Rates& rates) const
{
    // eRT and RT+ last, RT+ after eRT: when both name one group, RT+ wins.
    // A group their combo does not list (a stored one of another kind)
    // leaves its entry alone.
    takeFormRates(
        rates,
        {{kGroup2, ui->sendRT->isChecked(), ui->rateRT->value(), ui->fill2->isChecked(), false},
         {comboGroup(ui->eRTgroup), ui->sendRTe->isChecked(), ui->rateRTe->value(),
          ui->fillERT->isChecked(), true},
         {comboGroup(ui->pRTgroup), ui->gRTplus->isChecked(), ui->rateRTp->value(), false, true}});
}

void TabRDSRT::setSendRT(bool on)
{
    ui->sendRT->setChecked(on);
}

void TabRDSRT::popItemBitsTip(QObject* field)
{
    // Only the two item bit boxes have such a tip; it shows the text readItemBits last set.
    if (field == ui->itemTog || field == ui->itemRun) {
        const auto* box = static_cast<QWidget*>(field);
        QToolTip::showText(QCursor::pos(), box->toolTip(), const_cast<QWidget*>(box));
    }
}

void TabRDSRT::readItemBits(RDSSource& source)
{
    const int toggle = int(ui->itemTog->checkState()); // 0 off, 1 partly, 2 on
    // The check state maps to bits 1 to 2: a partly checked toggle with running off gives rtitm
    // 0x02.
    source.rtitm = flag(ui->itemRun->isChecked(), 0) | quint8((toggle & 3) << 1) |
                   flag(ui->readID3->isChecked(), 3);
    static const char* const toggleTips[] = {
        QT_TR_NOOP("Item toggle bit: aus"),
        QT_TR_NOOP("Item toggle bit: automatisch mit Audio ID3 Tag"),
        QT_TR_NOOP("Item toggle bit: ein"),
    };
    // The same state picks the tip; the clamp keeps the index within the three texts.
    ui->itemTog->setToolTip(tr(toggleTips[std::clamp(toggle, 0, 2)]));
    ui->itemRun->setToolTip(ui->itemRun->isChecked() ? tr("Item running bit: ein")
                                                     : tr("Item running bit: aus"));
}

void TabRDSRT::readErtBits(RDSSource& source) const
{
    // The typed bits 0 and 1 do not survive: typed 0003 with eRTL off and a codec other than UTF-8
    // gives 0000.
    const quint16 typed = hexField(ui->eRTbits->text());
    source.ertb = typed;
    source.rtbit = quint16((source.rtbit & ~0x2000) | (ui->eRTflag->isChecked() ? 0x2000 : 0));
    source.ertb = quint16((source.ertb & ~0x0002) | (ui->eRTL->isChecked() ? 0x0002 : 0));
    // The codecs are stored here too, so read writes them with the other eRT fields.
    source.crt = storedCodec(ui->RTcode, loadedCrt, &RdsAirText::sameRadioTextCoding);
    source.enc = storedCodec(ui->eRTcode, loadedEnc, &RdsAirText::sameTextCodec);
    // The UTF-8 flag follows the codec the encoder takes for the name.
    const bool utf8 = RdsAirText::sameTextCodec(source.enc, QByteArrayLiteral("UTF-8"));
    source.ertb = quint16((source.ertb & ~0x0001) | (utf8 ? 0x0001 : 0));
}

void TabRDSRT::showErtBits(quint16 bits)
{
    // Written only when the value differs, so a text that already means these bits is left as
    // typed. 0x1a shows as 001A.
    if (hexField(ui->eRTbits->text()) != bits)
        ui->eRTbits->setText(QStringLiteral("%1").arg(bits, 4, 16, QLatin1Char('0')).toUpper());
}

void TabRDSRT::markGroupClash()
{
    const bool clash = ui->pRTgroup->currentText() == ui->eRTgroup->currentText();
    const QPalette palette = clash ? warningPalette(pagePalette, Qt::red) : pagePalette;
    ui->pRTgroup->setPalette(palette);
    ui->eRTgroup->setPalette(palette);
}

bool TabRDSRT::showRate(int code, const QString& suffix)
{
    QGroupBox* box = nullptr;
    // RT+ is tried before eRT, so when both combos name one group its rate goes to the RT+ box, as
    // in takeRates. With RT+ on 11A the code 22 lands on that box.
    if (code == kCode2A || code == kCode2B)
        box = ui->gRT;
    else if (code == comboCode(ui->pRTgroup))
        box = ui->gRTplus;
    else if (code == comboCode(ui->eRTgroup))
        box = ui->eRT;
    // false when the code belongs to none of the three boxes.
    if (!box)
        return false;
    // The old suffix is stripped first, so repeated calls do not stack rates in the title.
    box->setTitle(withoutRate(box->title()) + suffix);
    return true;
}

void TabRDSRT::resetRateTitles()
{
    for (QGroupBox* box : std::initializer_list<QGroupBox*>{ui->gRTplus, ui->gRT, ui->eRT})
        box->setTitle(withoutRate(box->title()));
}

void TabRDSRT::rtxtChanged()
{
    if (ui->sendRT->isChecked() && ui->sendRTe->isChecked() && ui->gRTplus->isChecked())
        QToolTip::showText(QCursor::pos(),
                           tr("Die RadioText+ Tags gelten nur für eine RadioText-Gruppe!"));
}

void TabRDSRT::addTag(RTag tag)
{
    addTagRow(tag, -1);
}

void TabRDSRT::addTagRow(const RTag& tag, int loadedRow)
{
    QTableWidget* table = ui->tags;
    // A row past the cap is dropped without notice.
    if (table->rowCount() >= kMaxTags)
        return;
    const int row = table->rowCount();
    table->insertRow(row);
    auto* types = new QComboBox;
    types->addItems(rtplusClassNames());
    types->setMaxVisibleItems(32);
    types->setSizeAdjustPolicy(QComboBox::AdjustToContentsOnFirstShow);
    auto* text = new QTableWidgetItem(tag.text);
    // A held row stores its index in the loaded list under kHeldTagRole; new rows pass -1 and
    // store nothing.
    if (tag.held()) {
        // Shown as the file has it, not as it was read; kept so while the
        // row is not edited.
        types->setCurrentIndex(heldTagType(tag));
        types->setPlaceholderText(HeldRow::field(tag.heldText, 0));
        types->setToolTip(HeldRow::toolTip(tag.heldText));
        text->setText(heldTagText(tag));
        text->setToolTip(HeldRow::toolTip(tag.heldText));
        text->setBackground(HeldRow::colour());
        text->setData(kHeldTagRole, loadedRow);
    } else {
        types->setCurrentIndex(tag.type);
    }
    // Connected after the first selection is set, so that setting emits no edit.
    connect(types, &QComboBox::currentIndexChanged, this, &TabRDSRT::changed);
    table->setCellWidget(row, 0, types);
    WheelGuard::guard(types);
    table->setItem(row, 1, text);
    // Markers name positions, e.g. row 10 is $A.
    table->setVerticalHeaderItem(row, new QTableWidgetItem(tagMarker(row)));
    table->setCurrentCell(row, 1);
}

std::optional<RTag> TabRDSRT::unchangedHeldTag(int row) const
{
    const QTableWidget* table = ui->tags;
    const QTableWidgetItem* text = table->item(row, 1);
    const auto* types = qobject_cast<const QComboBox*>(table->cellWidget(row, 0));
    if (!text || !types)
        return std::nullopt;
    // A row with no role data gives an invalid value, so toInt fails and the row counts as not
    // held.
    bool isRow = false;
    const int loadedRow = text->data(kHeldTagRole).toInt(&isRow);
    if (!isRow || loadedRow < 0 || loadedRow >= loadedTags.size())
        return std::nullopt;
    const RTag& tag = loadedTags.at(loadedRow);
    // Any change of the type or text makes the row an ordinary tag again.
    if (types->currentIndex() != heldTagType(tag) || text->text() != heldTagText(tag))
        return std::nullopt;
    return tag;
}

QString TabRDSRT::tagMarker(int row)
{
    return QStringLiteral("$") + QString::number(row, 16).toUpper();
}

void TabRDSRT::delTag()
{
    QTableWidget* table = ui->tags;
    const QList<int> rows = selectedRows(table);
    // Rows go from the end of the list backward: with rows 1 and 3 listed, 3 goes first, so row 1
    // is still row 1 when removed.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it)
        table->removeRow(*it);
    // Renumbered because the markers name positions and the rows below a removed one have moved
    // up.
    for (int row = 0; row < table->rowCount(); ++row)
        table->setVerticalHeaderItem(row, new QTableWidgetItem(tagMarker(row)));
    // Called directly, as removing rows emits no itemChanged.
    changed();
}

void TabRDSRT::fillTags(const RDSSource& source)
{
    ui->RTA->setText(source.rta);
    ui->RTB->setText(source.rtb);
    ui->RTC->setText(source.rtc);
    ui->RTD->setText(source.rtd);
    // Cleared before loadedTags is replaced, so the held indexes of the new rows point into the
    // new list.
    ui->tags->setRowCount(0);
    loadedTags = source.rttag;
    for (int m = 0; m < loadedTags.size(); ++m)
        addTagRow(loadedTags.at(m), m);
}

void TabRDSRT::collectTags(RDSSource& source) const
{
    source.rta = ui->RTA->text();
    source.rtb = ui->RTB->text();
    source.rtc = ui->RTC->text();
    source.rtd = ui->RTD->text();
    source.rttag.clear();
    const QTableWidget* table = ui->tags;
    // Tags are rebuilt in table order, so their order in the source follows the rows.
    for (int row = 0; row < table->rowCount(); ++row) {
        // A tag the project holds as written goes back as it came, so an
        // edit of another row leaves it in the file and off the air.
        if (const std::optional<RTag> held = unchangedHeldTag(row)) {
            source.rttag.append(*held);
            continue;
        }
        RTag tag;
        if (const auto* types = qobject_cast<const QComboBox*>(table->cellWidget(row, 0)))
            tag.type = types->currentIndex();
        if (const QTableWidgetItem* item = table->item(row, 1))
            tag.text = item->text();
        source.rttag.append(tag);
    }
}
