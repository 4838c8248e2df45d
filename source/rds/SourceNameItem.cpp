#include "rds/SourceNameItem.h"

SourceNameItem::SourceNameItem(const QString& name, int id) : QTableWidgetItem(name), sourceId(id)
{
}

QVariant SourceNameItem::data(int role) const
{
    if (role == Qt::UserRole)
        return sourceId;
    if (role == Qt::ToolTipRole)
        return tr("Name der %1. RDS Quelle").arg(sourceId);
    return QTableWidgetItem::data(role);
}

void SourceNameItem::setData(int role, const QVariant& value)
{
    if (role == Qt::UserRole)
        sourceId = value.toInt();
    else
        QTableWidgetItem::setData(role, value);
}

QTableWidgetItem* SourceNameItem::clone() const
{
    return new SourceNameItem(*this);
}
