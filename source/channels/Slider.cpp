/*
 * Frameless popup that edits one number between low and high on a grid of step, by dragging the
 * knob, turning the wheel, pressing navigation keys or typing digits. Every move except typing
 * goes through moveTo, which clamps, snaps and emits valueChanged at once. Typed digits collect in
 * shown and reach the owner only through confirm on Return. Escape returns to the value held at
 * setValue, and hiding, focus loss or a navigation key drops unconfirmed typing. Out-of-range
 * confirmations are refused with a painted frame and a RefusalMark instead of being emitted.
 */
#include "channels/Slider.h"

#include "gui/OpenEditors.h"
#include "gui/RefusalMark.h"

#include <QKeyEvent>
#include <QPainter>
#include <QTime>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {
constexpr int kBlinkMs = 1000;
constexpr int kWheelNotch = 120;
constexpr double kMinWheelStep = 0.1;
constexpr int kTextMargin = 6;
constexpr QRgb kMarkColour = 0xFF8080F0;
constexpr QRgb kScaleColour = 0xFF606060;
constexpr QRgb kBadValueColour = 0xFF440000;
} // namespace

Slider::Slider(double min, double max, double stepSize, const QString& unit, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::CustomizeWindowHint), low(min),
      high(max), step(stepSize), coarse(stepSize < 0.1 ? 50 * stepSize : stepSize),
      decimals(int(std::log10(1.0 / stepSize) + 0.9999999)), unitText(unit)
{
    // Repaints once a second so the caret drawn on odd seconds in drawTexts blinks.
    auto* blink = new QTimer(this);
    connect(blink, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    blink->start(kBlinkMs);
}

// Starts a fresh session: opened is what Escape returns to, and labelWidth 0 makes the next paint
// measure the box from the range again.
void Slider::setValue(double v)
{
    shown = format(v);
    setEditing(false);
    clearRefusal();
    labelWidth = 0;
    current = v;
    opened = v;
    knob = position(v);
}

// An outside change while the popup is open leaves digits being typed untouched; opened moves too,
// so Escape returns to the latest outside value.
void Slider::followValue(double v)
{
    current = v;
    opened = v;
    if (!editing) {
        shown = format(v);
        moveKnob(v);
    }
}

// Only the bounds change; knob and label width stay until the next setValue or move.
void Slider::setRange(double min, double max)
{
    low = min;
    high = max;
}

// Appends add when the result is in range; if only its negation is, the sign is flipped instead.
// For example, with a range of 1..20, "-" plus "5" gives -5, which is out of range, and 5 is in
// range, so text becomes "5".
bool Slider::parseText(QString& text, const QString& add) const
{
    bool ok = false;
    const double n = (text + add).toDouble(&ok);
    if (!ok)
        return false;
    if (inRange(n)) {
        text += add;
        return true;
    }
    if (!inRange(-n))
        return false;
    if (text.startsWith(QLatin1Char('-')))
        text = text.mid(1) + add;
    else
        text = QLatin1Char('-') + text + add;
    return true;
}

// Pixels the knob centre can travel, from radius() to width()-1-radius(): width 201 and radius 20
// give 160.
double Slider::span() const
{
    return (width() - 1) - 2 * radius();
}

double Slider::position(double v) const
{
    // An empty or inverted range pins the knob at the left end instead of dividing by zero or a
    // negative span.
    if (high <= low)
        return radius();
    return radius() + (v - low) * span() / (high - low);
}

bool Slider::readsInRange(const QString& number, double* v) const
{
    bool ok = false;
    const double n = number.toDouble(&ok);
    // The parsed number is written even when it is out of range, so callers can show it.
    if (v)
        *v = n;
    return ok && inRange(n);
}

QString Slider::format(double v) const
{
    return QString::number(v, 'f', decimals).replace(QLatin1Char(','), QLatin1Char('.'));
}

void Slider::moveKnob(double target)
{
    knob = position(target);
    update();
}

// The operator's own move: the value lands on the step grid inside the
// range, and the owner hears of it at once.
void Slider::moveTo(double target)
{
    setEditing(false);
    clearRefusal();
    // max(low, high) keeps clamp's bounds ordered for an inverted range. The detour through format
    // drops float noise: with step 0.1, 3.14159 rounds to 31 × 0.1 and reads back as exactly 3.1.
    const double v =
        format(std::round(std::clamp(target, low, std::max(low, high)) / step) * step).toDouble();
    shown = format(v);
    moveKnob(v);
    // A move onto the same value repaints but stays silent.
    if (v == current)
        return;
    current = v;
    emit valueChanged(v);
}

// Digits typed and not yet confirmed are for the project the popup was
// opened on: while they are, the popup is an open editor of the window.
void Slider::setEditing(bool on)
{
    editing = on;
    if (on)
        OpenEditors::opened(this);
    else
        OpenEditors::closed(this);
}

// Typed digits reach the owner only with Return: anything else that ends
// the typing shows the value the owner has again.
void Slider::dropTyping()
{
    if (!editing)
        return;
    setEditing(false);
    shown = format(current);
    moveKnob(current);
}

void Slider::mousePressEvent(QMouseEvent* event)
{
    // A window's geometry is in screen coordinates, so the global press position is tested against
    // the popup's own rectangle.
    dragging = geometry().contains(event->globalPosition().toPoint());
    if (dragging)
        drag(event->position().x());
}

void Slider::mouseMoveEvent(QMouseEvent* event)
{
    if (dragging)
        drag(event->position().x());
}

void Slider::drag(double x)
{
    x = std::round(x);
    // Whole pixels only: a move within the knob's pixel does nothing, and span() <= 0 would divide
    // by zero.
    if (x == knob || span() <= 0)
        return;
    // Inverse of position(). With a range of 0..100, width 201, radius 20 and coarse 0.5, x = 61
    // gives 25.625, which snaps to 25.5 before moveTo snaps to step.
    const double raw = low + (x - radius()) / span() * (high - low);
    moveTo(std::round(raw / coarse) * coarse);
}

void Slider::wheelEvent(QWheelEvent* event)
{
    // Deltas below one notch of 120, as touchpads send, divide to 0 and are ignored.
    const int notches = event->angleDelta().y() / kWheelNotch;
    if (notches != 0)
        moveTo(current + notches * std::max(step, kMinWheelStep));
}

void Slider::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // Navigation keys win over typing and discard it.
    if (navigate(key))
        return;
    const QString c = event->text();
    if (key == Qt::Key_Escape) {
        cancel();
    } else if (key == Qt::Key_Return) {
        confirm();
    } else if (key == Qt::Key_Backspace) {
        // Unlike a first typed digit, Backspace edits the value on display: "12.50" becomes "12.5"
        // and typing goes on from there.
        shown.chop(1);
        setEditing(true);
        clearRefusal();
        moveKnob(current);
    } else if ((key >= Qt::Key_0 && key <= Qt::Key_9) || c == QLatin1String(",") ||
               c == QLatin1String("-") || c == QLatin1String(".")) {
        typeCharacter(c);
    } else {
        QWidget::keyPressEvent(event);
    }
}

