// The painted controls of the channel strip: the value slider driven by
// keys, wheel and drags, the source chooser and the used switch.
#include "channels/Lister.h"
#include "channels/OnOff.h"
#include "channels/Slider.h"

#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <cmath>
#include <memory>

namespace {

// Each slider here is this tall and 14 times as wide, so 462 by 33 pixels; integer division makes
// the knob radius used below 33 / 2 = 16.
constexpr int kPopupHeight = 33;

// A slider's minimum, maximum and step, in the order the Slider constructor takes them.
struct Range
{
    double min;
    double max;
    double step;
};

// The frequency step of 0.001 gives the three decimals seen in the expected texts ("100.000"). The
// gain range lies wholly at or below zero, so a typed digit reads as negative. The volume has
// whole steps only.
const Range kFrequency{87.5, 108.0, 0.001};
const Range kGain{-60, 0, 1};
const Range kVolume{0, 100, 1};

// Builds, sizes and shows a slider with the label "x" and sets its start value. Each row owns its
// slider through the unique_ptr, so no slider outlives its row.
std::unique_ptr<Slider> shownSlider(const Range& range, double start)
{
    auto slider = std::make_unique<Slider>(range.min, range.max, range.step, QStringLiteral("x"));
    slider->resize(14 * kPopupHeight, kPopupHeight);
    slider->show();
    slider->setValue(start);
    return slider;
}

// Space-separated keys: single characters as typed, or key names.
void press(Slider* slider, const QString& keys)
{
    // Tokens found here are sent as keys; "Esc" and "BS" are short forms of Escape and Backspace.
    static const QMap<QString, Qt::Key> named{
        {QStringLiteral("Up"), Qt::Key_Up},         {QStringLiteral("Down"), Qt::Key_Down},
        {QStringLiteral("Left"), Qt::Key_Left},     {QStringLiteral("Right"), Qt::Key_Right},
        {QStringLiteral("PageUp"), Qt::Key_PageUp}, {QStringLiteral("PageDown"), Qt::Key_PageDown},
        {QStringLiteral("Home"), Qt::Key_Home},     {QStringLiteral("End"), Qt::Key_End},
        {QStringLiteral("Esc"), Qt::Key_Escape},    {QStringLiteral("Return"), Qt::Key_Return},
        {QStringLiteral("BS"), Qt::Key_Backspace},
    };
    // Empty parts are skipped, so repeated spaces send nothing and an empty string presses no key.
    for (const QString& key : keys.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // Any token not in the map sends only its first character, so "9" types '9' and "," types
        // a comma.
        if (named.contains(key))
            QTest::keyClick(slider, named.value(key));
        else
            QTest::keyClick(slider, key.at(0).toLatin1());
        // The grab paints the popup after each key, as the screen would. Return and Esc hide it,
        // so a hidden slider is not painted.
        if (slider->isVisible())
            slider->grab();
    }
}

} // namespace

// Lets Range travel through addColumn and QFETCH.
Q_DECLARE_METATYPE(Range)

class TestControls : public QObject
{
    Q_OBJECT

private slots:
    void sliderKeys_data();
    void sliderKeys();
    void sliderWheel_data();
    void sliderWheel();
    void sliderDragSnaps_data();
    void sliderDragSnaps();
    void sliderSetValueEmitsNothing();
    void sliderKnobLeavesTheValueReadable_data();
    void sliderKnobLeavesTheValueReadable();
    void sliderKnobLeavesTheEndLabelsReadable_data();
    void sliderKnobLeavesTheEndLabelsReadable();
    void sliderParseText_data();
    void sliderParseText();
    void listerEmitsChosenId();
    void onOffFlipsAndEmits();
};

