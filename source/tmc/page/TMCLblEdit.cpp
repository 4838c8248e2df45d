/*
 * Delegate for the label table. Column 0 gets a combo box of all label names, where the item index
 * is the label number. The value column gets a spin box whose upper bound comes from the bit width
 * that AirLimits gives the row's label number. Values move as EditRole integers in both
 * directions.
 */
#include "tmc/page/TMCLblEdit.h"

#include "settings/AirLimits.h"
#include "tmc/TmcLogging.h"
#include "tmc/page/TMCLabelNames.h"

#include <QComboBox>
#include <QDebug>
#include <QSpinBox>

namespace {

constexpr int kVisibleNames = 20;

} // namespace

TMCLblEdit::TMCLblEdit(QObject* parent) : QItemDelegate(parent) {}

TMCLblEdit::~TMCLblEdit()
{
    qCDebug(lcTmc) << "~TMC label edit";
}

QWidget* TMCLblEdit::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                  const QModelIndex& index) const
{
    if (index.column() == 0) {
        auto* names = new QComboBox(parent);
        for (int number = 0; number < TMCLabelNames::kLabels; ++number)
            names->addItem(TMCLabelNames::label(number));
        // The drop-down shows at most 20 names before it scrolls.
        names->setMaxVisibleItems(kVisibleNames);
        return names;
    }
    // A value takes the bits its label number carries in the group, as the
    // store's rule of a message's labels has it.
    const int number = index.siblingAtColumn(0).data(Qt::EditRole).toInt();
    // A label number without a width entry gets width 0, which allows only the value 0.
    const int width = number >= 0 && number < int(AirLimits::kTmcLabelWidth.size())
                          ? AirLimits::kTmcLabelWidth.at(size_t(number))
                          : 0;
    auto* box = new QSpinBox(parent);
    // The bound is 2^width - 1. For example, a width of 5 gives 0..31.
    box->setRange(0, int((1U << width) - 1));
    return box;
}

void TMCLblEdit::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    const int value = index.data(Qt::EditRole).toInt();
    if (auto* names = qobject_cast<QComboBox*>(editor))
        names->setCurrentIndex(value);
    else if (auto* box = qobject_cast<QSpinBox*>(editor))
        box->setValue(value);
}

void TMCLblEdit::setModelData(QWidget* editor, QAbstractItemModel* model,
                              const QModelIndex& index) const
{
    if (auto* names = qobject_cast<QComboBox*>(editor))
        model->setData(index, names->currentIndex(), Qt::EditRole);
    else
        QItemDelegate::setModelData(editor, model, index);
}
