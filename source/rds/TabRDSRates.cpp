#include "rds/TabRDS.h"

#include "rds/GroupEntries.h"
#include "rds/TabRDS0.h"
#include "rds/TabRDS2.h"
#include "rds/TabRDSRT.h"
#include "settings/FMSettings.h"
#include "ui_TabRDSUI.h"

void TabRDS::takeGroup(int group, const GroupRate& taken)
{
    if (loading)
        return;
    GroupRate& entry = rates.at(group);
    if (entry.on != taken.on)
        mirrorGroupSwitch(group, taken.on != 0);
    if (entry == taken)
        return;
    entry = taken;
    if (QTableWidgetItem* current = ui->sources->currentItem(); current && store)
        store->setGroupRates(current->data(Qt::UserRole).toInt(), rates);
    tab2->showRates(rates);
}

void TabRDS::mirrorGroupSwitch(int entry, bool on)
{
    // The forms' own rate slots must not take the switch back into the
    // table while it follows the entry.
    const bool wasLoading = loading;
    loading = true;
    tab0->setGroupSwitch(entry, on);
    if (entry == GroupEntries::kGroup2)
        tabRT->setSendRT(on);
    loading = wasLoading;
}

void TabRDS::rateChanged()
{
    QTableWidgetItem* current = ui->sources->currentItem();
    if (loading || !current || !store)
        return;
    takeFormRates();
    store->setGroupRates(current->data(Qt::UserRole).toInt(), rates);
    tab2->showRates(rates);
}

void TabRDS::takeFormRates()
{
    tab0->takeRates(rates);
    tabRT->takeRates(rates);
}

void TabRDS::showRate(int code, const QString& suffix)
{
    // The basic tab's boxes first: a RadioText group combo naming one of
    // its groups leaves that group's box to it.
    if (!tab0->showRate(code, suffix))
        tabRT->showRate(code, suffix);
}

void TabRDS::resetTitles()
{
    tab0->resetRateTitles();
    tabRT->resetRateTitles();
}
