/*
 * Item delegate for the message table's number cells. The send, event and location columns get a
 * spin box limited to the min and max that ParameterSchema gives for the matching field of a
 * "tmc." message line. Any other column gets a spin box with QSpinBox's default range. The editor
 * starts from the cell's display value.
 */
#include "tmc/page/TMCEdit.h"

#include "settings/ParameterSchema.h"
#include "tmc/TmcLogging.h"
#include "tmc/page/TMCMsgModel.h"

#include <QDebug>
#include <QSpinBox>

namespace {

// The store's rule of a message line's field (duration, extent, event,
// location, send): the editors take what SET takes.
enum MessageField
{
    // The values are indexes into the fields list of the schema entry, so they must follow that
    // list's order.
    EventField = 2,
    LocationField = 3,
    SendField = 4,
};

void setRangeOf(QSpinBox* box, MessageField field)
{
    // The rule is looked up each time an editor is made, so a schema change takes effect on the
    // next edit.
    const KeyInfo rule = ParameterSchema::info(QStringLiteral("tmc.")).fields.at(field);
    box->setRange(int(rule.min), int(rule.max));
}

} // namespace

TMCEdit::TMCEdit(QObject* parent) : QItemDelegate(parent) {}

TMCEdit::~TMCEdit()
{
    qCDebug(lcTmc) << "~TMC edit";
}

QWidget* TMCEdit::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                               const QModelIndex& index) const
{
    auto* box = new QSpinBox(parent);
    switch (index.column()) {
    case TMCMsgModel::SendColumn:
        setRangeOf(box, SendField);
        break;
    case TMCMsgModel::EventColumn:
        setRangeOf(box, EventField);
        break;
    case TMCMsgModel::LocationColumn:
        setRangeOf(box, LocationField);
        break;
    default:
        break;
    }
    return box;
}

void TMCEdit::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    // Editors that are not spin boxes are left untouched. A display value that does not convert to
    // a number sets 0.
    if (auto* box = qobject_cast<QSpinBox*>(editor))
        box->setValue(index.data(Qt::DisplayRole).toInt());
}