// Each row gives the keys pressed, the text the slider shows afterwards and every value emitted
// through valueChanged, in order. An empty list means typing alone emits nothing.
void TestControls::sliderKeys_data()
{
    QTest::addColumn<Range>("range");
    QTest::addColumn<double>("start");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<double>>("emitted");
    using L = QList<double>;

    QTest::newRow("frequency 9 5 . 8") << kFrequency << 100.0 << "9 5 . 8"
                                       << "95.8" << L{};
    QTest::newRow("a comma types a point") << kFrequency << 100.0 << "9 5 , 8"
                                           << "95.8" << L{};
    // After "95.805" the next digit takes the place of the last decimal, so "3" leaves "95.803".
    QTest::newRow("a fourth decimal replaces the third") << kFrequency << 100.0 << "9 5 . 8 0 5 3"
                                                         << "95.803" << L{};
    // "9" is kept although it lies below 87.5, because the entry is still unfinished.
    QTest::newRow("a lone 9 below the range waits") << kFrequency << 100.0 << "9"
                                                    << "9" << L{};
    // "12" is kept, but the "3" that would make 123 is refused, since 123 is above 108.
    QTest::newRow("digits beyond the range are refused") << kFrequency << 100.0 << "1 2 3"
                                                         << "12" << L{};
    QTest::newRow("backspace keeps the value") << kFrequency << 100.0 << "9 5 . 8 BS"
                                               << "95." << L{};
    // Every gain value is at most zero, so a typed "1" shows as "-1" and "1 2" as "-12".
    QTest::newRow("gain 1 gives -1") << kGain << 0.0 << "1"
                                     << "-1" << L{};
    QTest::newRow("gain 1 2 gives -12") << kGain << 0.0 << "1 2"
                                        << "-12" << L{};
    QTest::newRow("gain takes a minus first") << kGain << 0.0 << "- 3"
                                              << "-3" << L{};
    // A step of 1 allows no decimals: the point is dropped and "5 . 5" gives "55".
    QTest::newRow("volume refuses a point") << kVolume << 40.0 << "5 . 5"
                                            << "55" << L{};
    // Ten steps of 0.001 take 95.8 to 95.81, shown with three decimals. On the volume, ten steps
    // take 40 down to 30.
    QTest::newRow("Up adds ten steps") << kFrequency << 95.8 << "Up"
                                       << "95.810" << L{95.81};
    QTest::newRow("Down takes ten steps") << kVolume << 40.0 << "Down"
                                          << "30" << L{30};
    QTest::newRow("Right adds a step") << kFrequency << 95.8 << "Right"
                                       << "95.801" << L{95.801};
    QTest::newRow("Left takes a step") << kGain << -6.0 << "Left"
                                       << "-7" << L{-7};
    // On the frequency a PageUp moves 95.8 to 96.3, a rise of 0.5. On the volume a PageDown moves
    // 40 to 30.
    QTest::newRow("PageUp adds ten coarse steps") << kFrequency << 95.8 << "PageUp"
                                                  << "96.300" << L{96.3};
    QTest::newRow("PageDown on the volume") << kVolume << 40.0 << "PageDown"
                                            << "30" << L{30};
    // Home gives the range's maximum and End its minimum.
    QTest::newRow("Home gives the maximum") << kFrequency << 95.8 << "Home"
                                            << "108.000" << L{108};
    QTest::newRow("End gives the minimum") << kFrequency << 95.8 << "End"
                                           << "87.500" << L{87.5};
    // 95 plus ten steps would be 105; the slider stops at 100.
    QTest::newRow("Up stops at the end") << kVolume << 95.0 << "Up"
                                         << "100" << L{100};
    // The typed "97" is dropped, and Right steps from the value held, 100.000, not from the typed
    // text.
    QTest::newRow("a navigation key drops typing and steps from the value")
        << kFrequency << 100.0 << "9 7 Right"
        << "100.001" << L{100.001};
    QTest::newRow("Return confirms the typed value") << kFrequency << 100.0 << "9 7 . 1 Return"
                                                     << "97.1" << L{97.1};
    QTest::newRow("Return without typing confirms the value") << kFrequency << 100.0 << "Return"
                                                              << "100.000" << L{100};
    QTest::newRow("Escape emits nothing") << kFrequency << 100.0 << "Esc"
                                          << "100.000" << L{};
    QTest::newRow("Escape drops the typed digits") << kFrequency << 100.0 << "9 5 Esc"
                                                   << "100.000" << L{};
    // Each Right emits its own value. Esc then emits the starting 100 again, so the owner ends
    // where it began.
    QTest::newRow("Escape takes back the steps") << kFrequency << 100.0 << "Right Right Esc"
                                                 << "100.000" << L{100.001, 100.002, 100};
}