// Home goes to the maximum and End to the minimum.
bool Slider::navigate(int key)
{
    // Keys move from the confirmed value, not from digits being typed.
    double target = current;
    switch (key) {
    case Qt::Key_Home:
        target = high;
        break;
    case Qt::Key_End:
        target = low;
        break;
    case Qt::Key_Left:
        target = current - step;
        break;
    case Qt::Key_Right:
        target = current + step;
        break;
    case Qt::Key_Up:
        target = current + 10 * step;
        break;
    case Qt::Key_Down:
        target = current - 10 * step;
        break;
    case Qt::Key_PageUp:
        target = current + 10 * coarse;
        break;
    case Qt::Key_PageDown:
        target = current - 10 * coarse;
        break;
    default:
        return false;
    }
    dropTyping();
    moveTo(target);
    return true;
}

void Slider::typeCharacter(QString c)
{
    // The first typed character replaces the whole displayed value.
    if (!editing) {
        setEditing(true);
        shown.clear();
    }
    if (c == QLatin1String(","))
        c = QStringLiteral(".");
    if (c == QLatin1String(".") && decimals == 0)
        return;
    if (c == QLatin1String("-") && !shown.isEmpty())
        return;
    const qsizetype point = shown.indexOf(QLatin1Char('.'));
    // With all decimals typed, the last digit gives way: with 1 decimal, "12.3" plus "4" becomes
    // "12.4".
    if (point >= 0 && shown.size() - point > decimals)
        shown.chop(1);
    const double old = shown.toDouble();
    bool ok = parseText(shown, c);
    // A digit that overshoots is tried after a point: with 0..20 and 1 decimal, "15" plus "7"
    // becomes "15.7".
    if (!ok && decimals > 0 && !shown.contains(QLatin1Char('.')))
        ok = parseText(shown, QLatin1Char('.') + c);
    if (!ok) {
        bool readable = false;
        const double n = (shown + c).toDouble(&readable);
        // Partial numbers below low may grow toward the range while they stay under high. With
        // 50..100 and 0 decimals, "7" is kept, "75" fits, but "700" is refused.
        ok = shown.isEmpty() || (readable && inRange(n)) || (readable && !inRange(old) && n < high);
        if (ok)
            shown += c;
    }
    // Only digits raise the refusal text; a refused sign or point is silently dropped.
    if (ok)
        clearRefusal();
    else if (c.front().isDigit())
        refuse(outsideText(shown + c));
    double typed = 0.0;
    // The knob previews a typed value only while it is in range.
    moveKnob(readsInRange(shown, &typed) ? typed : current);
}

