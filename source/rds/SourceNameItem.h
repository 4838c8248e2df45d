#pragma once

#include <QCoreApplication>
#include <QTableWidgetItem>

// A row of the RDS source list: the source's name, its number under
// Qt::UserRole. The tooltip is made when the view asks for it, and the
// number and the name are fields of the row, not entries of the item's list
// of roles (an allocation a row): a large project lists tens of thousands of
// sources. The name is the record's own text, shared; a name typed into the
// row takes its place.
class SourceNameItem : public QTableWidgetItem
{
    Q_DECLARE_TR_FUNCTIONS(SourceNameItem)

public:
    SourceNameItem(const QString& name, int id);

    QVariant data(int role) const override;
    void setData(int role, const QVariant& value) override;
    QTableWidgetItem* clone() const override;

private:
    QString name;
    int sourceId = 0;
};