// The popup repaints after every key, as it does on screen; typed digits
// reach the owner only with Return, however often it paints.
void TestControls::sliderKeys()
{
    QFETCH(Range, range);
    QFETCH(double, start);
    QFETCH(QString, keys);
    QFETCH(QString, text);
    QFETCH(QList<double>, emitted);
    auto slider = shownSlider(range, start);
    // Paints once before the spy exists, so the first paint is done before any key is sent.
    slider->grab();
    // The spy is attached after setValue, so only the keys' emissions are recorded.
    QSignalSpy changed(slider.get(), &Slider::valueChanged);
    press(slider.get(), keys);
    QCOMPARE(slider->text(), text);
    QList<double> values;
    for (const QList<QVariant>& signal : changed)
        values.append(signal.at(0).toDouble());
    QCOMPARE(values, emitted);
    // Only a final Return or Esc closes the popup; any other last key must leave it shown.
    const bool closes =
        keys.endsWith(QLatin1String("Return")) || keys.endsWith(QLatin1String("Esc"));
    QCOMPARE(slider->isVisible(), !closes);
}

// A delta of 120 is one wheel notch. One notch moves the frequency by 0.1, so 240 takes 95.8 to
// 96.0, and it moves the volume by 1. At the gain's top of 0 an upward notch is clamped and the
// value stays 0.
void TestControls::sliderWheel_data()
{
    QTest::addColumn<Range>("range");
    QTest::addColumn<double>("start");
    QTest::addColumn<int>("delta");
    QTest::addColumn<double>("emitted");
    QTest::newRow("frequency notch is 0.1 MHz") << kFrequency << 95.8 << 120 << 95.9;
    QTest::newRow("frequency notch down") << kFrequency << 95.8 << -120 << 95.7;
    QTest::newRow("two notches at once") << kFrequency << 95.8 << 240 << 96.0;
    QTest::newRow("volume notch is one") << kVolume << 40.0 << 120 << 41.0;
    QTest::newRow("the paint stops at the end") << kVolume << 100.0 << -120 << 99.0;
    QTest::newRow("beyond the end is clamped") << kGain << -0.0 << 120 << 0.0;
}

void TestControls::sliderWheel()
{
    QFETCH(Range, range);
    QFETCH(double, start);
    QFETCH(int, delta);
    QFETCH(double, emitted);
    auto slider = shownSlider(range, start);
    slider->grab();
    QSignalSpy changed(slider.get(), &Slider::valueChanged);
    // A point inside the 462 by 33 slider.
    const QPointF at(50, 10);
    // The wheel turns by delta on the vertical angle axis, with no pixel delta and no buttons or
    // modifiers.
    QWheelEvent wheel(at, slider->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(slider.get(), &wheel);
    slider->grab();
    QCOMPARE(slider->value(), emitted);
    // A signal is expected only when the value changed, so the clamped gain row expects none.
    QCOMPARE(changed.size(), emitted == start ? 0 : 1);
}

void TestControls::sliderDragSnaps_data()
{
    QTest::addColumn<int>("x");
    // Pointer positions spread along the track, from near its left end to near its right end.
    for (int x : {20, 57, 133, 231, 300, 401, 440})
        QTest::addRow("at x %d", x) << x;
}

// Dragging lands on the 50 kHz grid wherever the pointer is.
void TestControls::sliderDragSnaps()
{
    QFETCH(int, x);
    // 95.803 is off the 0.05 grid, so an emitted value on the grid comes from snapping and not
    // from the start value.
    auto slider = shownSlider(kFrequency, 95.803);
    slider->grab();
    QSignalSpy changed(slider.get(), &Slider::valueChanged);
    // A press alone, with no move, must emit once.
    QTest::mousePress(slider.get(), Qt::LeftButton, Qt::NoModifier, QPoint(x, 10));
    slider->grab();
    QCOMPARE(changed.size(), 1);
    const double value = changed.last().at(0).toDouble();
    // On the grid, value / 0.05 is a whole number to within rounding, for example 97.75 / 0.05 =
    // 1955.
    const double grid = value / 0.05;
    QVERIFY2(std::fabs(grid - std::round(grid)) < 1e-6, qPrintable(QString::number(value)));
    // r is 33 / 2 = 16, computed in integers before it becomes a double.
    const double r = kPopupHeight / 2;
    // The knob's centre runs from r to width - 1 - r, a span of 462 - 1 - 32 = 429 pixels.
    const double span = slider->width() - 1 - 2 * r;
    // For x = 231: (231 - 16) / 429 * 20.5 = 10.274, so raw = 97.774. Dividing by 0.05 gives
    // 1955.48, which rounds to 1955, so the value expected is 97.75.
    const double raw = 87.5 + (x - r) / span * (108.0 - 87.5);
    // Clamping keeps a press beyond either end at 87.5 or 108.
    QCOMPARE(value, std::clamp(std::round(raw / 0.05) * 0.05, 87.5, 108.0));
}

void TestControls::sliderSetValueEmitsNothing()
{
    auto slider = shownSlider(kFrequency, 95.8);
    QSignalSpy changed(slider.get(), &Slider::valueChanged);
    // Values outside the range too: the knob stops at the end, the value stays.
    for (double v : {87.5, 95.805, 100.0, 108.0, 80.0, 110.0}) {
        slider->setValue(v);
        slider->grab();
        // The text always shows the given value with three decimals, so 80.0 reads "80.000"
        // although it lies below the range.
        QCOMPARE(slider->text(), QString::number(v, 'f', 3));
    }
    QCOMPARE(changed.size(), 0);
}

void TestControls::sliderKnobLeavesTheValueReadable_data()
{
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<double>("step");
    QTest::addColumn<double>("value");
    QTest::newRow("volume 53") << 0.0 << 100.0 << 1.0 << 53.0;
    QTest::newRow("frequency 97.5") << kFrequency.min << kFrequency.max << kFrequency.step << 97.5;
}

// A knob under the value box leaves the box's pixels to the box and its
// digits: none of them takes the knob's red ring.
void TestControls::sliderKnobLeavesTheValueReadable()
{
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(double, step);
    QFETCH(double, value);
    auto slider = shownSlider({min, max, step}, value);
    // With the slider 33 high, r = 16 and w1 = 461.
    const int r = slider->height() / 2;
    const int w1 = slider->width() - 1;
    // cx = 461 - 230 + 16 = 247, so the box spans x from 215 to 239 and y from 3 to 28. The last 8
    // columns before cx are left out of it.
    const int cx = w1 - w1 / 2 + r;
    // Knob centre for volume 53: 16 + 53 * 429 / 100 = 243.4. Its ring spans 227 to 259, which
    // overlaps the box. For frequency 97.5 the centre is 16 + 10 * 429 / 20.5 = 225.3.
    const double knob = r + (value - min) * (w1 - 2 * r) / (max - min);
    constexpr int kCursorColumns = 8;
    const QRect box(QPoint(cx - 2 * r, 3), QPoint(cx - kCursorColumns, 2 * r - 4));
    QVERIFY(knob + r > box.left() && knob - r < box.right());
    const QImage image = slider->grab().toImage();
    int ring = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // A pixel whose red exceeds its green by more than 40 is counted as the knob's red
            // ring.
            ring += c.red() - c.green() > 40 ? 1 : 0;
        }
    }
    QCOMPARE(ring, 0);
}

