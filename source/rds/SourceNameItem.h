#pragma once

#include <QCoreApplication>
#include <QTableWidgetItem>

// A row of the RDS source list: the source's name, its number under
// Qt::UserRole. The tooltip is made when the view asks for it, and the
// number is a field of the row, not an entry of the item's list of roles:
// a large project lists tens of thousands of sources.
class SourceNameItem : public QTableWidgetItem
{
    Q_DECLARE_TR_FUNCTIONS(SourceNameItem)

public:
    SourceNameItem(const QString& name, int id);

    QVariant data(int role) const override;
    void setData(int role, const QVariant& value) override;
    QTableWidgetItem* clone() const override;

private:
    int sourceId = 0;
};
