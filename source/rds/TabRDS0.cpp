/*
 * Implements the basic tab of the RDS page. It shows one RDS source's fields and reads them back,
 * shows and reads the group switches and stream-0 rates, and previews the PS and long PS bytes. It
 * also keeps the TMC combo and the EON table up to date and drives the ECC search window. load()
 * and loadRates() fill the widgets with the loading flag set, so the change handlers stay silent.
 * Afterwards, any edit emits edited, psEdited, longPsEdited or ratesEdited with the sender, and
 * the page answers by calling read(), showTexts(), takeRates(), showPs() or showLongPs(). The
 * store and source id set by setStore() and setSource() are used for the TMC names and the EON
 * rows.
 */
#include "rds/TabRDS0.h"

#include "board/RdsAirText.h"
#include "board/RdsText.h"
#include "country/CountryTable.h"
#include "country/ECC.h"
#include "country/ECCSearch.h"
#include "gui/RefusalMark.h"
#include "gui/SchemaLimits.h"
#include "gui/SelectedRows.h"
#include "gui/StatusColours.h"
#include "gui/UiGerman.h"
#include "rds/EONEdit.h"
#include "rds/EONModel.h"
#include "rds/GroupEntries.h"
#include "rds/RdsFields.h"
#include "rds/TabRDS.h"
#include "settings/FMSettings.h"
#include "ui_TabRDS0.h"

#include <QDateTime>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <utility>

using namespace RdsFields;

namespace {

using namespace GroupEntries;

// Stored burst times are divided by this for display and multiplied back in tenths().
constexpr double kTenthsPerSecond = 10.0;
// The PS counter turns to a warning tint above eight characters.
constexpr int kPsLimit = 8;
// The long PS counter turns to a warning tint above 32.
constexpr int kLongPsLimit = 32;
constexpr int kTipMilliseconds = 4321;
// The clock-time group goes out once a minute (RDS standard, group 4A).
constexpr int kClockTimePerMinute = 1;
// Group codes (B >> 11) of the groups whose boxes show their rate.
constexpr int kCode0A = 0, kCode0B = 1, kCode1A = 2, kCode3A = 6, kCode4A = 8, kCode8A = 16;
// A group code is the group number times two plus one for version B: 10A is 20 and 15B is 31.
constexpr int kCode10A = 20, kCode14A = 28, kCode15A = 30, kCode15B = 31;

// A line edit keeps two pixels on either side of its text.
constexpr int kLineEditMargins = 2 * 2;
// A year of four digits and a day of two: the widest dates of a month.
constexpr int kWideYear = 2088;
// Day 28 exists in every month, so the loop over twelve months never builds an invalid date.
constexpr int kWideDay = 28;

// The day count's origin is the first day the clock group can carry; the
// date field shows "heute" there.
QDate firstDay()
{
    return QDate(1900, 3, 1);
}

// Burst times are entered with one decimal and stored in tenths; rounding
// before truncating keeps 0.7 s from becoming 6 tenths.
quint8 tenths(double seconds)
{
    return quint8(std::floor(seconds * 10.0 + 1e-6));
}

// The first character of a PI text as the country table knows it: 0 when
// the text is empty.
char piDigit(const QString& piText)
{
    return piText.isEmpty() ? '\0' : piText.at(0).toLatin1();
}

// Takes the PI's area nibble: 0 to 3 have their own names, and 4 to 15 become "Regional 1" to
// "Regional 12", so area 5 gives "Regional 2".
QString coverageName(int area)
{
    switch (area) {
    case 0:
        return QStringLiteral("Local");
    case 1:
        return QStringLiteral("International");
    case 2:
        return QStringLiteral("National");
    case 3:
        return TabRDS0::tr("Überregional");
    default:
        return TabRDS0::tr("Regional %1").arg(area - 3);
    }
}

} // namespace

// Each entry's index equals its code, so the PTY combo's current index is the stored pty.
QStringList TabRDS0::fillPTYList()
{
    // The programme types of the RDS standard, by code; the English names
    // stay as they are in every language.
    return {QStringLiteral("0 No Program TYpe"),
            tr("1 Nachrichten"),
            tr("2 Aktuelle Info"),
            QStringLiteral("3 Information / Service"),
            QStringLiteral("4 Sport"),
            tr("5 Bildung"),
            tr("6 Hörspiel und Literatur"),
            tr("7 Kultur und Gesellschaft"),
            tr("8 Wissenschaft"),
            tr("9 Unterhaltung"),
            QStringLiteral("10 Pop Music"),
            QStringLiteral("11 Rock Music"),
            tr("12 Unterhaltungsmusik"),
            tr("13 Leichte Klassik"),
            tr("14 Ernste Klassik"),
            tr("15 Spezielle Musik"),
            tr("16 Wetter"),
            tr("17 Wirtschaft"),
            tr("18 Kinderprogramm"),
            tr("19 Soziales"),
            QStringLiteral("20 Religion"),
            tr("21 Anrufsendung"),
            tr("22 Reiseinformation"),
            tr("23 Freizeit"),
            QStringLiteral("24 Jazz Music"),
            QStringLiteral("25 Country Music"),
            QStringLiteral("26 National Music"),
            QStringLiteral("27 Oldies Music"),
            QStringLiteral("28 Folklore Music"),
            QStringLiteral("29 Feature / Documentary"),
            QStringLiteral("30 Alarm Test"),
            QStringLiteral("31 Alarm")};
}

