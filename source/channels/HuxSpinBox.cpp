/*
 * Hands focus to the range spin box first, then emits focusIn.
 */
#include "channels/HuxSpinBox.h"

HuxSpinBox::HuxSpinBox(QWidget* parent) : RangeSpinBox(parent) {}

void HuxSpinBox::focusInEvent(QFocusEvent* event)
{
    RangeSpinBox::focusInEvent(event);
    emit focusIn();
}
