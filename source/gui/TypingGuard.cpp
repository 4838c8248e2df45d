#include "gui/TypingGuard.h"

#include "gui/OpenEditors.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVariant>

namespace {

// Kept on each watched line edit: whether the operator types into it, and
// the text the field showed before he did, or the page drew since.
const char* const kWatched = "typingGuardWatched";
const char* const kTyping = "typingGuardTyping";
const char* const kShown = "typingGuardShown";

bool typing(const QLineEdit* edit)
{
    return edit->property(kTyping).toBool();
}

// What he types is for the project the field shows now: while he types, the
// field is an open editor of the window.
void setTyping(QLineEdit* edit, bool on)
{
    edit->setProperty(kTyping, on);
    if (on)
        OpenEditors::opened(edit);
    else
        OpenEditors::closed(edit);
}

// A line edit of a combo box or of a table's cell editor belongs to its
// owner's own way of editing.
bool isField(const QLineEdit* edit)
{
    for (const QWidget* parent = edit->parentWidget(); parent; parent = parent->parentWidget()) {
        if (qobject_cast<const QComboBox*>(parent) ||
            qobject_cast<const QAbstractItemView*>(parent))
            return false;
    }
    return true;
}

// The widget that takes the keys: the spin box around its line edit, or
// the line edit itself.
QWidget* ownerOf(QLineEdit* edit)
{
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(edit->parentWidget()))
        return spin;
    return edit;
}

} // namespace

TypingGuard::TypingGuard(QWidget* root) : QObject(root) {}

void TypingGuard::watch(QWidget* root)
{
    if (!root)
        return;
    auto* guard = root->findChild<TypingGuard*>(QString(), Qt::FindDirectChildrenOnly);
    if (!guard)
        guard = new TypingGuard(root);
    QList<QLineEdit*> edits = root->findChildren<QLineEdit*>();
    if (auto* own = qobject_cast<QLineEdit*>(root))
        edits.prepend(own);
    for (QLineEdit* edit : std::as_const(edits)) {
        if (!edit->property(kWatched).toBool() && isField(edit))
            guard->cover(edit);
    }
}

void TypingGuard::cover(QLineEdit* edit)
{
    edit->setProperty(kWatched, true);
    edit->setProperty(kShown, edit->text());
    // A spin box that took every digit as it is typed would write each
    // partial number (7 on the way to 75, 0E on the way to E0), and Escape
    // could not take it back: typed text counts once it is confirmed.
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(edit->parentWidget()))
        spin->setKeyboardTracking(false);
    connect(edit, &QLineEdit::textEdited, edit, [edit] { setTyping(edit, true); });
    ownerOf(edit)->installEventFilter(this);
}

bool TypingGuard::isTyping(const QWidget* field)
{
    const QLineEdit* edit = editOf(const_cast<QWidget*>(field));
    return edit && typing(edit);
}

QLineEdit* TypingGuard::editOf(QObject* field)
{
    if (auto* edit = qobject_cast<QLineEdit*>(field))
        return edit;
    if (qobject_cast<QAbstractSpinBox*>(field))
        return field->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
    return nullptr;
}

// The text goes in as the page's own would: a spin box takes it as typed
// text still to be confirmed, without announcing a value for it.
void TypingGuard::showText(QLineEdit* edit, const QString& text)
{
    auto* spin = qobject_cast<QAbstractSpinBox*>(edit->parentWidget());
    const bool tracking = spin && spin->keyboardTracking();
    if (tracking)
        spin->setKeyboardTracking(false);
    edit->setText(text);
    if (tracking)
        spin->setKeyboardTracking(true);
}

bool TypingGuard::eventFilter(QObject* watched, QEvent* event)
{
    QLineEdit* edit = editOf(watched);
    if (!edit || !edit->property(kWatched).toBool())
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Escape && typing(edit)) {
            setTyping(edit, false);
            showText(edit, edit->property(kShown).toString());
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            setTyping(edit, false);
        else if (!typing(edit))
            edit->setProperty(kShown, edit->text());
        break;
    }
    case QEvent::FocusIn:
        if (!typing(edit))
            edit->setProperty(kShown, edit->text());
        break;
    case QEvent::FocusOut:
        // A popup (a completer, a menu) leaves the field with the operator.
        if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
            setTyping(edit, false);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

TypingGuard::Hold::Hold(QWidget* root)
{
    if (!root)
        return;
    QList<QLineEdit*> edits = root->findChildren<QLineEdit*>();
    if (auto* own = qobject_cast<QLineEdit*>(root))
        edits.prepend(own);
    for (QLineEdit* edit : std::as_const(edits)) {
        if (!edit->property(kWatched).toBool() || !typing(edit))
            continue;
        Typed field;
        field.edit = edit;
        field.text = edit->text();
        field.cursor = edit->cursorPosition();
        if (edit->hasSelectedText()) {
            field.selectionStart = edit->selectionStart();
            field.selectionLength = int(edit->selectedText().size());
        }
        typed.append(field);
    }
}

TypingGuard::Hold::~Hold()
{
    for (const Typed& field : std::as_const(typed)) {
        QLineEdit* edit = field.edit;
        if (!edit || edit->text() == field.text)
            continue;
        edit->setProperty(kShown, edit->text());
        showText(edit, field.text);
        if (field.selectionStart >= 0)
            edit->setSelection(field.selectionStart, field.selectionLength);
        else
            edit->setCursorPosition(field.cursor);
    }
}