TabRDS0::TabRDS0(QWidget* searchAnchor, QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::TabRDS0>())
{
    ui->setupUi(this);
    ui->PTY->addItems(fillPTYList());
    // The locale and display format must be set before fitDateBox(), which measures dates in that
    // format.
    showDatesInWindowLanguage();
    fitDateBox();
    takeSchemaLimits();

    // The palette is taken before any warning tint is applied; it stays the normal base that
    // warningPalette() blends from and that a field returns to.
    pagePalette = palette();
    // These labels and boxes are given the page palette with their window text blended towards
    // red.
    const QPalette removed = blendedPalette(pagePalette, QPalette::WindowText, Qt::red);
    for (QWidget* widget : std::initializer_list<QWidget*>{ui->d0, ui->d1, ui->d2, ui->Music,
                                                           ui->Speech, ui->lPager, ui->lPIN})
        widget->setPalette(removed);

    eccSearch = new ECCSearch(searchAnchor);
    eonModel = new EONModel(this);
    ui->EON->setModel(eonModel);
    ui->EON->setItemDelegate(new EONEdit(this));
    ui->EON->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);

    // Rate widgets emit ratesEdited instead of edited, so the page rebuilds the rate table rather
    // than the source fields.
    const auto ratesChanged = [this] {
        if (!loading)
            emit ratesEdited();
    };
    connect(eccSearch, &ECCSearch::saveECC, this, &TabRDS0::saveECC);
    connect(ui->BECC, &QToolButton::clicked, eccSearch, &ECCSearch::showECC);
    // On a finished PI edit, changed is connected first and findCountry second, so the edit is
    // reported before the tooltips are rebuilt.
    connect(ui->PI, &QLineEdit::editingFinished, this, &TabRDS0::changed);
    connect(ui->PI, &QLineEdit::editingFinished, this, &TabRDS0::findCountry);
    connect(ui->C_ECC, &QSpinBox::valueChanged, this, &TabRDS0::changed);
    connect(ui->C_ECC, &QSpinBox::valueChanged, this, &TabRDS0::findCountry);
    for (QCheckBox* box : std::initializer_list<QCheckBox*>{ui->LPSBOM, ui->forceL}) {
        connect(box, &QCheckBox::clicked, this, &TabRDS0::changed);
        // The sender is passed on, so showLongPs() can tell which field to pop the byte tip for.
        connect(box, &QCheckBox::clicked, this, [this] { emit longPsEdited(sender()); });
    }
    for (QCheckBox* box : std::initializer_list<QCheckBox*>{
             ui->TP, ui->TA, ui->d0, ui->d1, ui->d2, ui->d3, ui->psscroll, ui->setdate, ui->fixPI,
             ui->fixCRC, ui->fixGrp, ui->perGrp, ui->C_LA})
        connect(box, &QCheckBox::clicked, this, &TabRDS0::changed);
    connect(ui->Music, &QRadioButton::toggled, this, &TabRDS0::changed);
    connect(ui->forceGAP, &QCheckBox::toggled, this, &TabRDS0::changed);
    connect(ui->gError, &QGroupBox::toggled, this, &TabRDS0::changed);
    for (QLineEdit* edit : std::initializer_list<QLineEdit*>{ui->LPS, ui->PS, ui->PTYN1, ui->PTYN2})
        connect(edit, &QLineEdit::editingFinished, this, &TabRDS0::changed);
    for (QSpinBox* box : std::initializer_list<QSpinBox*>{ui->endL, ui->rpty1, ui->rpty2})
        connect(box, &QSpinBox::editingFinished, this, &TabRDS0::changed);
    for (QComboBox* combo :
         std::initializer_list<QComboBox*>{ui->PTY, ui->Error, ui->tmcSI, ui->LPScode})
        connect(combo, &QComboBox::currentIndexChanged, this, &TabRDS0::changed);
    for (QSpinBox* box : std::initializer_list<QSpinBox*>{
             ui->psrepeat, ui->psrate, ui->mins, ui->BER, ui->burstn1, ui->burstn2, ui->burstn3,
             ui->burstn4, ui->B_PAG, ui->D_PIN})
        connect(box, &QSpinBox::valueChanged, this, &TabRDS0::changed);
    for (QDoubleSpinBox* box : std::initializer_list<QDoubleSpinBox*>{
             ui->zone, ui->bursttime1, ui->bursttime2, ui->bursttime3, ui->bursttime4})
        connect(box, &QDoubleSpinBox::valueChanged, this, &TabRDS0::changed);
    connect(ui->date, &QDateEdit::dateChanged, this, &TabRDS0::changed);
    // textChanged fires on every keystroke, so the byte preview follows the typing, while the
    // source is reported to the store only on editingFinished.
    connect(ui->PS, &QLineEdit::textChanged, this, [this] { emit psEdited(sender()); });
    connect(ui->LPS, &QLineEdit::textChanged, this, [this] { emit longPsEdited(sender()); });
    for (QSpinBox* box : std::initializer_list<QSpinBox*>{
             ui->rate0, ui->rate1, ui->rate3, ui->rate8, ui->rate10, ui->rate14, ui->rate15})
        connect(box, &QSpinBox::valueChanged, this, ratesChanged);
    for (QGroupBox* box :
         std::initializer_list<QGroupBox*>{ui->group00, ui->group01, ui->group04, ui->group08,
                                           ui->group10, ui->group14, ui->group15})
        connect(box, &QGroupBox::toggled, this, ratesChanged);
    for (QCheckBox* box :
         std::initializer_list<QCheckBox*>{ui->fill0, ui->fill8, ui->fill14, ui->fill15})
        connect(box, &QCheckBox::toggled, this, ratesChanged);
    connect(ui->BaddEON, &QPushButton::clicked, this, [this] { addEON(EONModel::newRow()); });
    connect(ui->BdelEON, &QPushButton::clicked, this, &TabRDS0::delEON);
    connect(eonModel, &EONModel::saveEON, this, &TabRDS0::saveEON);

    // These links only enable fields; they report nothing and run under loading as well.
    connect(ui->setdate, &QCheckBox::toggled, ui->date, &QWidget::setEnabled);
    connect(ui->psscroll, &QCheckBox::toggled, ui->psrepeat, &QWidget::setEnabled);
    connect(ui->psscroll, &QCheckBox::toggled, ui->psrate, &QWidget::setEnabled);
}

