/*
 * Table of play lists: a dragged row carries the text "Playlist." followed by its UserRole id, and
 * URLs dropped onto a row emit addFilesToPlaylist with that row's id.
 */
#include "channels/SrcPList.h"

#include "channels/ChannelsLogging.h"

#include <QDebug>
#include <QDragMoveEvent>
#include <QMimeData>

SrcPList::SrcPList(QWidget* parent) : QTableWidget(parent) {}

SrcPList::~SrcPList()
{
    qCDebug(lcChannels, "~audio play list table");
}

void SrcPList::dragMoveEvent(QDragMoveEvent* event)
{
    // Drags are accepted only over an existing item and only when they carry URLs, so a drop on
    // empty space is refused.
    event->setAccepted(itemAt(event->position().toPoint()) && event->mimeData()->hasUrls());
}

QStringList SrcPList::mimeTypes() const
{
    // Files from the file explorer come as URLs alone; without this type
    // they would be refused as they enter.
    return QTableWidget::mimeTypes() << QStringLiteral("text/uri-list");
}

QMimeData* SrcPList::mimeData(const QList<QTableWidgetItem*>& items) const
{
    QMimeData* data = QTableWidget::mimeData(items);
    if (data && !items.isEmpty() && items.constFirst())
        data->setText(QStringLiteral("Playlist.") +
                      items.constFirst()->data(Qt::UserRole).toString());
    return data;
}

bool SrcPList::dropMimeData(int row, int column, const QMimeData* data, Qt::DropAction /*action*/)
{
    const QTableWidgetItem* target = item(row, column);
    if (!data->hasUrls() || !target)
        return false;
    // The id comes from the target's UserRole, and the second argument is -1 for every drop.
    emit addFilesToPlaylist(target->data(Qt::UserRole).toInt(), -1, data->urls());
    return true;
}
