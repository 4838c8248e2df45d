#include "gui/WheelGuard.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QWidget>

WheelGuard::WheelGuard(QWidget* root) : QObject(root) {}

void WheelGuard::guard(QWidget* root)
{
    if (!root)
        return;
    auto* guard = root->findChild<WheelGuard*>(QString(), Qt::FindDirectChildrenOnly);
    if (!guard)
        guard = new WheelGuard(root);
    if (isField(root))
        guard->cover(root);
    for (QWidget* child : root->findChildren<QWidget*>()) {
        if (isField(child))
            guard->cover(child);
    }
}

// A scroll bar is a slider too, but turning the wheel over it is what it
// is for.
bool WheelGuard::isField(const QWidget* widget)
{
    if (qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QComboBox*>(widget))
        return true;
    const auto* slider = qobject_cast<const QAbstractSlider*>(widget);
    return slider && !slider->inherits("QScrollBar");
}

void WheelGuard::cover(QWidget* field)
{
    // The wheel alone no longer gives the focus: a click or the tab key does.
    if (field->focusPolicy() == Qt::WheelFocus)
        field->setFocusPolicy(Qt::StrongFocus);
    // Installing again only moves the filter to the front.
    field->installEventFilter(this);
}

bool WheelGuard::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Wheel || !watched->isWidgetType())
        return false;
    if (static_cast<QWidget*>(watched)->hasFocus())
        return false;
    // Ignored, the wheel goes on to the parent: a table or scroll area
    // around the field scrolls as if the field were not there.
    event->ignore();
    return true;
}