TabRDS0::~TabRDS0()
{
    loading = true;
    detachChildren(this);
    // The pointer is cleared after deletion, so nothing later in teardown reaches a dead window.
    delete eccSearch; // a window of its own: it has no parent to take it along
    eccSearch = nullptr;
}

// The fields take what the store takes for their keys; the rate fields
// hold the magnitude of a group's rate on stream 0, its sign being the
// filler box beside them.
void TabRDS0::takeSchemaLimits()
{
    // Each spin box takes its range from the store's schema entry for its key.
    const std::pair<QSpinBox*, const char*> plain[] = {
        {ui->D_PIN, "rds.pin"},    {ui->rpty1, "rds.rp1"},    {ui->rpty2, "rds.rp2"},
        {ui->endL, "rds.endl"},    {ui->burstn1, "rds.eoc1"}, {ui->burstn2, "rds.eoc2"},
        {ui->burstn3, "rds.buc1"}, {ui->burstn4, "rds.buc2"}, {ui->mins, "rds.mins"},
        {ui->BER, "rds.ber"},      {ui->B_PAG, "rds.page"},
    };
    for (const auto& [box, key] : plain)
        SchemaLimits::apply(box, QString::fromLatin1(key));

    // Burst times are stored in tenths of a second.
    constexpr double kTenths = 10;
    const std::pair<QDoubleSpinBox*, const char*> times[] = {{ui->bursttime1, "rds.eot1"},
                                                             {ui->bursttime2, "rds.eot2"},
                                                             {ui->bursttime3, "rds.but1"},
                                                             {ui->bursttime4, "rds.but2"}};
    for (const auto& [box, key] : times)
        SchemaLimits::apply(box, QString::fromLatin1(key), kTenths);
    SchemaLimits::apply(ui->zone, QStringLiteral("rds.zone"));

    SchemaLimits::apply(ui->PTYN1, QStringLiteral("rds.pn1"));
    SchemaLimits::apply(ui->PTYN2, QStringLiteral("rds.pn2"));

    constexpr int kRateField = 1; // "on", then the rates of streams 0 to 3
    for (QSpinBox* rate : std::initializer_list<QSpinBox*>{
             ui->rate0, ui->rate1, ui->rate3, ui->rate8, ui->rate10, ui->rate14, ui->rate15})
        SchemaLimits::applyMagnitude(rate, QStringLiteral("rds.gmin."), kRateField);
}

