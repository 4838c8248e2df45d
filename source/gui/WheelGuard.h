#pragma once

#include <QObject>

class QWidget;

// A field of a page changes with the mouse wheel only once the operator
// has clicked (or tabbed) into it: a pointer resting on an on-air setting
// while the operator scrolls the page must not turn it. Without the focus
// the field leaves the wheel to the view around it, which scrolls.
class WheelGuard : public QObject
{
    Q_OBJECT
public:
    // Guards every spin box, combo box and slider in root, root included.
    // A page calls it again for the fields it builds later; a field
    // guarded twice is guarded once.
    static void guard(QWidget* root);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit WheelGuard(QWidget* root);

    static bool isField(const QWidget* widget);
    void cover(QWidget* field);
};
