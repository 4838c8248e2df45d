#include "rds/AFEdit.h"

#include "gui/RefusalMark.h"
#include "rds/AFTable.h"
#include "rds/AFValid.h"
#include "rds/RdsLogging.h"

#include <QDebug>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolTip>

#include <cmath>

namespace {

// "-95.5" or "1602": the longest text a frequency or list head needs.
constexpr int kMaxLength = 5;
// The table row an editor works on, kept on the editor itself.
const char* const kRow = "afRow";

} // namespace

AFEdit::AFEdit(AFTable* owner) : QItemDelegate(owner), table(owner) {}

AFEdit::~AFEdit()
{
    qCDebug(lcRds) << "~AF edit";
}

QWidget* AFEdit::createEditor(QWidget* parent, const QStyleOptionViewItem& /*option*/,
                              const QModelIndex& index) const
{
    auto* editor = new QLineEdit(parent);
    editor->setMaxLength(kMaxLength);
    editor->setValidator(new AFValid(editor, AFValid::OffBand::Refused));
    editor->setProperty(kRow, index.row());
    connect(editor, &QLineEdit::textEdited, editor, [editor] { RefusalMark::clear(editor); });
    return editor;
}

void AFEdit::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    // The cell shows "95.8 MHz"; the editor takes the number alone, which
    // also keeps it within the editor's length.
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        line->setText(index.data(Qt::EditRole).toString().section(QLatin1Char(' '), 0, 0));
}

// Leaving the editor commits a frequency its list already holds; that one
// is dropped here, with the reason.
void AFEdit::setModelData(QWidget* editor, QAbstractItemModel* model,
                          const QModelIndex& index) const
{
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        const QString reason = refusal(line);
        if (!reason.isEmpty()) {
            tellAtCell(line, reason);
            return;
        }
    }
    QItemDelegate::setModelData(editor, model, index);
}

bool AFEdit::eventFilter(QObject* object, QEvent* event)
{
    auto* editor = qobject_cast<QLineEdit*>(object);
    if (editor && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            const QString reason = refusal(editor);
            if (!reason.isEmpty()) {
                RefusalMark::mark(editor, reason);
                return true;
            }
        }
    }
    // A text the validator never accepts is not committed when the editor
    // is left; the operator still learns why.
    if (editor && event->type() == QEvent::FocusOut && !editor->hasAcceptableInput()) {
        const QString reason = refusal(editor);
        if (!reason.isEmpty())
            tellAtCell(editor, reason);
    }
    return QItemDelegate::eventFilter(object, event);
}

QString AFEdit::refusal(const QLineEdit* editor) const
{
    const QString text = editor->text().section(QLatin1Char(' '), 0, 0).trimmed();
    if (text.isEmpty() || text == QLatin1String("-"))
        return {};
    if (!editor->hasAcceptableInput())
        return AFValid::rangeText();
    const double value = AFValid::toNumber(text);
    const auto tenths = qint32(std::lround(std::abs(value) * 10.0));
    const int row = editor->property(kRow).toInt();
    if (!table->listHolds(row, tenths, value < 0))
        return {};
    return tr("%1 steht schon in dieser Liste").arg(AFTable::frequencyText(tenths));
}

void AFEdit::tellAtCell(const QLineEdit* editor, const QString& reason) const
{
    QToolTip::showText(editor->mapToGlobal(QPoint(0, editor->height())), reason, table);
}