// The box took the default locale, English for the numbers; its month and
// day follow the window's language, in that language's short form.
void TabRDS0::showDatesInWindowLanguage()
{
    const QLocale locale = uiLocale();
    ui->date->setLocale(locale);
    ui->date->setDisplayFormat(locale.dateFormat(QLocale::ShortFormat));
}

// The date box as wide as its word for today and its widest date need: its
// calendar arrow takes part of the width the box asks for.
void TabRDS0::fitDateBox()
{
    QDateEdit* box = ui->date;
    const QFontMetrics metrics(box->font());
    // The width starts from the special value text that the field shows at its minimum date.
    int text = metrics.horizontalAdvance(box->specialValueText());
    for (int month = 1; month <= 12; ++month) {
        const QDate wide(kWideYear, month, kWideDay);
        text = std::max(
            text, metrics.horizontalAdvance(box->locale().toString(wide, box->displayFormat())));
    }
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = true;
    option.rect = QRect(QPoint(0, 0), box->sizeHint());
    const int field =
        box->style()
            ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box)
            .width();
    // The box's size hint minus its edit field width is the frame and arrow. Adding the widest
    // text and the line edit margins gives the minimum: hint 120, field 95, text 70 gives 25 + 70
    // + 4 = 99.
    box->setMinimumWidth(option.rect.width() - field + text + kLineEditMargins);
}

// A country picked in the search window goes to the source the window was
// opened over: another project or another source closes it.
void TabRDS0::setStore(QSharedPointer<FMSettings> settings)
{
    // The shared pointers are compared before the store is replaced, so the window hides only when
    // the project really changes.
    if (settings != store)
        eccSearch->hide();
    store = std::move(settings);
}

void TabRDS0::setSource(int id)
{
    if (id != sourceId)
        eccSearch->hide();
    sourceId = id;
}

void TabRDS0::changed()
{
    // The sender is passed on, so the page knows which field was edited.
    if (!loading)
        emit edited(sender());
}

void TabRDS0::setSourceEnabled(bool on)
{
    for (QWidget* widget : std::initializer_list<QWidget*>{
             ui->gBasic, ui->group00, ui->group01, ui->group03, ui->group04, ui->group08,
             ui->group10, ui->group14, ui->group15, ui->TAburst, ui->gError})
        widget->setEnabled(on);
}

void TabRDS0::load(const RDSSource& source)
{
    // std::exchange keeps an outer loading state, so a load nested inside another load leaves
    // loading set when it returns.
    const bool wasLoading = std::exchange(loading, true);
    // The loaded values are kept so read() can store them back when their combo ends up with no
    // selection.
    loadedPty = source.pty;
    loadedTmcsi = source.tmcsi;

    ui->PS->setText(source.ps);
    ui->LPS->setText(source.lps);
    ui->PI->setText(hex4(source.pi));
    ui->TP->setChecked(source.tp != 0);
    ui->TA->setChecked(source.ta != 0);
    ui->Music->setChecked(source.ms != 0);
    ui->Speech->setChecked(source.ms == 0);
    // A code the list does not hold leaves no selection, and read() then falls back to loadedPty.
    ui->PTY->setCurrentIndex(source.pty);
    ui->d0->setChecked(bit(source.dec, 0));
    ui->d1->setChecked(bit(source.dec, 1));
    ui->d2->setChecked(bit(source.dec, 2));
    ui->d3->setChecked(bit(source.dec, 3));

    ui->forceGAP->setChecked(source.tmgap != 0);
    // pss packs the PS scrolling: bits 0 to 2 hold rate - 1, bit 3 the scroll switch and bits 4 to
    // 7 repeat - 1. 0x2B gives scroll on, rate 4 and repeat 3.
    ui->psscroll->setChecked(bit(source.pss, 3));
    ui->psrepeat->setValue((source.pss >> 4) + 1);
    ui->psrate->setValue((source.pss & 7) + 1);

    ui->zone->setValue(source.zone);
    ui->mins->setValue(source.mins);
    // Day 0 is "today": it stays at the minimum, where the field says so,
    // and is not frozen into today's date by the next save.
    ui->date->setDate(source.days != 0 ? firstDay().addDays(source.days) : ui->date->minimumDate());
    ui->setdate->setChecked(bit(source.date, 0));

    // Bit 7 of err is the error switch; the bits below it select the error kind.
    ui->gError->setChecked(bit(source.err, 7));
    ui->Error->setCurrentIndex(source.err & 127);
    ui->BER->setValue(source.ber);
    ui->fixPI->setChecked(bit(source.fix, 2));
    ui->fixCRC->setChecked(bit(source.fix, 0));
    ui->fixGrp->setChecked(bit(source.fix, 1));
    ui->perGrp->setChecked(bit(source.fix, 7));

    ui->burstn1->setValue(source.eoc1);
    ui->burstn2->setValue(source.eoc2);
    ui->burstn3->setValue(source.buc1);
    ui->burstn4->setValue(source.buc2);
    ui->bursttime1->setValue(source.eot1 / kTenthsPerSecond);
    ui->bursttime2->setValue(source.eot2 / kTenthsPerSecond);
    ui->bursttime3->setValue(source.but1 / kTenthsPerSecond);
    ui->bursttime4->setValue(source.but2 / kTenthsPerSecond);

    ui->PTYN1->setText(source.pn1);
    ui->PTYN2->setText(source.pn2);
    ui->rpty1->setValue(source.rp1);
    ui->rpty2->setValue(source.rp2);
    fillTMCCombo(int(source.tmcsi));

    ui->endL->setValue(source.endl);
    // Only the long PS bit of endx is shown here; the RadioText end bits below it belong to the
    // other tab.
    ui->forceL->setChecked(source.endx & kLongPsEndBit);
    // Bit 15 of slow is the LA switch, and the lower 15 bits are the value shown in the ECC box.
    ui->C_LA->setChecked(bit(source.slow, 15));
    ui->C_ECC->setValue(source.slow & 0x7FFF);
    ui->B_PAG->setValue(source.page);
    ui->D_PIN->setValue(source.pin);
    ui->LPSBOM->setChecked(bit(source.boml, 0));
    // The codec name is kept as loaded, so storedCodec() can write back the project's own spelling
    // while the choice still means that coding.
    loadedClps = source.clps;
    selectCodec(ui->LPScode, source.clps, &RdsAirText::sameTextCodec);

    eonModel->reload(source.eon);
    loading = wasLoading;
}

