#include "rds/TabRDS.h"

#include "gui/RefusalMark.h"
#include "gui/SelectedRows.h"
#include "rds/EONModel.h"
#include "settings/FMSettings.h"
#include "ui_TabRDS0.h"

void TabRDS::addEON(EON eon)
{
    if (!store)
        return;
    eonModel->addRow(eon);
    saveEON();
}

void TabRDS::delEON()
{
    const QList<int> rows = selectedRows(ui0->EON);
    if (rows.isEmpty())
        return;
    eonModel->removeRow(rows);
    saveEON();
}

void TabRDS::saveEON()
{
    if (!store)
        return;
    // The store fills linked rows from their channels' sources; the table
    // shows that once the source is loaded again.
    QList<EON> rows = eonModel->rows();
    QString reason;
    int row = -1;
    if (store->setEON(sourceId, rows, &reason, &row)) {
        RefusalMark::clear(ui0->EON);
        return;
    }
    if (reason.isEmpty())
        return;
    // The table shows what is sent again, and says why the edit was not.
    eonModel->reload(store->rdsSource(sourceId).eon);
    RefusalMark::mark(ui0->EON, refusedRowText(row, reason));
}

QString TabRDS::refusedRowText(int row, const QString& reason)
{
    return tr("Zeile %1 nicht übernommen, so kann sie nicht gesendet werden: %2")
        .arg(row + 1)
        .arg(reason);
}
