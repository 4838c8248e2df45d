#include "rds/TabRDS.h"

#include "gui/TypingGuard.h"
#include "rds/RDSLogFiles.h"
#include "rds/TabRDS0.h"
#include "rds/TabRDS2.h"
#include "rds/TabRDSAF.h"
#include "rds/TabRDSRT.h"
#include "settings/FMSettings.h"
#include "ui_TabRDSUI.h"

#include <optional>

void TabRDS::itemChanged(QTableWidgetItem* item)
{
    if (!item || !store)
        return;
    // The shown source drawn again (changed elsewhere): a field the operator
    // is typing into keeps his text. Another source starts afresh.
    std::optional<TypingGuard::Hold> hold;
    if (item->data(Qt::UserRole).toInt() == sourceId)
        hold.emplace(this);
    selectSource(item->data(Qt::UserRole).toInt());
    const RDSSource source = store->rdsSource(sourceId);
    loading = true;
    afTab->load(source);
    tab0->load(source);
    loadRates(source);
    tabRT->load(source);
    loadLogFiles(source);
    // The tables of the source's lists come last: other networks (with the
    // basic tab), then ODA rows.
    tab2->load(source);
    rememberLoaded(sourceId, source);
    hold.reset();
    loading = false;
    tab0->findCountry();
    refreshByteViews(nullptr);
}

void TabRDS::loadRates(const RDSSource& source)
{
    rates = source.gmin;
    tab2->loadRates(rates);
    tab0->loadRates(rates);
    tabRT->loadRates(source, rates);
}

void TabRDS::loadLogFiles(const RDSSource& source)
{
    ui->gLog->setChecked(source.fused);
    ui->LogView->clear();
    ui->Log->selectionModel()->clear();
    logFiles->reload(source.files);
}
