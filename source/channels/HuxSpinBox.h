#pragma once

#include "gui/RangeSpinBox.h"

// Spin box of the test-signal forms. It tells when it takes the keyboard
// focus, so the audio page can drop the source table's selection while the
// user types a value. A value the range does not allow is refused as every
// range field refuses it.
class HuxSpinBox : public RangeSpinBox
{
    Q_OBJECT
public:
    explicit HuxSpinBox(QWidget* parent = nullptr);

signals:
    void focusIn();

protected:
    void focusInEvent(QFocusEvent* event) override;
};
