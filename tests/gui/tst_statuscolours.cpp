// Status colours follow the palette's lightness; the colour helpers.
#include "gui/StatusColours.h"

#include <QApplication>
#include <QPalette>
#include <QTest>

class TestStatusColours : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void colourComponents_data();
    void colourComponents();
    void adjustLightness_data();
    void adjustLightness();
    void followPalette_data();
    void followPalette();
    void blendedPalette();
};

void TestStatusColours::cleanup()
{
    // Puts the default palette back and recomputes the status colours, so the next test starts
    // from the colours the default palette gives.
    QApplication::setPalette(QPalette());
    initStatusColours();
}

void TestStatusColours::colourComponents_data()
{
    QTest::addColumn<QColor>("a");
    QTest::addColumn<QColor>("b");
    QTest::addColumn<QColor>("mean");
    // Each component, alpha included, is the mean rounded down: (0 + 255) / 2 gives 127, and alpha
    // (255 + 255) / 2 stays 255.
    QTest::newRow("black and white")
        << QColor(0, 0, 0) << QColor(255, 255, 255) << QColor(127, 127, 127, 255);
    // (1 + 2) / 2 gives 1, and the alphas 0 and 255 give 127.
    QTest::newRow("halves round toward zero")
        << QColor(1, 2, 3, 0) << QColor(2, 3, 4, 255) << QColor(1, 2, 3, 127);
}

void TestStatusColours::colourComponents()
{
    QFETCH(QColor, a);
    QFETCH(QColor, b);
    QFETCH(QColor, mean);
    const QColor result = ::colourComponents(a, b);
    QCOMPARE(result, mean);
    QCOMPARE(result.spec(), QColor::Rgb);
}

void TestStatusColours::adjustLightness_data()
{
    QTest::addColumn<int>("hue");
    QTest::addColumn<int>("saturation");
    QTest::addColumn<int>("expectedHue");
    QTest::addColumn<int>("expectedSaturation");
    // The hue is clamped to 0..359 and the saturation to 0..255, while the lightness 90 and alpha
    // 200 of the base colour are kept.
    QTest::newRow("inside") << 120 << 180 << 120 << 180;
    QTest::newRow("hue above 359") << 400 << 180 << 359 << 180;
    QTest::newRow("negative hue") << -5 << 180 << 0 << 180;
    QTest::newRow("saturation above 255") << 60 << 300 << 60 << 255;
}

void TestStatusColours::adjustLightness()
{
    QFETCH(int, hue);
    QFETCH(int, saturation);
    QFETCH(int, expectedHue);
    QFETCH(int, expectedSaturation);
    const QColor base = QColor::fromHsl(10, 20, 90, 200);
    const QColor result = ::adjustLightness(base, hue, saturation);
    QCOMPARE(result.hslHue(), expectedHue);
    QCOMPARE(result.hslSaturation(), expectedSaturation);
    QCOMPARE(result.lightness(), 90);
    QCOMPARE(result.alpha(), 200);
}

void TestStatusColours::followPalette_data()
{
    QTest::addColumn<QColor>("window");
    QTest::addColumn<bool>("dark");
    QTest::newRow("dark scheme") << QColor(40, 40, 45) << true;
    QTest::newRow("light scheme") << QColor(235, 235, 230) << false;
}

void TestStatusColours::followPalette()
{
    QFETCH(QColor, window);
    QFETCH(bool, dark);
    QPalette palette;
    palette.setColor(QPalette::Window, window);
    QApplication::setPalette(palette);
    // Recomputes the status colours from the application palette: each takes the window's
    // lightness, saturation 180 and its own fixed hue.
    paletteColour();
    for (const QColor& status : {statusRed, statusGreen, statusBlue, statusYellow}) {
        QCOMPARE(status.lightness(), window.lightness());
        QCOMPARE(status.hslSaturation(), 180);
    }
    QCOMPARE(statusRed.hslHue(), 0);
    QCOMPARE(statusGreen.hslHue(), 120);
    QCOMPARE(statusBlue.hslHue(), 240);
    QCOMPARE(statusYellow.hslHue(), 60);
    // The window (40, 40, 45) has lightness (45 + 40) / 2 = 42 and counts as dark; (235, 235, 230)
    // has 232 and counts as light.
    QCOMPARE(statusGreen.lightness() < 128, dark);
    QCOMPARE(colourSchemeName(), dark ? QStringLiteral("Dark") : QStringLiteral("Light"));
}

void TestStatusColours::blendedPalette()
{
    // Each colour group its own colour, so a blend that reads one group for
    // all of them shows.
    QPalette palette;
    palette.setColor(QPalette::Active, QPalette::WindowText, QColor(0, 0, 0));
    palette.setColor(QPalette::Inactive, QPalette::WindowText, QColor(100, 50, 20, 100));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(255, 255, 255));
    palette.setColor(QPalette::Active, QPalette::Base, QColor(10, 20, 30));

    // Each colour group's WindowText is averaged with red, component by component: inactive (100,
    // 50, 20, 100) gives (177, 25, 10, 177). Base stays as set, and the last check shows that the
    // palette passed in is unchanged.
    const QPalette blended = ::blendedPalette(palette, QPalette::WindowText, QColor(255, 0, 0));
    QCOMPARE(blended.color(QPalette::Active, QPalette::WindowText), QColor(127, 0, 0));
    QCOMPARE(blended.color(QPalette::Inactive, QPalette::WindowText), QColor(177, 25, 10, 177));
    QCOMPARE(blended.color(QPalette::Disabled, QPalette::WindowText), QColor(255, 127, 127));
    QCOMPARE(blended.color(QPalette::Active, QPalette::Base), QColor(10, 20, 30));
    QCOMPARE(palette.color(QPalette::Active, QPalette::WindowText), QColor(0, 0, 0));
}

QTEST_MAIN(TestStatusColours)
#include "tst_statuscolours.moc"
