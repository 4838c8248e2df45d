/*
 * Builds the RDS page and routes calls to its tab forms. The constructor sets up the generated UI
 * and builds the five forms, each filling its tab page without margins. It then installs the
 * settings event filter, wires the frame and the tabs, and attaches the log file model. A
 * one-second timer drives timeout(). Most public methods here forward straight to the basic,
 * RadioText or monitor form, so the page can stand in for them towards its callers.
 */
#include "rds/TabRDS.h"

#include "gui/TypingGuard.h"
#include "gui/WheelGuard.h"
#include "rds/RDSLogFiles.h"
#include "rds/RdsFields.h"
#include "rds/RdsLogging.h"
#include "rds/TabRDS0.h"
#include "rds/TabRDS2.h"
#include "rds/TabRDSAF.h"
#include "rds/TabRDSMonitor.h"
#include "rds/TabRDSRT.h"
#include "settings/SetHandler.h"
#include "settings/SetValue.h"
#include "ui_TabRDSUI.h"

#include <QDebug>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kClockIntervalMs = 1000;
// Tab index 3 is counted after setupUi, before any tab is removed, so this index must match the UI
// file's order.
constexpr int kHiddenTab = 3; // "RDS2 && ODA": built and loaded, never shown

void putInto(QWidget* page, QWidget* form)
{
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(form);
}

} // namespace

TabRDS::TabRDS(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::TabRDSUI>())
{
    setObjectName(QStringLiteral("rdsPage"));
    ui->setupUi(this);
    // The page itself is passed in as the basic form's search anchor, and the form is parented to
    // its tab page.
    tab0 = new TabRDS0(this, ui->tab0);
    afTab = new TabRDSAF(ui->tabAF);
    tabRT = new TabRDSRT(ui->tabRT);
    tab2 = new TabRDS2(ui->tabODA);
    monitorTab = new TabRDSMonitor(ui->tabInfo);
    const std::pair<QWidget*, QWidget*> forms[] = {{ui->tab0, tab0},
                                                   {ui->tabAF, afTab},
                                                   {ui->tabRT, tabRT},
                                                   {ui->tabODA, tab2},
                                                   {ui->tabInfo, monitorTab}};
    for (const auto& [page, form] : forms)
        putInto(page, form);

    // The event filter is parented to the page, so it is deleted with the page.
    installEventFilter(new SetHandler(this));
    connectFrame();
    connectTabs();

    logFiles = new RDSLogFiles(this);
    // The selection model exists only once the model is set, so the currentChanged connection
    // below must come after this line.
    ui->Log->setModel(logFiles);

    ui->tabODA->setEnabled(false);
    // The ODA tab's form stays built and loaded; only its page leaves the tab bar, and the
    // disabled state keeps its fields from editing.
    ui->tabs->removeTab(kHiddenTab);
    WheelGuard::guard(this);
    TypingGuard::watch(this);

    connect(ui->Log->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TabRDS::showLog);

    clock = new QTimer(this);
    connect(clock, &QTimer::timeout, this, &TabRDS::timeout);
    // The timer starts at once with a 1000 ms period; the first timeout comes one second after
    // construction.
    clock->start(kClockIntervalMs);
    updateButtons();
}

TabRDS::~TabRDS()
{
    qCDebug(lcRds) << "~rds source view";
    // The forms' widgets die after this body and may still signal on their
    // way out (an open editor commits, a field loses its focus).
    loading = true;
    RdsFields::detachChildren(this);
}

QStringList TabRDS::fillPTYList()
{
    return TabRDS0::fillPTYList();
}

void TabRDS::setValueEvent(SetValue* event)
{
    notify(event);
}

QString TabRDS::refusedRowText(int row, const QString& reason)
{
    // The row is shown counted from 1: row 0 reads as "Zeile 1".
    return tr("Zeile %1 nicht übernommen, so kann sie nicht gesendet werden: %2")
        .arg(row + 1)
        .arg(reason);
}

void TabRDS::appendRdsLog(int channel, const QVariant& value)
{
    monitorTab->appendRdsLog(channel, value);
}

void TabRDS::setMonitorClock(std::function<qint64()> secondsSinceEpoch)
{
    monitorTab->setMonitorClock(std::move(secondsSinceEpoch));
}

QString TabRDS::decodeText(const QByteArray& bytes, int from, int to, int length, quint8 mode)
{
    return monitorTab->decodeText(bytes, from, to, length, mode);
}

QString TabRDS::markedHtml(const QString& text, int from, int to)
{
    return monitorTab->markedHtml(text, from, to);
}

void TabRDS::setDecoderTip(QTextCodec* codec)
{
    monitorTab->setDecoderTip(codec);
}

void TabRDS::findCountry()
{
    tab0->findCountry();
}

void TabRDS::saveECC(const ECC& row)
{
    tab0->saveECC(row);
}

void TabRDS::rtxtChanged()
{
    tabRT->rtxtChanged();
}

void TabRDS::addTag(RTag tag)
{
    tabRT->addTag(std::move(tag));
}

void TabRDS::delTag()
{
    tabRT->delTag();
}
