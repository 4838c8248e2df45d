/*
 * Implements the source-list row item, which answers the id and tooltip roles from its own fields
 * and falls back to the stored name until a name is typed in.
 */
#include "rds/SourceNameItem.h"

SourceNameItem::SourceNameItem(const QString& name, int id) : name(name), sourceId(id) {}

QVariant SourceNameItem::data(int role) const
{
    if (role == Qt::UserRole)
        return sourceId;
    if (role == Qt::ToolTipRole)
        return tr("Name der %1. RDS Quelle").arg(sourceId);
    // A name set through setData lands in the base item's role list and then wins; until then the
    // stored name answers.
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        const QVariant typed = QTableWidgetItem::data(role);
        return typed.isValid() ? typed : QVariant(name);
    }
    return QTableWidgetItem::data(role);
}

void SourceNameItem::setData(int role, const QVariant& value)
{
    // The id is kept in the field and never reaches the base item's role list.
    if (role == Qt::UserRole)
        sourceId = value.toInt();
    else
        QTableWidgetItem::setData(role, value);
}

QTableWidgetItem* SourceNameItem::clone() const
{
    return new SourceNameItem(*this);
}
