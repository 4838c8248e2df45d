#include "rds/ODAEdit.h"

#include "gui/HexSpinBox.h"
#include "rds/ODAModel.h"
#include "rds/RdsLogging.h"
#include "settings/ParameterSchema.h"

#include <QDebug>

namespace {

constexpr int kCheckMax = 1023;     // a check word has 10 bits
constexpr int kCheckAutoValue = -1; // the model stores it as "auto"

// The store's rule of an ODA row's field: the editors take what SET takes.
KeyInfo odaField(int column)
{
    return ParameterSchema::info(QStringLiteral("rds.oda.")).fields.at(size_t(column));
}

} // namespace

ODAEdit::ODAEdit(QObject* parent) : QItemDelegate(parent) {}

ODAEdit::~ODAEdit()
{
    qCDebug(lcRds) << "~ODA edit";
}

QWidget* ODAEdit::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const
{
    const int column = index.column();
    if (column >= ODAModel::DataA && column < ODAModel::CheckA) {
        const KeyInfo rule = odaField(column);
        auto* box = new HexSpinBox(parent);
        box->setRange(int(rule.min), int(rule.max));
        box->setButtonSymbols(QAbstractSpinBox::NoButtons);
        return box;
    }
    if (column >= ODAModel::CheckA && column < ODAModel::RateS0) {
        auto* box = new HexSpinBox(parent);
        box->setRange(kCheckAutoValue, kCheckMax);
        box->setButtonSymbols(QAbstractSpinBox::NoButtons);
        box->setSpecialValueText(tr("auto"));
        return box;
    }
    if (column >= ODAModel::RateS0 && column < ODAModel::ColumnCount) {
        // The columns are the fields of the stored row, in order.
        const KeyInfo rule = odaField(column);
        auto* box = new QSpinBox(parent);
        box->setRange(int(rule.min), int(rule.max));
        return box;
    }
    return QItemDelegate::createEditor(parent, option, index);
}