void TabRDS0::loadRates(const Rates& rates)
{
    const bool wasLoading = std::exchange(loading, true);
    for (const auto& [group, box] : groupSwitches())
        box->setChecked(rates.at(group).on != 0);
    const auto stream0 = [&rates](int group) { return rates.at(group).rate.at(0); };
    const std::pair<QSpinBox*, int> rateBoxes[] = {
        {ui->rate0, kGroup0},   {ui->rate1, kGroup1},   {ui->rate3, kGroup3},  {ui->rate8, kGroup8},
        {ui->rate10, kGroup10}, {ui->rate14, kGroup14}, {ui->rate15, kGroup15}};
    for (const auto& [box, group] : rateBoxes) {
        // A zero stream-0 rate leaves the box at its current value, while the fill boxes below
        // follow the sign and so are cleared by a zero.
        if (stream0(group) != 0)
            box->setValue(std::abs(stream0(group)));
    }
    const std::pair<QCheckBox*, int> fills[] = {
        {ui->fill0, kGroup0}, {ui->fill8, kGroup8}, {ui->fill14, kGroup14}, {ui->fill15, kGroup15}};
    for (const auto& [box, group] : fills)
        box->setChecked(stream0(group) < 0);
    loading = wasLoading;
}

// Writes only the fields this tab owns into source; the other tabs' fields are left as they were.
void TabRDS0::read(RDSSource& source)
{
    source.pi = quint16(ui->PI->text().toUInt(nullptr, 16));
    source.tp = flag(ui->TP->isChecked(), 0);
    source.ta = flag(ui->TA->isChecked(), 0);
    source.ms = flag(ui->Music->isChecked(), 0);
    // A combo with nothing selected has no value of its own to store.
    source.pty = ui->PTY->currentIndex() < 0 ? loadedPty : quint8(ui->PTY->currentIndex());
    source.dec = flag(ui->d0->isChecked(), 0) | flag(ui->d1->isChecked(), 1) |
                 flag(ui->d2->isChecked(), 2) | flag(ui->d3->isChecked(), 3);
    source.ps = ui->PS->text();
    // The inverse of the packing in load(): rate 4, repeat 3 and scroll on give (3 & 7) | 0x08 |
    // (2 << 4) = 0x2B.
    source.pss = quint8((ui->psrate->value() - 1) & 7) | flag(ui->psscroll->isChecked(), 3) |
                 quint8(((ui->psrepeat->value() - 1) & 15) << 4);
    source.lps = ui->LPS->text();
    source.clps = storedCodec(ui->LPScode, loadedClps, &RdsAirText::sameTextCodec);
    source.boml = flag(ui->LPSBOM->isChecked(), 0);
    source.endl = quint8(ui->endL->value());
    // The long PS bit is replaced inside the existing endx, keeping the RadioText tab's bits.
    source.endx =
        quint8((source.endx & ~kLongPsEndBit) | (ui->forceL->isChecked() ? kLongPsEndBit : 0));
    source.pn1 = ui->PTYN1->text();
    source.pn2 = ui->PTYN2->text();
    source.rp1 = quint8(ui->rpty1->value());
    source.rp2 = quint8(ui->rpty2->value());
    source.slow =
        quint16(ui->C_ECC->value() & 0x7FFF) | quint16(ui->C_LA->isChecked() ? 0x8000 : 0);
    source.page = quint8(ui->B_PAG->value());
    source.pin = quint16(ui->D_PIN->value());
    source.tmcsi =
        ui->tmcSI->currentIndex() < 0 ? loadedTmcsi : quint32(ui->tmcSI->currentData().toInt());
    source.tmgap = flag(ui->forceGAP->isChecked(), 0);
    source.eoc1 = quint8(ui->burstn1->value());
    source.eoc2 = quint8(ui->burstn2->value());
    source.eot1 = tenths(ui->bursttime1->value());
    source.eot2 = tenths(ui->bursttime2->value());
    source.buc1 = quint8(ui->burstn3->value());
    source.buc2 = quint8(ui->burstn4->value());
    source.but1 = tenths(ui->bursttime3->value());
    source.but2 = tenths(ui->bursttime4->value());

    source.zone = qint8(int(ui->zone->value()));
    source.mins = ui->mins->value();
    // A date before the first day would give a negative count, so it is stored as day 0.
    source.days = quint32(std::max<qint64>(0, firstDay().daysTo(ui->date->date())));
    source.date = flag(ui->setdate->isChecked(), 0);
    source.err = quint8(ui->Error->currentIndex() & 3) | flag(ui->gError->isChecked(), 7);
    source.ber = quint8(ui->BER->value());
    // fix packs CRC into bit 0, group into bit 1, PI into bit 2 and the per-group switch into bit
    // 7, as load() reads them.
    source.fix = flag(ui->fixCRC->isChecked(), 0) | flag(ui->fixGrp->isChecked(), 1) |
                 flag(ui->fixPI->isChecked(), 2) | flag(ui->perGrp->isChecked(), 7);
}

