/*
 * The message table view. It installs the TMCEdit delegate, owns the event and place search
 * windows, and builds a context menu with one entry for each non-empty reference list.
 * Double-clicking the send column cycles that row's send state through the model.
 */
#include "tmc/page/TMCTable.h"

#include "tmc/TMCReferenceLists.h"
#include "tmc/TmcLogging.h"
#include "tmc/page/TMCEdit.h"
#include "tmc/page/TMCEventSearch.h"
#include "tmc/page/TMCListLoader.h"
#include "tmc/page/TMCMsgModel.h"
#include "tmc/page/TMCPlaceSearch.h"

#include <QContextMenuEvent>
#include <QDebug>
#include <QHeaderView>
#include <QMenu>

TMCTable::TMCTable(QWidget* parent) : QTableView(parent)
{
    setItemDelegate(new TMCEdit(this));
    horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // This must run before the place search window and the menu are built, because both check
    // whether the lists are empty.
    TMCListLoader::loadOnce();
    // Windows of their own, opened over this table; it deletes them.
    events = new TMCEventSearch(this);
    places = new TMCPlaceSearch(this);
    msgModel = new TMCMsgModel(this);
    setModel(msgModel);
    connect(this, &QTableView::doubleClicked, this, &TMCTable::doubleClicked);
    contextMenu = new QMenu(tr("Daten"), this);
    const QIcon find(QStringLiteral(":/icons/find.png"));
    // An empty list gets no menu entry, since a search over it would find nothing.
    if (!TMCReferenceLists::instance().events.isEmpty())
        contextMenu->addAction(find, tr("Ereignis suchen"), this, &TMCTable::findEvent);
    if (!TMCReferenceLists::instance().locations.isEmpty())
        contextMenu->addAction(find, tr("Ort suchen"), this, &TMCTable::findPlace);
    contextMenu->addSeparator();
}

TMCTable::~TMCTable()
{
    delete events;
    delete places;
    qCDebug(lcTmc) << "~TMC message view";
}

bool TMCTable::haveLists() const
{
    const auto& lists = TMCReferenceLists::instance();
    return !lists.events.isEmpty() || !lists.locations.isEmpty();
}

void TMCTable::contextMenuEvent(QContextMenuEvent*)
{
    // With neither list, the menu would hold only the separator, so nothing opens.
    if (haveLists())
        contextMenu->exec(QCursor::pos());
}

void TMCTable::doubleClicked(const QModelIndex& index)
{
    // Only the send column reacts to a double click here.
    if (index.column() == TMCMsgModel::SendColumn)
        msgModel->toggleSend(index.row());
}

void TMCTable::findEvent()
{
    events->showOverAnchor();
}

void TMCTable::findPlace()
{
    places->showOverAnchor();
}