void TestControls::sliderKnobLeavesTheEndLabelsReadable_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("highEnd");
    QTest::newRow("lowest frequency, under 87.5") << kFrequency.min << false;
    QTest::newRow("highest frequency, under 108") << kFrequency.max << true;
}

// A knob at an end of the range lies under that end's label: the label's
// box keeps the slider's ground, so none of it takes the knob's red ring.
void TestControls::sliderKnobLeavesTheEndLabelsReadable()
{
    // The knob sits at 87.5 or 108, under the label of the same end.
    QFETCH(double, value);
    QFETCH(bool, highEnd);
    auto slider = shownSlider(kFrequency, value);
    const int r = slider->height() / 2;
    QFont font = slider->font();
    // Rebuilds the label font from the slider's font, bold and 1.5 * 16 = 24 pixels high, so its
    // advance gives the label's width.
    font.setPixelSize(std::max(1, int(1.5 * r)));
    font.setWeight(QFont::Bold);
    // Format 'g' with 6 digits writes "87.5" and "108", with no trailing zeros.
    const QString label = QString::number(highEnd ? kFrequency.max : kFrequency.min, 'g', 6);
    const int advance = QFontMetrics(font).horizontalAdvance(label);
    // The high label ends 5 pixels short of the right edge; the low one starts at x = 3.
    const int left = highEnd ? slider->width() - 5 - advance : 3;
    // Rows 4 through 2 * 16 - 5 = 27 of the label's columns are checked.
    const QRect box(QPoint(left, 4), QPoint(left + advance - 1, 2 * r - 5));
    const QImage image = slider->grab().toImage();
    int ring = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            ring += c.red() - c.green() > 40 ? 1 : 0;
        }
    }
    QCOMPARE(ring, 0);
}