// Copies only the text-related fields, packed as read() packs them, so the byte previews can
// follow typing that has not been stored yet.
void TabRDS0::showTexts(RDSSource& shown) const
{
    shown.ps = ui->PS->text();
    shown.lps = ui->LPS->text();
    shown.clps = storedCodec(ui->LPScode, loadedClps, &RdsAirText::sameTextCodec);
    shown.boml = flag(ui->LPSBOM->isChecked(), 0);
    shown.endl = quint8(ui->endL->value());
    shown.endx =
        quint8((shown.endx & ~kLongPsEndBit) | (ui->forceL->isChecked() ? kLongPsEndBit : 0));
}

void TabRDS0::showPs(const RDSSource& shown, QObject* field)
{
    const RdsAirText::Bytes ps = RdsAirText::ps(shown);
    ui->CPS->setValue(ps.textSize);
    // Without scrolling group 0A sends the first eight bytes only.
    const QString tip = RdsText::hexView(
        ui->psscroll->isChecked() ? ps.bytes : ps.bytes.left(RdsAirText::kPsLength), kThinSpace);
    ui->PS->setToolTip(tip);
    // Only the operator's typing pops the tip, never the loading of a source.
    if (!loading && field == ui->PS)
        showFieldTip(ui->PS, tip);
    const QPalette warning = warningPalette(
        pagePalette, ui->psscroll->isChecked() ? QColor(Qt::yellow) : QColor(Qt::red));
    // The counter warns once the text is longer than eight characters; the field itself warns only
    // when the text cannot be encoded.
    ui->CPS->setPalette(ps.textSize <= kPsLimit ? pagePalette : warning);
    ui->PS->setPalette(ps.encodable ? pagePalette : warning);
}

void TabRDS0::showLongPs(const RDSSource& shown, QObject* field)
{
    // Nothing is encoded or tinted while a source loads.
    if (loading)
        return;
    const RdsAirText::Bytes lps = RdsAirText::longPs(shown);
    ui->CLPS->setValue(lps.endedSize);
    const QString tip = RdsText::hexView(lps.bytes.left(RdsAirText::kLongPsRoom), kThinSpace);
    ui->LPS->setToolTip(tip);
    // Only the fields that change the long PS bytes pop the tip; other senders just refresh the
    // tooltip.
    if (field == ui->LPS || field == ui->LPSBOM || field == ui->forceL)
        showFieldTip(ui->LPS, tip);
    const QPalette warning = warningPalette(pagePalette, Qt::red);
    ui->CLPS->setPalette(lps.endedSize <= kLongPsLimit ? pagePalette : warning);
    ui->LPS->setPalette(lps.encodable ? pagePalette : warning);
}

