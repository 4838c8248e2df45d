#include "rds/SourceNameItem.h"

SourceNameItem::SourceNameItem(const QString& name, int id) : QTableWidgetItem(name)
{
    setData(Qt::UserRole, id);
}

QVariant SourceNameItem::data(int role) const
{
    if (role == Qt::ToolTipRole)
        return tr("Name der %1. RDS Quelle").arg(QTableWidgetItem::data(Qt::UserRole).toInt());
    return QTableWidgetItem::data(role);
}

QTableWidgetItem* SourceNameItem::clone() const
{
    return new SourceNameItem(*this);
}
