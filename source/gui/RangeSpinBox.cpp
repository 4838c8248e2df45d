#include "gui/RangeSpinBox.h"

#include "gui/RefusalMark.h"

#include <QKeyEvent>
#include <QLineEdit>

RangeSpinBox::RangeSpinBox(QWidget* parent) : QSpinBox(parent)
{
    // A value set from outside and every edit by the operator end the mark.
    connect(this, &QSpinBox::textChanged, this, &RangeSpinBox::clearMark);
    connect(lineEdit(), &QLineEdit::textEdited, this, &RangeSpinBox::clearMark);
}

QString RangeSpinBox::rangeText() const
{
    return tr("Erlaubt: %1 bis %2%3").arg(minimum()).arg(maximum()).arg(suffix());
}

bool RangeSpinBox::takesInput()
{
    if (outsideRange())
        markOutOfRange();
    return !RefusalMark::marked(this);
}

// A text that can still grow into the range (5 on the way to 5000) is not
// acceptable yet; left like that, the spin box would put the old value back.
bool RangeSpinBox::outsideRange() const
{
    return !cleanText().isEmpty() && !hasAcceptableInput();
}

// The line edit's validator drops a digit that leaves the range without a
// word; an unchanged text after a typed digit is that case. Return on a
// refused or outside text takes nothing: the spin box would take the cut
// text or put the old value back, and announce it, which ends the mark.
// The text stays as refused and marked, and Return goes on to the dialog
// as it always does, where it does what the dialog's default button does.
void RangeSpinBox::keyPressEvent(QKeyEvent* event)
{
    const bool confirms = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (confirms && (RefusalMark::marked(this) || outsideRange())) {
        markOutOfRange();
        event->ignore();
        return;
    }
    const QString before = lineEdit()->text();
    QSpinBox::keyPressEvent(event);
    const QString typed = event->text();
    if (typed.size() == 1 && typed.front().isDigit() && lineEdit()->text() == before)
        markOutOfRange();
}

// Leaving a refused field must not take its text either: the field shows
// its value again and keeps the mark.
void RangeSpinBox::focusOutEvent(QFocusEvent* event)
{
    const bool refused = outsideRange() || RefusalMark::marked(this);
    if (refused)
        setValue(value());
    QSpinBox::focusOutEvent(event);
    if (refused)
        markOutOfRange();
}

void RangeSpinBox::markOutOfRange()
{
    RefusalMark::mark(this, rangeText());
}

void RangeSpinBox::clearMark()
{
    RefusalMark::clear(this);
}
