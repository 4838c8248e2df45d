/*
 * Tests the frequency strip: where it draws carriers on a 76 to 108 MHz scale, which third-order
 * intermodulation products it computes and marks, how it hatches frequencies outside the band,
 * where it places its labels, and which notifications make it repaint. Each test gets a strip 321
 * by 36 pixels with 24 channels. The tests feed it carriers through setChannel and key-value
 * notifications through notify, and read its state directly or from grabbed pixels. The strip
 * draws channels only once setOnAir(true) has been called.
 */
#include "channels/Spectrum.h"
#include "settings/SetValue.h"

#include <QTest>

namespace {

constexpr int kHeight = 36;
// Last pixel row. Pixel checks skip row 0 and this row, where the frame lies.
constexpr int kLast = kHeight - 1; // h1

// Exact colours the pixel checks expect: a carrier's bar by its distance (wide, near, close), the
// mark over a hit carrier, and the hatching.
constexpr QRgb kWide = 0xff60e060;
constexpr QRgb kNear = 0xffb0b020;
constexpr QRgb kClose = 0xffa04040;
constexpr QRgb kHit = 0xffc01010;
constexpr QRgb kHatch = 0xff504040;

// The scale is 321 pixels for 76 to 108 MHz, 10 pixels per MHz.
int xOf(double mhz)
{
    // 100.0 MHz gives 24 / 32 × 320 = 240, and 98.0 MHz gives 220.
    return int(std::lround((mhz - 76.0) / 32.0 * 320));
}

ChannelConfig carrier(int number, double mhz, bool used = true)
{
    ChannelConfig config;
    config.channel = number;
    config.freq = mhz;
    config.used = used;
    return config;
}

void deliver(Spectrum& spectrum, const QString& key, const QVariant& value)
{
    SetValue event(key, value);
    // Calls notify directly with a SetValue, so the change is handled before deliver returns,
    // without the event loop.
    spectrum.notify(&event);
}

// Counts exact hatch pixels in the columns from..to inclusive, inside the frame rows.
int hatchPixels(const QImage& image, int from, int to)
{
    int count = 0;
    for (int x = from; x <= to; ++x) {
        for (int y = 1; y < kLast; ++y)
            count += image.pixel(x, y) == kHatch;
    }
    return count;
}

// Counts the paints a widget gets.
class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // Returning false lets the widget paint as usual.
        return false;
    }
};

} // namespace

class TestSpectrum : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void threeCarriersGiveNineProducts();
    void productsFollowCountAndNotifications_data();
    void productsFollowCountAndNotifications();
    void carriersHitByProductsAreMarked();
    void distanceColours_data();
    void distanceColours();
    void offAirDrawsNoChannel();
    void bandHatching_data();
    void bandHatching();
    void labelsStandApart_data();
    void labelsStandApart();
    void notificationsThatRepaint_data();
    void notificationsThatRepaint();

private:
    void threeCarriers();

    std::unique_ptr<Spectrum> spectrum;
};

void TestSpectrum::init()
{
    spectrum = std::make_unique<Spectrum>();
    // 321 columns put 76 MHz at column 0 and 108 MHz at column 320, matching xOf.
    spectrum->resize(321, kHeight);
    spectrum->setChannelCount(24);
}

void TestSpectrum::cleanup()
{
    // The strip's destructor logs this debug line; declaring it expected keeps the test output
    // quiet.
    QTest::ignoreMessage(QtDebugMsg, "~Spectrum");
    spectrum.reset();
}

void TestSpectrum::threeCarriers()
{
    spectrum->setChannel(carrier(1, 100.0));
    spectrum->setChannel(carrier(2, 100.2));
    spectrum->setChannel(carrier(3, 100.4));
}

