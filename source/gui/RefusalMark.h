#pragma once

#include <QRgb>
#include <QString>

class QWidget;

// How a field says that it did not take what the operator entered: a red
// frame, and the reason as its tool tip, shown at once where the operator
// looks. The mark stays until the field clears it at the next change; the
// field's own tool tip comes back then.
class RefusalMark
{
public:
    static constexpr QRgb kColour = 0xFFC03030;
    static constexpr int kFrameWidth = 2;

    enum class Frame
    {
        // A style sheet frames the field.
        StyleSheet,
        // The field paints its frame itself, in kColour.
        Painted,
    };

    static void mark(QWidget* field, const QString& reason, Frame frame = Frame::StyleSheet);
    static void clear(QWidget* field);
    static bool marked(const QWidget* field);
    // The reason of the mark; empty without one.
    static QString reason(const QWidget* field);
};