void TabRDS0::showFieldTip(QWidget* field, const QString& tip)
{
    // The tip opens at the field's top-left corner and closes after kTipMilliseconds.
    QToolTip::showText(field->mapToGlobal(QPoint(0, 0)), tip, field, QRect(), kTipMilliseconds);
}

QList<std::pair<int, QGroupBox*>> TabRDS0::groupSwitches() const
{
    // Each group entry is paired with its switch box. loadRates() and setGroupSwitch() both walk
    // this list, so a new switch added here reaches both.
    return {{kGroup0, ui->group00}, {kGroup1, ui->group01},  {kGroup4, ui->group04},
            {kGroup8, ui->group08}, {kGroup10, ui->group10}, {kGroup14, ui->group14},
            {kGroup15, ui->group15}};
}

void TabRDS0::takeRates(Rates& rates) const
{
    // Group 3 is always on and keeps its rate while off; group 4 always gets one clock group a
    // minute; groups 1, 3, 4 and 10 have no fill box and stay positive.
    takeFormRates(
        rates,
        {{kGroup0, ui->group00->isChecked(), ui->rate0->value(), ui->fill0->isChecked(), false},
         {kGroup1, ui->group01->isChecked(), ui->rate1->value(), false, false},
         {kGroup3, true, ui->rate3->value(), false, true},
         {kGroup4, ui->group04->isChecked(), kClockTimePerMinute, false, false},
         {kGroup8, ui->group08->isChecked(), ui->rate8->value(), ui->fill8->isChecked(), false},
         {kGroup10, ui->group10->isChecked(), ui->rate10->value(), false, false},
         {kGroup14, ui->group14->isChecked(), ui->rate14->value(), ui->fill14->isChecked(), false},
         {kGroup15, ui->group15->isChecked(), ui->rate15->value(), ui->fill15->isChecked(),
          false}});
}

void TabRDS0::setGroupSwitch(int entry, bool on)
{
    for (const auto& [group, box] : groupSwitches()) {
        // setChecked emits toggled when the state changes, so outside loading a mirrored switch
        // also emits ratesEdited.
        if (group == entry)
            box->setChecked(on);
    }
}

bool TabRDS0::showRate(int code, const QString& suffix)
{
    // Both 0A and 0B land on the group 0 box, and 15B on the basic box.
    const QMap<int, QGroupBox*> boxes{
        {kCode0A, ui->group00},  {kCode0B, ui->group00},  {kCode1A, ui->group01},
        {kCode3A, ui->group03},  {kCode4A, ui->group04},  {kCode8A, ui->group08},
        {kCode10A, ui->group10}, {kCode14A, ui->group14}, {kCode15A, ui->group15},
        {kCode15B, ui->gBasic},
    };
    QGroupBox* box = boxes.value(code);
    // A code with no box on this tab returns false and changes nothing.
    if (!box)
        return false;
    // The old suffix is cut first, so repeated calls never stack suffixes: "… (11/s)" becomes "…
    // (12/s)".
    QString title = withoutRate(box->title());
    if (code == kCode1A)
        title.replace(QStringLiteral("Extended Country Code"), QStringLiteral("ECC"));
    box->setTitle(title + suffix);
    return true;
}

void TabRDS0::resetRateTitles()
{
    for (QGroupBox* box : std::initializer_list<QGroupBox*>{ui->group00, ui->group01, ui->group03,
                                                            ui->group04, ui->group08, ui->group10,
                                                            ui->group14, ui->group15, ui->gBasic})
        box->setTitle(withoutRate(box->title()));
}

void TabRDS0::fillTMCCombo(int tmcId)
{
    QComboBox* combo = ui->tmcSI;
    combo->clear();
    // "<keine>" carries id 0 and comes first; the store's names follow in ascending id order.
    combo->addItem(tr("<keine>"), 0);
    if (store) {
        const QMap<int, QString> names = store->tmcSourceNames();
        for (auto it = names.cbegin(); it != names.cend(); ++it)
            combo->addItem(it.value(), it.key());
    }
    // An id that is not listed gives findData -1, which leaves the combo with no selection; read()
    // then keeps loadedTmcsi.
    combo->setCurrentIndex(combo->findData(tmcId));
}

void TabRDS0::updateTMCCombo(int tmcId, const QString& key, const QVariant& value)
{
    const int entry = ui->tmcSI->findData(tmcId);
    loading = true;
    // An id the combo does not list makes the whole list rebuild from the store, selecting this
    // source's current TMC id.
    if (entry < 0) {
        if (store)
            fillTMCCombo(int(store->rdsSource(sourceId).tmcsi));
    } else if (key.endsWith(QLatin1String("/name"))) {
        ui->tmcSI->setItemText(entry, value.toString());
    } else if (key.endsWith(QLatin1String("/used")) && !value.toBool()) {
        // Removing the shown entry would select a neighbour, which the next
        // edit of the source would then store.
        if (entry == ui->tmcSI->currentIndex())
            ui->tmcSI->setCurrentIndex(-1);
        ui->tmcSI->removeItem(entry);
    }
    loading = false;
}