void TestSpectrum::threeCarriersGiveNineProducts()
{
    threeCarriers();
    spectrum->setChannel(carrier(4, 90.0, false)); // unused: no products
    // Keys are product frequencies in hundredths of a MHz, and values count the products there. 2
    // × f1 − f2 over six ordered pairs, plus f1 + f2 − f3 over three choices of f3, give nine. For
    // example, 9980 comes from 2 × 100.0 − 100.2 and from 100.0 + 100.2 − 100.4.
    const QMap<int, int> expected{{9960, 1},  {9980, 2},  {10000, 1}, {10020, 1},
                                  {10040, 1}, {10060, 2}, {10080, 1}};
    QCOMPARE(spectrum->intermodulation(), expected);
}

void TestSpectrum::productsFollowCountAndNotifications_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QList<int>>("products");
    // With only channels 1 and 2 counted, the products are 2 × 100.0 − 100.2 = 99.8 and 2 × 100.2
    // − 100.0 = 100.4.
    QTest::newRow("count cuts the third carrier")
        << 2 << QString() << QVariant() << QList<int>{9980, 10040};
    QTest::newRow("a frequency moves")
        << 24 << "channel.3/freq" << QVariant(QStringLiteral("100.6"))
        << QList<int>{9940, 9960, 9980, 10040, 10080, 10100, 10120};
    QTest::newRow("a carrier goes unused")
        << 24 << "channel.3/used" << QVariant(false) << QList<int>{9980, 10040};
    // Channels 2 and 3 are both turned off by one key, leaving a single carrier and no products.
    QTest::newRow("a range of channels")
        << 24 << "channel.2-3/used" << QVariant(false) << QList<int>{};
    QTest::newRow("a gain changes nothing")
        << 24 << "channel.3/gain" << QVariant(-20)
        << QList<int>{9960, 9980, 10000, 10020, 10040, 10060, 10080};
    QTest::newRow("no count, no products") << 0 << QString() << QVariant() << QList<int>{};
}

void TestSpectrum::productsFollowCountAndNotifications()
{
    QFETCH(int, count);
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    QFETCH(QList<int>, products);
    threeCarriers();
    // The seven keys of the full set are checked first, so each row's result is shown to follow
    // its own change.
    QCOMPARE(spectrum->intermodulation().size(), 7);
    spectrum->setChannelCount(count);
    if (!key.isEmpty())
        deliver(*spectrum, key, value);
    QCOMPARE(spectrum->intermodulation().keys(), products);
}

// Each of the three carriers is hit by a product of the other two: a red
// mark over it at the top edge. A double click hides the marks.
void TestSpectrum::carriersHitByProductsAreMarked()
{
    threeCarriers();
    spectrum->setOnAir(true);
    QImage image = spectrum->grab().toImage();
    for (double mhz : {100.0, 100.2, 100.4}) {
        // Every carrier here is also a product of the other two (for example 2 × 100.2 − 100.4 =
        // 100.0), so row 0 carries the hit colour while the bar below keeps its distance colour.
        QCOMPARE(image.pixel(xOf(mhz), 0), kHit);
        QCOMPARE(image.pixel(xOf(mhz), kLast / 2), kWide);
    }
    // The double click switches the marks off; the redraw must then show the bar colour up to row
    // 0.
    QTest::mouseDClick(spectrum.get(), Qt::LeftButton);
    QVERIFY(!spectrum->showsIntermod());
    image = spectrum->grab().toImage();
    for (double mhz : {100.0, 100.2, 100.4})
        QCOMPARE(image.pixel(xOf(mhz), 0), kWide);
}

void TestSpectrum::distanceColours_data()
{
    QTest::addColumn<double>("distance");
    QTest::addColumn<uint>("colour");
    QTest::addColumn<bool>("wide");
    // Below the near threshold the bar is red and three pixels wide; from 0.25 MHz on it is a
    // single column.
    QTest::newRow("0.15 MHz: 3 px red") << 0.15 << uint(kClose) << true;
    QTest::newRow("0.25 MHz: yellow") << 0.25 << uint(kNear) << false;
    QTest::newRow("0.3 MHz: green") << 0.3 << uint(kWide) << false;
}

