/*
 * Connects the RDS page's own widgets and its sub-tabs to the page's slots. connectFrame wires the
 * source table, the source and log buttons and the log group box to TabRDS slots. connectTabs
 * forwards the edit, rate, text and group signals of tab0, afTab, tabRT, tab2 and monitorTab to
 * the page. Both rely on Qt calling the slots of one signal in the order they were connected.
 */
#include "rds/TabRDS.h"

#include "rds/TabRDS0.h"
#include "rds/TabRDS2.h"
#include "rds/TabRDSAF.h"
#include "rds/TabRDSMonitor.h"
#include "rds/TabRDSRT.h"
#include "ui_TabRDSUI.h"

#include <initializer_list>

namespace {

// Connects one signal of each sender to the slots in the order given.
template <typename Signal, typename... Slots>
void feed(TabRDS* page,
          std::initializer_list<typename QtPrivate::FunctionPointer<Signal>::Object*> senders,
          Signal signal, Slots... targets)
{
    // The fold expression connects each target in the order written, so Qt calls them in that
    // order: for BaddLog, addLog runs before slotChanged.
    for (auto* sender : senders)
        (QObject::connect(sender, signal, page, targets), ...);
}

} // namespace

// Sources are added, deleted, renamed and selected here; any change to the log list or the log
// group also reports the page as changed.
void TabRDS::connectFrame()
{
    feed(this, {ui->Badd}, &QPushButton::clicked, &TabRDS::addSource);
    feed(this, {ui->Bdel}, &QPushButton::clicked, &TabRDS::delSource);
    feed(this, {ui->BaddLog}, &QPushButton::clicked, &TabRDS::addLog, &TabRDS::slotChanged);
    feed(this, {ui->BdelLog}, &QPushButton::clicked, &TabRDS::delLog, &TabRDS::slotChanged);
    feed(this, {ui->sources}, &QTableWidget::itemChanged, &TabRDS::nameChanged);
    // The lambda takes only the new current item and ignores the previous one, so itemChanged
    // loads whichever source row became current.
    connect(ui->sources, &QTableWidget::currentItemChanged, this,
            [this](QTableWidgetItem* current) { itemChanged(current); });
    feed(this, {ui->gLog}, &QGroupBox::toggled, &TabRDS::slotChanged);
}

// Every sub-tab's plain edit goes to formEdited, which stores the whole source; the rate, PS, text
// and group signals go to their own handlers.
void TabRDS::connectTabs()
{
    connect(tab0, &TabRDS0::edited, this, &TabRDS::formEdited);
    connect(tab0, &TabRDS0::ratesEdited, this, &TabRDS::rateChanged);
    connect(tab0, &TabRDS0::psEdited, this, &TabRDS::calcPS);
    connect(tab0, &TabRDS0::longPsEdited, this, &TabRDS::calcLPS);
    connect(afTab, &TabRDSAF::edited, this, &TabRDS::formEdited);
    connect(tabRT, &TabRDSRT::edited, this, &TabRDS::formEdited);
    connect(tabRT, &TabRDSRT::ratesEdited, this, &TabRDS::rateChanged);
    connect(tabRT, &TabRDSRT::textsEdited, this, &TabRDS::showText);
    connect(tab2, &TabRDS2::edited, this, &TabRDS::formEdited);
    connect(tab2, &TabRDS2::groupEdited, this, &TabRDS::takeGroup);
    connect(monitorTab, &TabRDSMonitor::rateShown, this, &TabRDS::showRate);
    connect(monitorTab, &TabRDSMonitor::ratesCleared, this, &TabRDS::resetTitles);
}
