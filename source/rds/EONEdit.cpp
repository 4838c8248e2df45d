/*
 * Builds the editor for each column of the EON table. Channel and PTY get spin boxes without
 * buttons, their range taken from the store's rule. PI and link get hex-masked line edits, PS gets
 * a line edit limited to the rule's length, and AF gets a line edit with its own validator. Any
 * other column gets the default editor.
 */
#include "rds/EONEdit.h"

#include "rds/EONModel.h"
#include "rds/EONValid.h"
#include "rds/RdsLogging.h"
#include "settings/ParameterSchema.h"

#include <QDebug>
#include <QLineEdit>
#include <QSpinBox>

namespace {

// The store's rule of an EON row field: the editors take what SET takes.
enum EonField
{
    ChannelField = 0,
    PtyField = 2,
};

QSpinBox* plainSpinBox(QWidget* parent, EonField field)
{
    // The range is taken from the store's rule, so the box accepts exactly what that rule allows.
    const KeyInfo rule = ParameterSchema::info(QStringLiteral("rds.eon.")).fields.at(field);
    auto* box = new QSpinBox(parent);
    box->setRange(int(rule.min), int(rule.max));
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    return box;
}

} // namespace

EONEdit::EONEdit(QObject* parent) : QItemDelegate(parent) {}

EONEdit::~EONEdit()
{
    qCDebug(lcRds) << "~EON edit";
}

QWidget* EONEdit::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const
{
    switch (index.column()) {
    case EONModel::ChannelColumn: {
        QSpinBox* box = plainSpinBox(parent, ChannelField);
        // At the minimum the box shows this text instead of the number.
        box->setSpecialValueText(tr("kein"));
        return box;
    }
    case EONModel::PiColumn:
    case EONModel::LinkColumn: {
        auto* edit = new QLineEdit(parent);
        // Four hexadecimal digits, turned to upper case as typed.
        edit->setInputMask(QStringLiteral(">HHHH"));
        return edit;
    }
    case EONModel::PtyColumn:
        return plainSpinBox(parent, PtyField);
    case EONModel::PsColumn: {
        auto* edit = new QLineEdit(parent);
        edit->setMaxLength(int(ParameterSchema::info(QStringLiteral("rds.eon.ps")).max));
        return edit;
    }
    case EONModel::AfColumn: {
        auto* edit = new QLineEdit(parent);
        edit->setValidator(new EONValid(edit));
        return edit;
    }
    default:
        return QItemDelegate::createEditor(parent, option, index);
    }
}