void TestSpectrum::distanceColours()
{
    QFETCH(double, distance);
    QFETCH(uint, colour);
    QFETCH(bool, wide);
    ChannelConfig config = carrier(5, 98.0);
    config.gain = -30;
    spectrum->setChannel(config);
    deliver(*spectrum, QStringLiteral("chinfo.5/dist"), QString::number(distance, 'f', 3));
    spectrum->setOnAir(true);
    const QImage image = spectrum->grab().toImage();
    const int x = xOf(98.0);
    // round(−30 × 35 / −60) = round(17.5) = 18, so a −30 dB carrier's bar starts at row 18.
    const int top = int(std::lround(-30 * (kLast / -60.0)));
    QCOMPARE(image.pixel(x, top), colour);
    QCOMPARE(image.pixel(x, kLast - 1), colour);
    // -30 dB reaches half way up.
    QVERIFY(image.pixel(x, top - 2) != colour);
    QCOMPARE(image.pixel(x + 1, kLast / 2) == colour, wide);
    QCOMPARE(image.pixel(x - 1, kLast / 2) == colour, wide);
}

void TestSpectrum::offAirDrawsNoChannel()
{
    // The band is set before the reference image, so the image includes the hatching and labels
    // but no channels.
    spectrum->setBand(1, -6);
    const QImage empty = spectrum->grab().toImage();
    threeCarriers();
    deliver(*spectrum, QStringLiteral("chinfo.1/dist"), QStringLiteral("0.100"));
    QCOMPARE(spectrum->grab().toImage(), empty);
    spectrum->setOnAir(true);
    QVERIFY(spectrum->grab().toImage() != empty);
}

void TestSpectrum::bandHatching_data()
{
    QTest::addColumn<int>("band");
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("to");
    QTest::addColumn<QString>("tip");
    QTest::newRow("Europe hatches below 87.5") << 0 << 87.5 << 108.0 << "FM-Band\n87.5 - 108.0 MHz";
    QTest::newRow("Japan hatches above 95") << 1 << 76.0 << 95.0 << "FM-Band\n76.0 - 95.0 MHz";
    QTest::newRow("Brazil hatches nothing") << 2 << 76.0 << 108.0 << "FM-Band\n76.0 - 108.0 MHz";
    // Band 5 is treated as band 0, Europe.
    QTest::newRow("an unknown band is Europe") << 5 << 87.5 << 108.0 << "FM-Band\n87.5 - 108.0 MHz";
}

void TestSpectrum::labelsStandApart_data()
{
    QTest::addColumn<int>("band");
    QTest::addColumn<int>("attenuation");
    QTest::addColumn<QStringList>("texts");
    const QStringList europe{"76", "108", "87.5", "MHz"};
    const QStringList japan{"76", "108", "95", "MHz"};
    const QStringList brazil{"76", "108", "MHz"};
    QTest::newRow("Europe") << 0 << 0 << europe;
    QTest::newRow("Europe -5 dB") << 0 << -5 << europe + QStringList{"-5 dB"};
    QTest::newRow("Japan") << 1 << 0 << japan;
    QTest::newRow("Japan -5 dB") << 1 << -5 << japan + QStringList{"-5 dB"};
    QTest::newRow("Japan -20 dB") << 1 << -20 << japan + QStringList{"-20 dB"};
    QTest::newRow("Brazil -20 dB") << 2 << -20 << brazil + QStringList{"-20 dB"};
}

