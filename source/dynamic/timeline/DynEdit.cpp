/*
 * Shows the timeline's events in an editable list and keeps the view's selection in step with the
 * set of selected rows held by DynModel. Selection changes made in the view reach the model
 * through onSelect. The slots onSelClear, onSelInsert and onSelRemove apply a cleared, added or
 * removed row to the view without starting an endless round trip. The context menu inserts a copy
 * of the current event or deletes the selected rows, and it does nothing until setModel has given
 * the editor a model.
 */
#include "dynamic/timeline/DynEdit.h"

#include "dynamic/DynamicLogging.h"
#include "ui_DynEdit.h"

#include "dynamic/timeline/DynModel.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QDebug>
#include <QMenu>
#include <QPalette>
#include <QSignalBlocker>

namespace {

// Selection colours are set explicitly, so a selected row stays visible, in a paler tone, when the
// list loses focus.
const QColor kHighlight(0, 120, 215);
const QColor kHighlightInactive(148, 186, 215);

} // namespace

DynEdit::DynEdit(QWidget* parent) : QWidget(parent), ui(new Ui::DynEdit), menu(new QMenu(this))
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("dynEdit"));
    menu->setObjectName(QStringLiteral("dynEditMenu"));
    QPalette palette = ui->list->palette();
    palette.setColor(QPalette::Active, QPalette::Highlight, kHighlight);
    palette.setColor(QPalette::Inactive, QPalette::Highlight, kHighlightInactive);
    ui->list->setPalette(palette);
    // Both actions are created once here; the menu is a child of the widget and goes with it.
    connect(menu->addAction(QIcon(QStringLiteral(":/icons/add.png")), tr("Event einfügen")),
            &QAction::triggered, this, &DynEdit::onAdd);
    connect(menu->addAction(QIcon(QStringLiteral(":/icons/delete.png")), tr("Events löschen")),
            &QAction::triggered, this, &DynEdit::onDel);
}

DynEdit::~DynEdit()
{
    qCDebug(lcDynamic, "~dyn edit");
    delete ui;
}

void DynEdit::setModel(DynModel* model)
{
    events = model;
    ui->list->setModel(model);
    // The time column is as wide as its heading or its longest time.
    ui->list->resizeColumnToContents(0);
    // The view's selection model exists only once the view has a model, so this connection has to
    // follow setModel on the view.
    connect(ui->list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &DynEdit::onSelect);
}

// The view's own echo of a cleared selection would only deselect rows the
// model no longer holds; it is kept quiet and the view repainted by hand.
void DynEdit::onSelClear()
{
    QItemSelectionModel* selection = ui->list->selectionModel();
    if (!selection)
        return;
    {
        const QSignalBlocker blocker(selection);
        selection->clearSelection();
    }
    // With signals blocked the view misses the change, so the viewport is repainted to drop the
    // old highlight.
    ui->list->viewport()->update();
}

void DynEdit::onSelInsert(int row)
{
    selectRow(row, true);
}

void DynEdit::onSelRemove(int row)
{
    selectRow(row, false);
}

void DynEdit::selectRow(int row, bool on)
{
    QItemSelectionModel* selection = ui->list->selectionModel();
    if (!selection || !events)
        return;
    // The Rows flag widens the single column-0 index to the whole row.
    const auto command = (on ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                         QItemSelectionModel::Rows;
    // The selectionChanged this causes reaches onSelect and calls back into the model, whose
    // select and deselect ignore rows already in the wanted state, so the round trip stops there.
    selection->select(events->index(row, 0), command);
}

void DynEdit::onAdd()
{
    if (!events)
        return;
    const QModelIndex current = ui->list->currentIndex();
    // The new event copies the current one, or is a default Event when nothing is current;
    // insertEvent places it by time, so it can land on a different row.
    const Event copy = current.isValid() ? events->eventAt(current.row()) : Event();
    const int row = events->insertEvent(copy);
    const QModelIndex command = events->index(row, 1);
    // The command cell is made current and opened for editing, so the user can type the command
    // right away.
    ui->list->setCurrentIndex(command);
    // ClearAndSelect leaves the new row as the only selected one, and through onSelect the model's
    // set follows.
    ui->list->selectionModel()->select(command, QItemSelectionModel::ClearAndSelect |
                                                    QItemSelectionModel::Rows);
    ui->list->edit(command);
}

void DynEdit::onDel()
{
    if (!events)
        return;
    // Column 0 gives one index per fully selected row.
    const QModelIndexList rows = ui->list->selectionModel()->selectedRows(0);
    qCDebug(lcDynamic, "ded: remove %d rows", int(rows.size()));
    events->removeFromView(rows);
    // Clearing afterwards drops whatever selection the view still holds once the rows are gone.
    ui->list->clearSelection();
}

void DynEdit::onSelect(const QItemSelection& selected, const QItemSelection& deselected)
{
    qCDebug(lcDynamic, "ded: select +%d -%d", int(selected.indexes().size()),
            int(deselected.indexes().size()));
    if (!events)
        return;
    // Deselections run before selections, so a row that appears in both lists ends up selected.
    for (const QModelIndex& index : deselected.indexes())
        events->deselect(index.row());
    for (const QModelIndex& index : selected.indexes())
        events->select(index.row());
}

void DynEdit::contextMenuEvent(QContextMenuEvent* event)
{
    // No menu without a model, since both actions need one.
    if (menu->actions().isEmpty() || !events)
        return;
    // popup does not block; the actions run later through their triggered signals.
    menu->popup(QCursor::pos());
    event->accept();
}
