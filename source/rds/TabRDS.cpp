#include "rds/TabRDS.h"

#include "country/ECCSearch.h"
#include "gui/SchemaLimits.h"
#include "gui/StatusColours.h"
#include "gui/TypingGuard.h"
#include "gui/WheelGuard.h"
#include "rds/EONEdit.h"
#include "rds/EONModel.h"
#include "rds/RDSDecoder.h"
#include "rds/RDSLogFiles.h"
#include "rds/RdsLogging.h"
#include "rds/TabRDS2.h"
#include "rds/TabRDSAF.h"
#include "settings/AirLimits.h"
#include "settings/FMSettings.h"
#include "settings/SetHandler.h"
#include "settings/SetValue.h"
#include "ui_TabRDS0.h"
#include "ui_TabRDSRT.h"
#include "ui_TabRDSUI.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDebug>
#include <QTextCodec>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kClockIntervalMs = 1000;
constexpr int kHiddenTab = 3;       // "RDS2 && ODA": built and loaded, never shown
// The monitor log keeps its last lines only: a channel sends some 40,000
// groups an hour, and the log would otherwise grow without end.
constexpr int kLogLines = 10000;

void putInto(QWidget* page, QWidget* form)
{
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(form);
}

} // namespace

TabRDS::TabRDS(QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::TabRDSUI>()), ui0(std::make_unique<Ui::TabRDS0>()),
      uiRT(std::make_unique<Ui::TabRDSRT>())
{
    setObjectName(QStringLiteral("rdsPage"));
    ui->setupUi(this);
    const std::pair<QWidget*, QWidget*> forms[] = {{ui->tab0, new QWidget},
                                                   {ui->tabAF, afTab = new TabRDSAF(ui->tabAF)},
                                                   {ui->tabRT, new QWidget},
                                                   {ui->tabODA, tab2 = new TabRDS2(ui->tabODA)}};
    ui0->setupUi(forms[0].second);
    uiRT->setupUi(forms[2].second);
    for (const auto& [page, form] : forms)
        putInto(page, form);

    ui0->PTY->addItems(fillPTYList());
    // The groups the store takes for eRT and RT+, as the encoder sends them.
    for (QComboBox* groups : {uiRT->eRTgroup, uiRT->pRTgroup}) {
        for (int type : AirLimits::odaTypesA())
            groups->addItem(QString::number(type) + QLatin1Char('A'));
    }
    fitDateBox();
    takeSchemaLimits();

    pagePalette = palette();
    const QPalette removed = blendedPalette(pagePalette, QPalette::WindowText, Qt::red);
    for (QWidget* widget : std::initializer_list<QWidget*>{ui0->d0, ui0->d1, ui0->d2, ui0->Music,
                                                           ui0->Speech, ui0->lPager, ui0->lPIN})
        widget->setPalette(removed);

    eccSearch = new ECCSearch(this);
    installEventFilter(new SetHandler(this));

    eonModel = new EONModel(this);
    ui0->EON->setModel(eonModel);
    ui0->EON->setItemDelegate(new EONEdit(this));

    connectFrame();
    connectBasic();
    connectRadioText();
    connectOthers();

    uiRT->tags->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    uiRT->tags->horizontalHeader()->setStretchLastSection(true);
    ui->pTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    ui0->EON->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);

    decoder = new RDSDecoder(this);
    ui->pTable->setModel(decoder);
    logFiles = new RDSLogFiles(this);
    ui->Log->setModel(logFiles);
    ui->pLog->setMaximumBlockCount(kLogLines);

    ui->tabODA->setEnabled(false);
    ui->tabs->removeTab(kHiddenTab);
    WheelGuard::guard(this);
    TypingGuard::watch(this);

    connect(ui->stat, &QComboBox::currentIndexChanged, this, &TabRDS::setLog);
    connect(ui->stat, &QComboBox::currentIndexChanged, decoder, &RDSDecoder::setLog);
    connect(ui->Log->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TabRDS::showLog);

    fillCodecs();

    clock = new QTimer(this);
    connect(clock, &QTimer::timeout, this, &TabRDS::timeout);
    clock->start(kClockIntervalMs);
    updateButtons();
}

TabRDS::~TabRDS()
{
    qCDebug(lcRds) << "~rds source view";
    // The forms' widgets die after this body and may still signal on their
    // way out (an open editor commits, a field loses its focus).
    loading = true;
    for (QObject* child : findChildren<QObject*>())
        child->disconnect(this);
    delete eccSearch; // a window of its own: it has no parent to take it along
    eccSearch = nullptr;
}

// The fields take what the store takes for their keys; the rate fields
// hold the magnitude of a group's rate on stream 0 (RDS2 fields: of each
// stream), its sign being the filler box beside them.
void TabRDS::takeSchemaLimits()
{
    const std::pair<QSpinBox*, const char*> plain[] = {
        {ui0->D_PIN, "rds.pin"},    {ui0->rpty1, "rds.rp1"},    {ui0->rpty2, "rds.rp2"},
        {ui0->endL, "rds.endl"},    {ui0->burstn1, "rds.eoc1"}, {ui0->burstn2, "rds.eoc2"},
        {ui0->burstn3, "rds.buc1"}, {ui0->burstn4, "rds.buc2"}, {ui0->mins, "rds.mins"},
        {ui0->BER, "rds.ber"},      {uiRT->rpA, "rds.rpa"},     {uiRT->rpB, "rds.rpb"},
        {uiRT->rpC, "rds.rpc"},     {uiRT->rpD, "rds.rpd"},     {uiRT->endA, "rds.enda"},
        {uiRT->endB, "rds.endb"},   {uiRT->endC, "rds.endc"},   {uiRT->endD, "rds.endd"},
        {ui0->B_PAG, "rds.page"},
    };
    for (const auto& [box, key] : plain)
        SchemaLimits::apply(box, QString::fromLatin1(key));

    // Burst times are stored in tenths of a second.
    constexpr double kTenths = 10;
    const std::pair<QDoubleSpinBox*, const char*> times[] = {{ui0->bursttime1, "rds.eot1"},
                                                             {ui0->bursttime2, "rds.eot2"},
                                                             {ui0->bursttime3, "rds.but1"},
                                                             {ui0->bursttime4, "rds.but2"}};
    for (const auto& [box, key] : times)
        SchemaLimits::apply(box, QString::fromLatin1(key), kTenths);
    SchemaLimits::apply(ui0->zone, QStringLiteral("rds.zone"));

    SchemaLimits::apply(ui0->PTYN1, QStringLiteral("rds.pn1"));
    SchemaLimits::apply(ui0->PTYN2, QStringLiteral("rds.pn2"));

    constexpr int kRateField = 1; // "on", then the rates of streams 0 to 3
    for (QSpinBox* rate :
         {ui0->rate0, ui0->rate1, ui0->rate3, ui0->rate8, ui0->rate10, ui0->rate14, ui0->rate15,
          uiRT->rateRT, uiRT->rateRTe, uiRT->rateRTp})
        SchemaLimits::applyMagnitude(rate, QStringLiteral("rds.gmin."), kRateField);
}

void TabRDS::fillCodecs()
{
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
    uiRT->eRTcode->addItems(utf + others);
    uiRT->eRTcode->setCurrentIndex(-1);
}

QStringList TabRDS::fillPTYList()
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

void TabRDS::setValueEvent(SetValue* event)
{
    notify(event);
}