// Every text of the strip inside the frame with the room its font needs,
// none painted over another. The texts are the same in every language.
void TestSpectrum::labelsStandApart()
{
    QFETCH(int, band);
    QFETCH(int, attenuation);
    QFETCH(QStringList, texts);
    spectrum->setBand(band, attenuation);
    const QList<Spectrum::Label> labels = spectrum->labels();
    QStringList shown;
    for (const Spectrum::Label& label : labels)
        shown.append(label.text);
    std::sort(shown.begin(), shown.end());
    std::sort(texts.begin(), texts.end());
    QCOMPARE(shown, texts);
    // The frame's inner area, 318 by 33 pixels from (1, 1).
    const QRect inside(1, 1, spectrum->width() - 3, kHeight - 3);
    for (qsizetype i = 0; i < labels.size(); ++i) {
        const Spectrum::Label& label = labels.at(i);
        const QFontMetrics metrics(label.font);
        QVERIFY2(inside.contains(label.box), qPrintable(label.text));
        QVERIFY2(label.box.width() >= metrics.horizontalAdvance(label.text) &&
                     label.box.height() >= metrics.height(),
                 qPrintable(label.text));
        for (qsizetype j = i + 1; j < labels.size(); ++j)
            QVERIFY2(!label.box.intersects(labels.at(j).box),
                     qPrintable(label.text + QStringLiteral(" over ") + labels.at(j).text));
    }
    // The attenuation stays in the corner that a click opens the band
    // dialog from.
    const QRect corner(QPoint(int(0.85 * spectrum->width()), kHeight / 2),
                       QPoint(spectrum->width() - 1, kLast));
    // The corner spans from column 272 and row 18 to the bottom right.
    for (const Spectrum::Label& label : labels) {
        if (label.text.endsWith(QLatin1String("dB")))
            QVERIFY(corner.contains(label.box.center()));
    }
}

void TestSpectrum::bandHatching()
{
    QFETCH(int, band);
    QFETCH(double, from);
    QFETCH(double, to);
    QFETCH(QString, tip);
    spectrum->setBand(band, 0);
    QCOMPARE(spectrum->bandMinimum(), from);
    QCOMPARE(spectrum->bandMaximum(), to);
    QCOMPARE(spectrum->toolTip(), tip);
    const QImage image = spectrum->grab().toImage();
    // Hatching must appear below the band start only when the band starts above 76 MHz, never
    // inside the band, and above the band end only when it ends below 108 MHz.
    QCOMPARE(hatchPixels(image, 1, xOf(from) - 1) > 0, from > 76.0);
    QCOMPARE(hatchPixels(image, xOf(from) + 1, xOf(to) - 1), 0);
    QCOMPARE(hatchPixels(image, xOf(to) + 1, 319) > 0, to < 108.0);
}

void TestSpectrum::notificationsThatRepaint_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("repaints");
    QTest::newRow("distance") << "chinfo.2/dist" << true;
    QTest::newRow("frequency") << "channel.2/freq" << true;
    QTest::newRow("gain") << "channel.2/gain" << true;
    QTest::newRow("play rate") << "chinfo.2/playrate" << false;
    QTest::newRow("song position") << "chinfo.2/playpos" << false;
    QTest::newRow("another channel key") << "channel.2/devi" << false;
    QTest::newRow("no instance") << "chinfo" << false;
    QTest::newRow("no key part") << "channel.5" << false;
}

void TestSpectrum::notificationsThatRepaint()
{
    QFETCH(QString, key);
    QFETCH(bool, repaints);
    PaintCounter counter;
    spectrum->installEventFilter(&counter);
    spectrum->show();
    QVERIFY(QTest::qWaitForWindowExposed(spectrum.get()));
    // The first paint after showing must be waited for; otherwise it would be counted against the
    // notification.
    QTRY_VERIFY_WITH_TIMEOUT(counter.paints > 0, 20000);
    // One more pass drains anything left over from showing before the counter is reset.
    QCoreApplication::processEvents();
    counter.paints = 0;
    deliver(*spectrum, key, QStringLiteral("0"));
    if (repaints) {
        QTRY_VERIFY_WITH_TIMEOUT(counter.paints > 0, 20000);
    } else {
        // A repaint that was asked for arrives with the next turn of the
        // event loop; nothing else is pending here.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(counter.paints, 0);
    }
}

QTEST_MAIN(TestSpectrum)
#include "tst_spectrum.moc"