void TabRDS0::findCountry()
{
    if (loading)
        return;
    const QString text = ui->PI->text().toUpper();
    const char c = piDigit(text);
    const uint pi = text.toUInt(nullptr, 16);
    QString piTip =
        QString(QLatin1Char(c)) + QStringLiteral(": Country Identifier CI") + QLatin1Char('\n');
    // For example, "D3A2" has a non-zero low byte, so the second line reads "3: " plus
    // coverageName(3); "D300" reads "00: " plus the low-power text.
    if ((pi & 0xFF) != 0)
        piTip += text.mid(1, 1) + QStringLiteral(": ") + coverageName(int((pi >> 8) & 15));
    else
        piTip += QStringLiteral("00: ") + tr("kurze Reichweite (low-power)");
    ui->PI->setToolTip(piTip);

    const int value = ui->C_ECC->value();
    // Bits 12 to 14 of the ECC box select the variant; only variant 0 carries a country code, in
    // the low byte.
    const int variant = (value >> 12) & 7;
    QString eccTip = tr("Anwendungscode") + QStringLiteral(" %1").arg(variant);
    if (variant == 0) {
        const quint8 ecc = quint8(value & 0xFF);
        eccTip += QLatin1Char('\n') + tr("Länder mit") +
                  QStringLiteral(" %1 %2\n").arg(QLatin1Char(c)).arg(ecc, 0, 16).toUpper() +
                  countryByCode(c, ecc);
    }
    ui->C_ECC->setToolTip(eccTip);
}

void TabRDS0::saveECC(const ECC& row)
{
    loading = true;
    const QString pi = ui->PI->text();
    const char c = piDigit(pi);
    // Only the PI's first digit is replaced, and only when the picked row's country identifiers do
    // not include it; the other three digits stay.
    if (!row.ci.isEmpty() && (c == '\0' || !row.ci.contains(c)))
        ui->PI->setText(QLatin1Char(row.ci.at(0)) + pi.mid(1));
    ui->C_ECC->setValue(row.ecc());
    loading = false;
    // Both fields are set while loading, so the edit is reported once by this call rather than by
    // each field's signal.
    changed();
    findCountry();
}

void TabRDS0::showClock()
{
    // The preview is UTC now, moved by the minutes offset in the mins box.
    QDateTime now = QDateTime::currentDateTimeUtc().addSecs(qint64(ui->mins->value()) * 60);
    // At its minimum the date field stands for today: the clock's own date.
    if (ui->setdate->isChecked() && ui->date->date() != ui->date->minimumDate())
        now.setDate(ui->date->date());
    ui->utc->setText(clockPreview(now, ui->zone->value()));
}

QString TabRDS0::clockPreview(const QDateTime& time, double zone)
{
    // Only the plus sign is added, since a negative zone carries its own minus: zone 2 shows
    // "+2h/2", and -1 shows "-1h/2".
    return time.toString(QStringLiteral("yyyy-MM-dd hh:mm (ss)")) +
           QStringLiteral(" %1%2h/2").arg(zone >= 0 ? QStringLiteral("+") : QString()).arg(zone);
}

void TabRDS0::addEON(EON eon)
{
    // Without a store no row is added, since the table could not be saved.
    if (!store)
        return;
    eonModel->addRow(eon);
    saveEON();
}

void TabRDS0::delEON()
{
    const QList<int> rows = selectedRows(ui->EON);
    // Nothing is removed or saved when no row is selected.
    if (rows.isEmpty())
        return;
    eonModel->removeRow(rows);
    saveEON();
}

void TabRDS0::saveEON()
{
    if (!store)
        return;
    // The store fills linked rows from their channels' sources; the table
    // shows that once the source is loaded again.
    QList<EON> rows = eonModel->rows();
    QString reason;
    int row = -1;
    // On success, any earlier refusal mark on the table is cleared.
    if (store->setEON(sourceId, rows, &reason, &row)) {
        RefusalMark::clear(ui->EON);
        return;
    }
    // A refusal that gives no reason leaves both the table and its mark unchanged.
    if (reason.isEmpty())
        return;
    // The table shows what is sent again, and says why the edit was not.
    eonModel->reload(store->rdsSource(sourceId).eon);
    RefusalMark::mark(ui->EON, TabRDS::refusedRowText(row, reason));
}