QString Slider::outsideText(const QString& number) const
{
    return tr("%1 %2 liegt außerhalb von %3 bis %4 %2")
        .arg(number, unitText, format(low), format(high));
}

// A value outside the range is never handed on: the popup stays open with
// the reason, so the operator can type again or leave with Escape. An empty
// typed text stands for the value as it was.
void Slider::confirm()
{
    const bool typing = editing && !shown.isEmpty();
    double v = current;
    // Return without typing re-sends the current value when it is in range, even when unchanged.
    const bool ok = typing ? readsInRange(shown, &v) : inRange(current);
    if (!ok) {
        refuse(tr("%1 %2 liegt außerhalb von %3 bis %4 %2: nichts gespeichert")
                   .arg(typing ? shown : format(current), unitText, format(low), format(high)));
        return;
    }
    current = v;
    emit valueChanged(current);
    setEditing(false);
    hide();
}

void Slider::refuse(const QString& reason)
{
    // While refused is not empty, paintEvent draws the frame.
    refused = reason;
    RefusalMark::mark(this, reason, RefusalMark::Frame::Painted);
    update();
}

void Slider::clearRefusal()
{
    // Nothing refused means no RefusalMark call and no repaint.
    if (refused.isEmpty())
        return;
    refused.clear();
    RefusalMark::clear(this);
    update();
}

// Escape takes back what the popup changed since it opened.
void Slider::cancel()
{
    dropTyping();
    // The owner hears back only when the popup actually changed the value.
    if (current != opened) {
        current = opened;
        shown = format(opened);
        emit valueChanged(opened);
    }
    hide();
}

void Slider::focusOutEvent(QFocusEvent*)
{
    dropTyping();
    emit focusOut();
}

void Slider::hideEvent(QHideEvent* event)
{
    // Every way of hiding discards typing and refusal, so the next showing starts clean.
    dropTyping();
    clearRefusal();
    QWidget::hideEvent(event);
}

void Slider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int r = radius();
    const int w1 = width() - 1;
    // Right edge of the value box, r right of the middle: w1 200 and r 20 give 120.
    const int cx = w1 - w1 / 2 + r;
    painter.setBrush(Qt::lightGray);
    painter.drawRect(QRect(QPoint(0, 0), QPoint(width() - 2, height() - 2)));
    QFont font = painter.font();
    font.setPixelSize(std::max(1, int(1.5 * r)));
    font.setWeight(QFont::Bold);
    font.setStyleStrategy(QFont::PreferAntialias);
    painter.setFont(font);

    updateLabelWidth(font);
    // A value outside the range (a channel left outside a narrower band)
    // shows the knob at the end; the value itself stays as it is. The value
    // box goes on top: a knob passing under it leaves its digits readable.
    drawKnob(painter, std::clamp(knob, double(r), std::max(double(r), double(w1 - r))));
    painter.setRenderHint(QPainter::Antialiasing, false);
    drawTexts(painter, cx);
    if (!refused.isEmpty())
        drawRefusalFrame(painter);
}

