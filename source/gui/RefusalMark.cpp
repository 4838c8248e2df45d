#include "gui/RefusalMark.h"

#include <QColor>
#include <QToolTip>
#include <QVariant>
#include <QWidget>

namespace {

// What the field had before it was marked, kept on the field itself so a
// mark needs no bookkeeping of its own.
const char* const kReason = "refusalReason";
const char* const kOwnTip = "refusalOwnTip";
const char* const kOwnStyle = "refusalOwnStyle";

} // namespace

void RefusalMark::mark(QWidget* field, const QString& reason, Frame frame)
{
    if (!marked(field)) {
        field->setProperty(kOwnTip, field->toolTip());
        field->setProperty(kOwnStyle, field->styleSheet());
    }
    field->setProperty(kReason, reason);
    if (frame == Frame::StyleSheet) {
        // Aimed at the field's own class, so the parts inside it (a spin
        // box's line edit) keep their look.
        field->setStyleSheet(field->property(kOwnStyle).toString() +
                             QStringLiteral(" %1 { border: %2px solid %3; }")
                                 .arg(QString::fromLatin1(field->metaObject()->className()))
                                 .arg(kFrameWidth)
                                 .arg(QColor::fromRgba(kColour).name()));
    }
    field->setToolTip(reason);
    QToolTip::showText(field->mapToGlobal(QPoint(0, field->height())), reason, field);
}

void RefusalMark::clear(QWidget* field)
{
    if (!marked(field))
        return;
    const QString ownStyle = field->property(kOwnStyle).toString();
    if (field->styleSheet() != ownStyle)
        field->setStyleSheet(ownStyle);
    field->setToolTip(field->property(kOwnTip).toString());
    field->setProperty(kReason, QVariant());
    field->setProperty(kOwnTip, QVariant());
    field->setProperty(kOwnStyle, QVariant());
    QToolTip::hideText();
}

bool RefusalMark::marked(const QWidget* field)
{
    return field->property(kReason).isValid();
}

QString RefusalMark::reason(const QWidget* field)
{
    return field->property(kReason).toString();
}