// parseText gets the text typed so far and one more character. It returns whether the character is
// accepted and leaves the new text in its first argument.
void TestControls::sliderParseText_data()
{
    QTest::addColumn<Range>("range");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("add");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("result");
    QTest::newRow("within the range") << kFrequency << "9"
                                      << "5" << true << "95";
    // "9" alone is refused on the frequency, while "9" after nothing typed is kept by the key test
    // above, which reaches it through other code.
    QTest::newRow("outside either sign") << kFrequency << ""
                                         << "9" << false << "";
    QTest::newRow("gain flips the sign") << kGain << ""
                                         << "5" << true << "-5";
    QTest::newRow("gain keeps a typed minus") << kGain << "-"
                                              << "7" << true << "-7";
    // "-61" would lie below -60, so the "1" is refused and the text stays "-6".
    QTest::newRow("a negative beyond the gain") << kGain << "-6"
                                                << "1" << false << "-6";
    QTest::newRow("not a number") << kVolume << ""
                                  << "." << false << "";
}

void TestControls::sliderParseText()
{
    QFETCH(Range, range);
    QFETCH(QString, text);
    QFETCH(QString, add);
    QFETCH(bool, accepted);
    QFETCH(QString, result);
    // No label is given and the slider is never shown; parseText needs neither.
    Slider slider(range.min, range.max, range.step, QString());
    QCOMPARE(slider.parseText(text, add), accepted);
    QCOMPARE(text, result);
}

void TestControls::listerEmitsChosenId()
{
    // The chooser gets a parent that is shown and has room to open over.
    QWidget field;
    field.resize(200, 30);
    field.show();
    Lister chooser(&field);
    QSignalSpy chosen(&chooser, qOverload<int>(&Lister::selected));
    chooser.show();
    // Entries are id and name pairs, and 3 is the id to make current. Showing the list with a
    // current id emits nothing.
    chooser.showList(
        {{0, QStringLiteral("<kein>")}, {3, QStringLiteral("Drei")}, {7, QStringLiteral("Sieben")}},
        3);
    QCOMPARE(chooser.currentText(), QStringLiteral("Drei"));
    QCOMPARE(chosen.size(), 0);
    // Closing the list takes the chooser with it: nothing is left over the
    // field to catch a wheel.
    chooser.hidePopup();
    QVERIFY(!chooser.isVisible());
    // The current entry again changes nothing.
    chooser.setCurrentIndex(1);
    QCOMPARE(chosen.size(), 0);
    chooser.setCurrentIndex(2);
    QCOMPARE(chosen.size(), 1);
    // The signal carries the entry's id, 7, not its index, 2.
    QCOMPARE(chosen.last().at(0).toInt(), 7);
    QVERIFY(!chooser.isVisible());
    // An absent id selects nothing.
    chooser.show();
    chooser.showList({{0, QStringLiteral("<kein>")}, {3, QStringLiteral("Drei")}}, 9);
    // No entry has id 9, so nothing is current.
    QCOMPARE(chooser.currentIndex(), -1);
    chooser.hidePopup();
    // The chooser is hidden, yet choosing index 0 still emits id 0.
    chooser.setCurrentIndex(0);
    QCOMPARE(chosen.last().at(0).toInt(), 0);
}

void TestControls::onOffFlipsAndEmits()
{
    // text and on are public fields that the test sets and reads directly.
    OnOff onOff;
    onOff.text = QStringLiteral("5");
    onOff.resize(20, 60);
    onOff.show();
    QSignalSpy clicked(&onOff, &OnOff::clicked);
    const QRgb trackOn = 0xFF108010;
    const QRgb trackOff = 0xFF101010;
    // Samples column 10, the middle of the 20-pixel width, at row y of a fresh paint.
    const auto pixel = [&onOff](int y) { return onOff.grab().toImage().pixel(10, y); };
    // Off: the knob sits at the top, the track shows below it.
    QCOMPARE(pixel(52), trackOff);
    QTest::mouseClick(&onOff, Qt::LeftButton);
    QVERIFY(onOff.on);
    QCOMPARE(clicked.size(), 1);
    QCOMPARE(clicked.last().at(0).toBool(), true);
    QCOMPARE(pixel(28), trackOn);
    // A right click also flips the switch, here back to off, and emits false.
    QTest::mouseClick(&onOff, Qt::RightButton);
    QVERIFY(!onOff.on);
    QCOMPARE(clicked.last().at(0).toBool(), false);
}

QTEST_MAIN(TestControls)
#include "tst_controls.moc"
