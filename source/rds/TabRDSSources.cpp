#include "rds/TabRDS.h"

#include "rds/RdsLogging.h"
#include "rds/SourceNameItem.h"
#include "rds/TabRDS0.h"
#include "rds/TabRDS2.h"
#include "rds/TabRDSAF.h"
#include "rds/TabRDSMonitor.h"
#include "rds/TabRDSRT.h"
#include "settings/FMSettings.h"
#include "settings/RunTimeKeys.h"
#include "settings/SetValue.h"
#include "ui_TabRDSUI.h"

#include <QDebug>
#include <QSignalBlocker>

namespace {

constexpr int kChannelCount = 96; // four boards of 24 channels

// The group is the key up to its first '/'; its number follows the first '.'.
int groupNumber(const QString& key)
{
    const QString group = key.section(QLatin1Char('/'), 0, 0);
    const int dot = group.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return 0;
    bool ok = false;
    const int number = group.mid(dot + 1).toInt(&ok);
    return ok ? number : 0;
}

} // namespace

void TabRDS::setProgram(QSharedPointer<FMSettings> settings)
{
    // The previous project's store must not keep posting into this page.
    if (store)
        store->unsubscribeAll(this);
    store = std::move(settings);
    tab0->setStore(store);
    afTab->setStore(store);
    tab2->setStore(store);
    // What the previous project sent is no measure of this one.
    monitorTab->setStore(store);
    if (!store)
        return;
    for (QLatin1String group : {QLatin1String("tmc"), QLatin1String("rds"), RunTimeKeys::kRemoteRds,
                                QLatin1String("channel")})
        store->subscribe(group, this);
    // Of the boards' run-time values the page shows the RDS log records of
    // every channel, not the play positions and states published beside
    // them thousands of times a second; the records come in batches, every
    // one, in order.
    store->subscribe(RunTimeKeys::ofEveryChannel(RunTimeKeys::kRdsLog), this);
    store->takeLatestStateValues(this);
    fillSources(0);
    monitorTab->fillChannelCombo(kChannelCount);
}

void TabRDS::selectSource(int id)
{
    sourceId = id;
    tab0->setSource(id);
    afTab->setSource(id);
    tab2->setSource(id);
}

void TabRDS::showSource(int id, int tab)
{
    for (int row = 0; row < ui->sources->rowCount(); ++row) {
        QTableWidgetItem* item = ui->sources->item(row, 0);
        if (!item || item->data(Qt::UserRole).toInt() != id)
            continue;
        ui->sources->setCurrentItem(item);
        if (tab >= 0)
            ui->tabs->setCurrentIndex(tab);
    }
}

void TabRDS::notify(SetValue* event)
{
    const QString key = event->key.toLower();
    const int number = groupNumber(key);
    const QVariant& value = event->value;
    if (key.startsWith(RunTimeKeys::kChannelInfo)) {
        if (number != 0 && key.contains(RunTimeKeys::kRdsLog))
            monitorTab->appendRdsLog(number, value);
        return;
    }
    if (key.startsWith(QLatin1String("channel"))) {
        // A channel's "rds" key is the text its encoder sends; it names no
        // log file and changes nothing here.
        if (key.endsWith(QLatin1String("idrds")))
            monitorTab->setChannelText(number);
        // The AF send table previews the first channel on the source.
        if (key.endsWith(QLatin1String("/idrds")) || key.endsWith(QLatin1String("/freq")) ||
            key.endsWith(QLatin1String("/used")))
            afTab->updateAFs(false);
        return;
    }
    if (key.startsWith(RunTimeKeys::kRemoteRds)) {
        monitorTab->setRemote(number, !value.toString().isEmpty());
        return;
    }
    if (key.startsWith(QLatin1String("rds"))) {
        if (key.endsWith(QLatin1String("/fused")) || key.endsWith(QLatin1String("/files")))
            monitorTab->showChannelsOf(number);
        if ((key.endsWith(QLatin1String("/af")) && !key.contains(QLatin1String("eon"))) ||
            key.endsWith(QLatin1String("/pi"))) {
            afTab->updateAFs(false);
        } else if (key.endsWith(QLatin1String("/used"))) {
            fillSources(value.toBool() ? number : (sourceId != number ? sourceId : 0));
        } else if (key.contains(QLatin1Char('/'))) {
            QTableWidgetItem* current = ui->sources->currentItem();
            if (current && (number == 0 || number == current->data(Qt::UserRole).toInt()))
                itemChanged(current);
        } else {
            fillSources(sourceId);
        }
        return;
    }
    if (key.startsWith(QLatin1String("tmc")))
        tab0->updateTMCCombo(number, key, value);
}

void TabRDS::fillSources(int select)
{
    QTableWidget* table = ui->sources;
    table->setRowCount(0);
    if (store) {
        const QMap<int, RDSSource> sources = store->rdsSources();
        // The rows are made at once: one at a time, the view lays out its
        // header anew for each of a large project's sources.
        int count = 0;
        for (auto it = sources.cbegin(); it != sources.cend(); ++it)
            count += it.key() >= 1 && it->used ? 1 : 0;
        table->setRowCount(count);
        int row = 0;
        for (auto it = sources.cbegin(); it != sources.cend(); ++it) {
            if (it.key() < 1 || !it->used)
                continue;
            setSourceRow(*it, it.key(), row);
            if (row == 0 || (select != 0 && it.key() == select)) {
                selectSource(it.key());
                table->setCurrentCell(row, 0);
            }
            ++row;
        }
        if (select == 0)
            table->setCurrentCell(table->rowCount() - 1, 0);
    }
    updateButtons();
}

void TabRDS::setSourceRow(const RDSSource& source, int id, int row)
{
    QTableWidget* table = ui->sources;
    const QSignalBlocker blocker(table);
    if (QTableWidgetItem* item = table->item(row, 0)) {
        item->setData(Qt::UserRole, id);
        return;
    }
    table->setItem(row, 0, new SourceNameItem(source.name, id));
}

void TabRDS::updateButtons()
{
    const bool any = ui->sources->rowCount() >= 1;
    tab0->setSourceEnabled(any);
    tabRT->setSourceEnabled(any);
    afTab->setSourceEnabled(any);
    ui->gLog->setEnabled(any);
    ui->tabODA->setEnabled(any);
    ui->Bdel->setEnabled(true);
}

void TabRDS::addSource()
{
    if (store)
        selectSource(store->newRDS());
}

void TabRDS::delSource()
{
    if (!store)
        return;
    const QList<QTableWidgetItem*> selected = ui->sources->selectedItems();
    for (QTableWidgetItem* item : selected) {
        if (item->column() == 0)
            store->removeRDS(item->data(Qt::UserRole).toInt());
    }
    selectSource(0);
}

void TabRDS::nameChanged(QTableWidgetItem* item)
{
    if (item && store)
        store->setRDSName(item->data(Qt::UserRole).toInt(), item->text());
}
