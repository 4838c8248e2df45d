#pragma once

#include <QSpinBox>

// Spin box that does not change what the operator typed without a word. A
// digit the range does not allow (70000 where 65535 is the most), or a text
// left below the range (50 where 80 is the least) when the field is left or
// Return is pressed, is refused: the field is framed red and its tool tip
// gives the range until the text next changes.
class RangeSpinBox : public QSpinBox
{
    Q_OBJECT
public:
    explicit RangeSpinBox(QWidget* parent = nullptr);

    // The text of the tool tip that gives the range.
    QString rangeText() const;
    // Whether the field holds what the operator entered, for a dialog about
    // to take its value: false, and the field marked, while something typed
    // was refused or the text shown lies outside the range.
    bool takesInput();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool outsideRange() const;
    void markOutOfRange();
    void clearMark();
};