void Slider::drawRefusalFrame(QPainter& painter)
{
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor::fromRgba(RefusalMark::kColour), RefusalMark::kFrameWidth,
                        Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.drawRect(rect().adjusted(1, 1, -1, -1));
}

void Slider::updateLabelWidth(const QFont& font)
{
    const QFontMetrics metrics(font);
    if (labelWidth == 0)
        labelWidth = std::max(metrics.horizontalAdvance(format(low)),
                              metrics.horizontalAdvance(format(high))) +
                     kTextMargin;
    // The box only grows while shown, so it does not jitter as digits change; setValue resets it.
    labelWidth = std::max(labelWidth, metrics.horizontalAdvance(shown) + kTextMargin);
}

void Slider::drawTexts(QPainter& painter, int cx)
{
    const int r = radius();
    const int w1 = width() - 1;
    painter.setPen(Qt::gray);
    painter.setBrush(Qt::white);
    painter.drawRect(QRect(QPoint(cx - labelWidth, 2), QPoint(cx - 1, 2 * r - 3)));
    if (!editing) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(kMarkColour));
        painter.drawRect(QRect(QPoint(cx - labelWidth + 3, 5), QPoint(cx - 3, 2 * r - 5)));
    }
    painter.setPen(QColor::fromRgba(kScaleColour));
    const QRect scale(QPoint(3, 2), QPoint(width() - 5, 2 * r - 3));
    // Scale ends use six significant digits rather than format's fixed decimals.
    drawScaleLabel(painter, scale, Qt::AlignLeft, QString::number(low, 'g', 6));
    drawScaleLabel(painter, scale, Qt::AlignRight, QString::number(high, 'g', 6));
    painter.drawText(QRect(QPoint(r + w1 / 2 + 3, 2), QPoint(cx + r + w1 / 2 - 4, 2 * r - 3)),
                     Qt::AlignLeft | Qt::AlignVCenter, unitText);
    // Typed text outside the range is drawn in kBadValueColour.
    painter.setPen(readsInRange(shown) ? QColor(Qt::black) : QColor::fromRgba(kBadValueColour));
    painter.drawText(QRect(QPoint(3, 2), QPoint(cx - 4, 2 * r - 3)),
                     Qt::AlignRight | Qt::AlignVCenter, shown);
    // Caret with serifs at the box's right edge, drawn on odd wall-clock seconds.
    if (QTime::currentTime().second() % 2 == 1) {
        painter.setPen(QPen(Qt::black, 2));
        const int bottom = height() - 4;
        painter.drawLine(cx - 3, 4, cx - 3, bottom);
        painter.drawLine(cx - 6, 4, cx, 4);
        painter.drawLine(cx - 6, bottom, cx, bottom);
    }
}

// At either end of the range the knob passes under that end's label; the
// label keeps the slider's ground behind it, so it stays readable.
void Slider::drawScaleLabel(QPainter& painter, const QRect& scale, Qt::Alignment side,
                            const QString& text)
{
    const QRect box = painter.boundingRect(scale, side | Qt::AlignVCenter, text);
    painter.fillRect(box, Qt::lightGray);
    painter.drawText(scale, side | Qt::AlignVCenter, text);
}

void Slider::drawKnob(QPainter& painter, double at)
{
    const int r = radius();
    painter.setPen(QPen(Qt::black, 1));
    // Hairline at the exact position, then three rings inset from the knob box kx..kx+2r; the
    // translucent ring's pen is a quarter of the height thick.
    painter.drawLine(int(at), 0, int(at), height() - 1);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    const double kx = at - r;
    painter.setPen(
        QPen(QColor(240, 64, 64, 128), height() / 4, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    int x = int(kx + 6.0);
    painter.drawEllipse(QRect(QPoint(x, 6), QPoint(x + 2 * r - 12, 2 * r - 6)));
    painter.setPen(QPen(QColor(0, 0, 128), 1));
    x = int(kx + 2.0);
    painter.drawEllipse(QRect(QPoint(x, 2), QPoint(x + 2 * r - 4, 2 * r - 2)));
    x = int(kx + 10.0);
    painter.drawEllipse(QRect(QPoint(x, 10), QPoint(x + 2 * r - 20, 2 * r - 10)));
}
