/*
 * Drives the channel status light through its setters and checks what it paints, which tips it
 * shows and what its clicks write to a settings store. Each test gets a fresh light in init: it is
 * shown at 60 by 100 pixels and reads its clock from the fixture's now field, so a test can step
 * blinking by adding seconds. Pixel checks grab the widget and sample points at area centres, or
 * at rows worked out from the layout numbers, and sort colours with coarse channel thresholds.
 * Repaint checks count Paint events with an event filter and compare what the screen shows with a
 * fresh paint of the whole light. Store checks write keys named channel.3.<field> and wait for the
 * light to take them up.
 */
#include "channels/FMInfo.h"
#include "settings/FMSettings.h"

#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolTip>

// Everything the strip hands the light, for one table row.
struct LightInput
{
    ChannelConfig config;
    ChannelStatus status;
    // setInput copies the two capacities into a BoardInfo. Left at 0, the bar tips show only the
    // bar's name, as the rows for a board that has not reported yet expect.
    quint32 pcmCapacity = 0;
    quint32 rdsCapacity = 0;
    // The rows use 2 where a file plays. With 0, a play rate set here does not reach the rate tip,
    // as the sine row shows.
    int audioType = 0;
    unsigned playRate = 0;
};
// Lets QTest::addColumn<LightInput> and QVariant::fromValue carry a whole row.
Q_DECLARE_METATYPE(LightInput)

namespace {

// Every store key the tests write or read is built with this channel number.
constexpr int kChannel = 3;
// d = 16, x0 = 4: r10-r12 span rows 73 to 98, the bars 26 rows high.
constexpr int kWidth = 60;
constexpr int kHeight = 100;
// An even count of seconds, so the parity of now + secondsLater is the parity of secondsLater in
// the blink test.
constexpr qint64 kEvenSecond = 1'700'000'000;

// Every non-empty tip the light gives starts with this paragraph, as each tip comparison shows.
// white-space:pre keeps the newlines inside the tip text.
const QString kPrefix = QStringLiteral("<p style='white-space:pre'>");

QPoint centre(const FMInfo& info, int area)
{
    return info.area(area).center();
}

// Half way out from a lamp's centre: the colour of its gradient's middle
// stop, which tells the four lamps apart.
QColor lampColour(const QImage& image, const FMInfo& info, int area)
{
    return image.pixelColor(centre(info, area) + QPoint(2, 2));
}

// Each classifier asks for a margin between channels rather than an exact colour, so a pixel from
// a gradient still counts. Green, for example, needs its green channel more than 60 above both red
// and blue.
bool isGreen(const QColor& c)
{
    return c.green() > c.red() + 60 && c.green() > c.blue() + 60;
}

bool isYellow(const QColor& c)
{
    return c.red() > 120 && c.green() > 120 && c.blue() < c.red() - 60;
}

bool isDark(const QColor& c)
{
    return std::max({c.red(), c.green(), c.blue()}) < 0x50;
}

bool isRed(const QColor& c)
{
    return c.red() > c.green() + 100 && c.red() > c.blue() + 100;
}

bool painted(const QColor& c)
{
    // Overlaps isDark on purpose: a pixel whose brightest channel lies between 0x41 and 0x4f
    // passes both tests.
    return std::max({c.red(), c.green(), c.blue()}) > 0x40;
}

// Filled rows of one bar column, counted from the bottom of the bar.
int barRows(const QImage& image, int column)
{
    int rows = 0;
    // Starts at row 98, the lowest row of the bars, and climbs until the first pixel that is not
    // painted. Gaps higher up are therefore not counted.
    for (int y = kHeight - 2; y >= 0 && painted(image.pixelColor(column, y)); --y)
        ++rows;
    return rows;
}

class PaintCounter : public QObject
{
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        // Returning false passes the event on, so the widget still paints while the counter
        // watches.
        return false;
    }
    int count = 0;
};

// What the offscreen screen shows of the light, and what painting all of it
// gives.
QImage onScreen(FMInfo& info)
{
    // Reads back what the window system holds for the window, which is only what earlier paints
    // left there. whole() renders everything afresh, and both convert to RGB32 so that operator==
    // compares pixels alone.
    return info.screen()->grabWindow(info.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

QImage whole(FMInfo& info)
{
    return info.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

ChannelConfig channel(int devi)
{
    // The other fields keep ChannelConfig's defaults, which the tip rows show as 50 µs, 44.1 kHz
    // and stereo.
    ChannelConfig config;
    config.channel = kChannel;
    config.devi = devi;
    return config;
}

} // namespace

class TestFMInfo : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void rememberedDeviation_data();
    void rememberedDeviation();
    void storeChangeReachesLight();
    void clickWritesKey_data();
    void clickWritesKey();
    void clickWithoutStoreOrChannel();
    void shownTip_data();
    void shownTip();
    void toolTips_data();
    void toolTips();
    void statusChangingOnlyRatesIsIgnored();
    void fileRateBlinks_data();
    void fileRateBlinks();
    void bars_data();
    void bars();
    void powerBeyondTenDbIsClamped();
    void alarmLamps_data();
    void alarmLamps();
    void reportRepaintsAsAWholePaintWould();
    void stateRepaintsOnlyWhatTheLightShows_data();
    void stateRepaintsOnlyWhatTheLightShows();

private:
    void setInput(const LightInput& input);
    QSharedPointer<FMSettings> openStore();

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<FMInfo> info;
    // Returned by the clock lambda that init hands the light. Tests move it forward to age a
    // change.
    qint64 now = kEvenSecond;
};

void TestFMInfo::init()
{
    dir = std::make_unique<QTemporaryDir>();
    now = kEvenSecond;
    info = std::make_unique<FMInfo>();
    // The lambda captures this, so the light must not outlive the fixture. cleanup destroys it
    // first.
    FMInfo::TestSeam::setClock(*info, [this] { return now; });
    info->resize(kWidth, kHeight);
    info->show();
    // Exposure is needed before onScreen can grab anything and before Paint events arrive.
    QVERIFY(QTest::qWaitForWindowExposed(info.get()));
}

void TestFMInfo::cleanup()
{
    // The light may hold the last reference to a store whose file lies in dir, so the light goes
    // before the directory.
    info.reset();
    dir.reset();
}

QSharedPointer<FMSettings> TestFMInfo::openStore()
{
    // The store file lives in the per-test temporary directory, so no test sees another test's
    // values.
    auto store = QSharedPointer<FMSettings>::create(dir->filePath(QStringLiteral("p.fm")));
    info->setStore(store);
    return store;
}

void TestFMInfo::setInput(const LightInput& input)
{
    // Feeds one row through the same setters the strip uses: state, board, status, audio type and
    // play rate.
    info->setState(input.config);
    BoardInfo board;
    board.pcmCapacity = input.pcmCapacity;
    board.rdsCapacity = input.rdsCapacity;
    info->setBoardInfo(board);
    info->setStatus(input.status);
    info->setAudioType(input.audioType);
    info->setPlayRate(input.playRate);
}

void TestFMInfo::rememberedDeviation_data()
{
    QTest::addColumn<QList<int>>("records");
    QTest::addColumn<int>("written");
    // Traced case: 75 and 50 are skipped, 60 is kept, and the later 50 does not replace it, so 60
    // is written.
    QTest::newRow("the last deviation other than 50 and 75") << QList<int>{75, 60, 50, 75} << 60;
    QTest::newRow("a first 50 is remembered") << QList<int>{50} << 50;
    QTest::newRow("50 stays until another arrives") << QList<int>{50, 75, 50} << 50;
    QTest::newRow("the newest other deviation wins") << QList<int>{60, 75, 100, 50} << 100;
}

void TestFMInfo::rememberedDeviation()
{
    QFETCH(QList<int>, records);
    QFETCH(int, written);
    auto store = openStore();
    for (int devi : records)
        info->setState(channel(devi));
    // A click on the other-deviation lamp writes the remembered value into the store for channel
    // 3.
    QTest::mouseClick(info.get(), Qt::LeftButton, {}, centre(*info, FMInfo::DeviOther));
    QCOMPARE(store->channel(kChannel).devi, written);
}

void TestFMInfo::storeChangeReachesLight()
{
    info->setState(channel(75));
    auto store = openStore();
    // Lets the light pick up the store before the reference image is taken.
    QCoreApplication::processEvents();
    const QImage at75 = info->grab().toImage();
    // The gain is not drawn on the light: the lamps stay as they are.
    store->setValue(QStringLiteral("channel.%1.gain").arg(kChannel), -7);
    // The store's change reaches the light asynchronously, hence the retry with a 20 second
    // ceiling.
    QTRY_COMPARE_WITH_TIMEOUT(info->state().gain, -7, 20000);
    QCOMPARE(info->grab().toImage(), at75);
    // Installed only after the gain change, so it counts only paints caused by the deviation.
    PaintCounter paints;
    info->installEventFilter(&paints);
    store->setValue(QStringLiteral("channel.%1.devi").arg(kChannel), 60);
    QTRY_COMPARE_WITH_TIMEOUT(info->state().devi, 60, 20000);
    QCOMPARE(info->otherDeviation(), 60);
    // The light is drawn again, now with the other deviation's lamp.
    QTRY_VERIFY_WITH_TIMEOUT(paints.count > 0, 20000);
    info->removeEventFilter(&paints);
    QVERIFY(info->grab().toImage() != at75);
    // Another channel's change is none of this light's business.
    store->setValue(QStringLiteral("channel.%1.devi").arg(kChannel + 1), 100);
    // One pass is given for the channel 4 change to arrive. The remembered value must still be
    // channel 3's 60.
    QCoreApplication::processEvents();
    QCOMPARE(info->otherDeviation(), 60);

    // A client sets 100 kHz and at once 75 kHz again, as the window's pages
    // take a frame's changes newest only: the light still heard the 100.
    store->setRunTimeInterval(1000, [] { return qint64(0); });
    store->setValue(QStringLiteral("channel.%1.devi").arg(kChannel), 100);
    store->setValue(QStringLiteral("channel.%1.devi").arg(kChannel), 75);
    QTRY_COMPARE_WITH_TIMEOUT(info->state().devi, 75, 20000);
    // The state ends at 75, yet the remembered deviation is the 100 written in between. The light
    // therefore handled that write and not just the last one.
    QCOMPARE(info->otherDeviation(), 100);
}

void TestFMInfo::clickWritesKey_data()
{
    QTest::addColumn<int>("area");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    // Each row starts the key at a value other than the lamp's, so only a working click reaches
    // after. The bar row expects the value to stay as it was.
    QTest::newRow("r0 no pre-emphasis") << int(FMInfo::EmphNone) << "emph" << 1 << 0;
    QTest::newRow("r1 50 us") << int(FMInfo::Emph50) << "emph" << 2 << 1;
    QTest::newRow("r2 75 us") << int(FMInfo::Emph75) << "emph" << 1 << 2;
    QTest::newRow("r3 50 kHz") << int(FMInfo::Devi50) << "devi" << 75 << 50;
    QTest::newRow("r4 75 kHz") << int(FMInfo::Devi75) << "devi" << 50 << 75;
    QTest::newRow("r6 32 kHz") << int(FMInfo::Rate32) << "rate" << 44100 << 32000;
    QTest::newRow("r7 44.1 kHz") << int(FMInfo::Rate44) << "rate" << 48000 << 44100;
    QTest::newRow("r8 48 kHz") << int(FMInfo::Rate48) << "rate" << 44100 << 48000;
    QTest::newRow("r9 stereo to mono") << int(FMInfo::StereoMono) << "mono" << 0 << 1;
    QTest::newRow("a bar writes nothing") << int(FMInfo::PcmBar) << "rate" << 22050 << 22050;
}

void TestFMInfo::clickWritesKey()
{
    QFETCH(int, area);
    QFETCH(QString, key);
    QFETCH(int, before);
    QFETCH(int, after);
    auto store = openStore();
    const QString path = QStringLiteral("channel.%1.%2").arg(kChannel).arg(key);
    store->setValue(path, before);
    // Gives the light the store's record of the channel, so its state matches what was just
    // written.
    info->setState(store->channel(kChannel));
    QTest::mouseClick(info.get(), Qt::LeftButton, {}, centre(*info, area));
    QCOMPARE(store->value(path).toInt(), after);
}

void TestFMInfo::clickWithoutStoreOrChannel()
{
    // No store: nothing to write and no tip, but no fault either.
    QTest::mouseClick(info.get(), Qt::LeftButton, {}, centre(*info, FMInfo::StereoMono));
    // Without a store the click must not change the light's own state either.
    QVERIFY(!info->state().mono);

    auto store = openStore();
    // A default config carries no usable channel, so the click writes nothing and the store stays
    // clean.
    info->setState(ChannelConfig{});
    QTest::mouseClick(info.get(), Qt::LeftButton, {}, centre(*info, FMInfo::StereoMono));
    QVERIFY(!info->state().mono);
    QVERIFY(!store->isDirty());

    // Only the left button sets a value.
    info->setState(channel(75));
    // The light has a channel again here; only the button differs.
    QTest::mouseClick(info.get(), Qt::RightButton, {}, centre(*info, FMInfo::StereoMono));
    QVERIFY(!info->state().mono);
}

void TestFMInfo::shownTip_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("area");
    QTest::addColumn<QString>("tip");
    // The click flips mono at once: the tip tells the new value before the
    // store's notification arrives.
    QTest::newRow("click on stereo") << "click" << int(FMInfo::StereoMono) << "Mono";
    // Unlike mono, the deviation this tip names is the value held before the click, not the lamp's
    // 50.
    QTest::newRow("click on a lamp") << "click" << int(FMInfo::Devi50) << "Frequenzhub ist 75 kHz";
    // A tip names the current setting, whichever lamp of the row the pointer is on.
    QTest::newRow("pointer resting") << "help" << int(FMInfo::Emph75) << "Preemphasis ist 50µs";
    QTest::newRow("dragging") << "drag" << int(FMInfo::Rate48) << "Samplerate ist 44.1 kHz";
}

void TestFMInfo::shownTip()
{
    QFETCH(QString, how);
    QFETCH(int, area);
    QFETCH(QString, tip);
    auto store = openStore();
    info->setState(store->channel(kChannel));
    // Clears a tip left over from an earlier row, so the comparison sees only this row's tip.
    QToolTip::hideText();
    const QPoint at = centre(*info, area);
    if (how == QLatin1String("click")) {
        QTest::mouseClick(info.get(), Qt::LeftButton, {}, at);
    } else if (how == QLatin1String("help")) {
        // A ToolTip help event is what Qt sends when the pointer rests on a widget.
        QHelpEvent help(QEvent::ToolTip, at, info->mapToGlobal(at));
        QApplication::sendEvent(info.get(), &help);
    } else {
        // No button changes but the left button is held: a move while dragging.
        QMouseEvent move(QEvent::MouseMove, at, info->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(info.get(), &move);
    }
    QCOMPARE(QToolTip::text(), kPrefix + tip);
}

void TestFMInfo::toolTips_data()
{
    QTest::addColumn<LightInput>("input");
    QTest::addColumn<int>("area");
    QTest::addColumn<QString>("tip");

    LightInput plain;
    plain.config = channel(75);
    // Copies the plain row, lets the given lambda alter the copy and wraps it in a QVariant, which
    // row unpacks for the LightInput column.
    const auto with = [&](auto change) {
        LightInput input = plain;
        change(input);
        return QVariant::fromValue(input);
    };
    const auto row = [](const char* name, const QVariant& input, int area, const QString& tip) {
        QTest::newRow(name) << input.value<LightInput>() << area << tip;
    };

    row("no pre-emphasis", with([](LightInput& i) { i.config.emph = 0; }), FMInfo::Emph75,
        "keine Preemphasis");
    row("50 us", with([](LightInput&) {}), FMInfo::EmphNone, "Preemphasis ist 50µs");
    row("75 us", with([](LightInput& i) { i.config.emph = 2; }), FMInfo::Emph50,
        "Preemphasis ist 75µs");
    row("deviation", with([](LightInput& i) { i.config.devi = 60; }), FMInfo::Devi50,
        "Frequenzhub ist 60 kHz");
    // A file playing another rate adds that rate after "statt" to the set rate.
    row("a file playing another rate",
        with([](LightInput& i) { i.audioType = 2, i.playRate = 48000; }), FMInfo::Rate32,
        "Samplerate ist 44.1 kHz statt 48 kHz");
    row("a file playing the set rate",
        with([](LightInput& i) { i.audioType = 2, i.playRate = 44100; }), FMInfo::Rate44,
        "Samplerate ist 44.1 kHz");
    row("a sine has no song rate", with([](LightInput& i) { i.playRate = 48000; }), FMInfo::Rate48,
        "Samplerate ist 44.1 kHz");
    row("an odd rate", with([](LightInput& i) { i.config.rate = 22050; }), FMInfo::Rate44,
        "Samplerate ist 22.05 kHz");
    row("stereo", with([](LightInput&) {}), FMInfo::StereoMono, "Stereo");
    row("mono", with([](LightInput& i) { i.config.mono = true; }), FMInfo::StereoMono, "Mono");
    row("PCM before the board reports", with([](LightInput& i) { i.status.pcmFill = 10; }),
        FMInfo::PcmBar, "PCM FIFO");
    // 400 of a capacity of 1000 gives 40 %. The rate 44099.7 is shown as ~44099, cut off rather
    // than rounded.
    row("PCM at 40 %", with([](LightInput& i) {
            i.pcmCapacity = 1000, i.status.pcmFill = 400, i.status.pcmRate = 44099.7;
        }),
        FMInfo::PcmBar, "PCM FIFO @ 40%\n~44099 Hz");
    row("PCM rate off", with([](LightInput& i) {
            i.pcmCapacity = 1000, i.status.pcmFill = 400, i.status.pcmRate = 40000;
            i.status.flags = ChannelStatus::kPcmRateOff, i.playRate = 48000;
        }),
        FMInfo::PcmBar, "PCM FIFO @ 40%\n~40000 Hz, should be ~48000");
    // An empty FIFO still gets the rate line, which stays empty.
    row("PCM empty", with([](LightInput& i) { i.pcmCapacity = 1000; }), FMInfo::PcmBar,
        "PCM FIFO @ 0%\n");
    row("PCM underflow", with([](LightInput& i) { i.pcmCapacity = 1000, i.status.flags = 1; }),
        FMInfo::PcmBar, "PCM FIFO underflow");
    row("PCM overflow", with([](LightInput& i) { i.pcmCapacity = 1000, i.status.flags = 2; }),
        FMInfo::PcmBar, "PCM FIFO overflow");
    row("RDS before the board reports", with([](LightInput&) {}), FMInfo::RdsBar, "RDS FIFO");
    // 100 of 200 gives 50 %. The rate 74.2 times 16 gives 1187.2, shown as ~1187 bit/s; in the
    // next row 50 times 16 gives 800.
    row("RDS at half", with([](LightInput& i) {
            i.rdsCapacity = 200, i.status.rdsFill = 100, i.status.rdsRate = 74.2;
        }),
        FMInfo::RdsBar, "RDS FIFO @ 50%\n~1187 bit/s");
    row("RDS rate off", with([](LightInput& i) {
            i.rdsCapacity = 200, i.status.rdsFill = 100, i.status.rdsRate = 50;
            i.status.flags = ChannelStatus::kRdsRateOff;
        }),
        FMInfo::RdsBar, "RDS FIFO @ 50%\n~800 bit/s, should be ~1187");
    row("RDS underflow", with([](LightInput& i) { i.rdsCapacity = 200, i.status.flags = 4; }),
        FMInfo::RdsBar, "RDS FIFO underflow");
    row("RDS overflow", with([](LightInput& i) { i.rdsCapacity = 200, i.status.flags = 8; }),
        FMInfo::RdsBar, "RDS FIFO overflow");
    // The tip gives the power as reported, +12.0 dB, although the bar stops at 10 dB.
    row("power above 10 dB", with([](LightInput& i) { i.status.power = 12; }), FMInfo::PowerBar,
        "Multiplex Power: +12.0 dB");
    row("power below 0 dB", with([](LightInput& i) { i.status.power = -3.5; }), FMInfo::PowerBar,
        "Multiplex Power: -3.5 dB");
    row("clipping", with([](LightInput& i) { i.status.flags = 0x20; }), FMInfo::PowerBar,
        "Clipping!\nMultiplex Power: +0.0 dB");
    // Area -1 makes the test ask at (1, 1), a point in no area, where the light gives a null
    // string without the prefix.
    row("outside every area", with([](LightInput&) {}), -1, QString());
}

void TestFMInfo::toolTips()
{
    QFETCH(LightInput, input);
    QFETCH(int, area);
    QFETCH(QString, tip);
    setInput(input);
    // area is -1 only for the row outside every area.
    const QPoint at = area < 0 ? QPoint(1, 1) : centre(*info, area);
    QCOMPARE(info->toolTipText(at), tip.isEmpty() ? QString() : kPrefix + tip);
}

void TestFMInfo::statusChangingOnlyRatesIsIgnored()
{
    BoardInfo board;
    board.pcmCapacity = 1000;
    info->setBoardInfo(board);
    ChannelStatus status;
    status.pcmFill = 400;
    status.pcmRate = 44000;
    info->setStatus(status);
    // Differs from the last status only in its rates, so the light keeps 44000 in the tip.
    status.pcmRate = 30000;
    status.rdsRate = 10;
    info->setStatus(status);
    const QPoint bar = centre(*info, FMInfo::PcmBar);
    QCOMPARE(info->toolTipText(bar), kPrefix + "PCM FIFO @ 40%\n~44000 Hz");
    // A change of fill lets the status through, and with it the rate of 30000 it carries.
    status.pcmFill = 500;
    info->setStatus(status);
    QCOMPARE(info->toolTipText(bar), kPrefix + "PCM FIFO @ 50%\n~30000 Hz");
}

void TestFMInfo::fileRateBlinks_data()
{
    QTest::addColumn<int>("secondsLater");
    QTest::addColumn<bool>("yellow");
    // Yellow for the first two seconds after the change; from then on only on even seconds, as 121
    // and 122 show.
    QTest::newRow("right after the change") << 0 << true;
    QTest::newRow("an odd second within two") << 1 << true;
    QTest::newRow("an even second") << 2 << true;
    QTest::newRow("an odd second from two on") << 3 << false;
    QTest::newRow("later, odd") << 121 << false;
    QTest::newRow("later, even") << 122 << true;
}

// rate 44100 set, a file of 48 kHz playing: 44.1 is lit, 48 is yellow and
// blinks once the change is two seconds old.
void TestFMInfo::fileRateBlinks()
{
    QFETCH(int, secondsLater);
    QFETCH(bool, yellow);
    info->setAudioType(2);
    info->setRate(44100);
    info->setPlayRate(48000);
    // The changes above are dated kEvenSecond; moving the clock afterwards ages them by
    // secondsLater.
    now += secondsLater;
    const QImage image = info->grab().toImage();
    QVERIFY(isGreen(lampColour(image, *info, FMInfo::Rate44)));
    QVERIFY(isDark(lampColour(image, *info, FMInfo::Rate32)));
    const QColor fileLamp = lampColour(image, *info, FMInfo::Rate48);
    QVERIFY2(yellow ? isYellow(fileLamp) : isDark(fileLamp), qPrintable(fileLamp.name()));
    // The rows above: 50 us and 75 kHz lit.
    QVERIFY(isGreen(lampColour(image, *info, FMInfo::Emph50)));
    QVERIFY(isDark(lampColour(image, *info, FMInfo::EmphNone)));
    QVERIFY(isGreen(lampColour(image, *info, FMInfo::Devi75)));
    QVERIFY(isDark(lampColour(image, *info, FMInfo::DeviOther)));
}

void TestFMInfo::bars_data()
{
    QTest::addColumn<int>("percent");
    QTest::addColumn<int>("rows");
    // (bar height 26 - 3) x min(1, fill x 1.25)
    QTest::newRow("empty") << 0 << 0;
    // 40 % gives 23 × 0.5 = 11.5, drawn as 11 rows. From 80 % on the factor reaches 1 and all 23
    // rows are filled.
    QTest::newRow("40 % shows half") << 40 << 11;
    QTest::newRow("80 % shows all") << 80 << 23;
    QTest::newRow("full shows all") << 100 << 23;
}

void TestFMInfo::bars()
{
    QFETCH(int, percent);
    QFETCH(int, rows);
    BoardInfo board;
    board.pcmCapacity = 1000;
    board.rdsCapacity = 200;
    info->setBoardInfo(board);
    ChannelStatus status;
    // 10 × percent of 1000 and 2 × percent of 200 are the same share, so both bars must show the
    // same rows.
    status.pcmFill = quint16(10 * percent);
    status.rdsFill = quint16(2 * percent);
    info->setStatus(status);
    const QImage image = info->grab().toImage();
    const QRect pcm = info->area(FMInfo::PcmBar);
    const QRect rds = info->area(FMInfo::RdsBar);
    QCOMPARE(barRows(image, pcm.center().x()), rows);
    QCOMPARE(barRows(image, rds.center().x()), rows);
}

// +-10 dB reach half the bar; more is drawn as 10 dB.
void TestFMInfo::powerBeyondTenDbIsClamped()
{
    ChannelStatus status;
    status.power = 10;
    info->setStatus(status);
    const QImage ten = info->grab().toImage();
    status.power = 12;
    info->setStatus(status);
    const QImage twelve = info->grab().toImage();
    QCOMPARE(twelve, ten);
    const int column = info->area(FMInfo::PowerBar).center().x();
    // mid = 100 − (100 − 64 − 10) / 2 = 87. At +10 dB row 74 must be painted and row 73 left
    // empty.
    const int mid = kHeight - (kHeight - 4 * 16 - 10) / 2;
    QVERIFY(painted(ten.pixelColor(column, mid - 13)));
    QVERIFY(!painted(ten.pixelColor(column, mid - 14)));
    status.power = -12;
    info->setStatus(status);
    const QImage below = info->grab().toImage();
    // At −12 dB, drawn as −10 dB, row 99 below the middle is painted and row 86 above it is not.
    QVERIFY(painted(below.pixelColor(column, mid + 12)));
    QVERIFY(!painted(below.pixelColor(column, mid - 1)));
}

void TestFMInfo::alarmLamps_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<bool>("pcm");
    QTest::addColumn<bool>("rds");
    QTest::addColumn<bool>("clipping");
    QTest::newRow("none") << 0 << false << false << false;
    QTest::newRow("PCM underflow") << 0x1 << true << false << false;
    QTest::newRow("PCM overflow") << 0x2 << true << false << false;
    QTest::newRow("RDS underflow") << 0x4 << false << true << false;
    QTest::newRow("RDS overflow") << 0x8 << false << true << false;
    QTest::newRow("clipping") << 0x40 << false << false << true;
    QTest::newRow("rates off light nothing") << 0x300 << false << false << false;
}

void TestFMInfo::alarmLamps()
{
    QFETCH(int, flags);
    QFETCH(bool, pcm);
    QFETCH(bool, rds);
    QFETCH(bool, clipping);
    ChannelStatus status;
    status.flags = quint16(flags);
    // NaN power is what this test hands the light; only the alarm lamps are checked.
    status.power = std::numeric_limits<double>::quiet_NaN();
    info->setStatus(status);
    const QImage image = info->grab().toImage();
    const int d = 16;
    const int x0 = 4;
    // 100 − 1 − 8 + 2 = 93, two rows below the middle of the bottom lamp row.
    const int row = kHeight - 1 - d / 2 + 2;
    // Lamp i is sampled at x0 + i × d + (i + 1) + d / 2 + 2, giving columns 15, 32 and 49 for PCM,
    // RDS and clipping.
    QCOMPARE(isRed(image.pixelColor(x0 + 1 + d / 2 + 2, row)), pcm);
    QCOMPARE(isRed(image.pixelColor(x0 + d + 2 + d / 2 + 2, row)), rds);
    QCOMPARE(isRed(image.pixelColor(x0 + 2 * d + 3 + d / 2 + 2, row)), clipping);
}

// A report repaints the bars' part of the light only: what the screen
// then shows is what painting the whole light shows, lamps included.
void TestFMInfo::reportRepaintsAsAWholePaintWould()
{
    LightInput input;
    input.config = channel(60);
    input.config.mono = true;
    input.pcmCapacity = 1000;
    input.rdsCapacity = 1000;
    input.status.pcmFill = 100;
    input.status.rdsFill = 50;
    input.status.power = -3.0;
    setInput(input);
    // Waits until the screen has caught up with a full paint, so the report below starts from a
    // settled picture.
    QTRY_COMPARE_WITH_TIMEOUT(onScreen(*info), whole(*info), 20000);

    ChannelStatus report;
    report.pcmFill = 180;
    report.rdsFill = 20;
    report.power = 4.5;
    // Sets an alarm bit and a rate bit along with new fills and power, so the report changes lamps
    // as well as bars.
    report.flags = 0x1 | 0x40 | 0x200;
    const QImage before = whole(*info);
    PaintCounter paints;
    info->installEventFilter(&paints);
    info->setStatus(report);
    // The report must change the rendered light; otherwise the final comparison would prove
    // nothing.
    QVERIFY(whole(*info) != before);
    // Compared right after the report's own repaint: a later one of the whole
    // light would hide what it left out.
    paints.count = 0;
    QTRY_VERIFY_WITH_TIMEOUT(paints.count > 0, 20000);
    info->removeEventFilter(&paints);
    QCOMPARE(onScreen(*info), whole(*info));
}

// The strip hands in its whole record on every change of its channel. A
// change of a field the lamps show is on the screen after the next pass of
// the event loop; one they do not show repaints nothing.
void TestFMInfo::stateRepaintsOnlyWhatTheLightShows_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("repaints");
    QTest::newRow("emphasis") << "emph" << QVariant(2) << true;
    QTest::newRow("deviation") << "devi" << QVariant(60) << true;
    QTest::newRow("sample rate") << "rate" << QVariant(32000) << true;
    QTest::newRow("mono") << "mono" << QVariant(1) << true;
    QTest::newRow("gain, not shown") << "gain" << QVariant(-7) << false;
    QTest::newRow("volume, not shown") << "volm" << QVariant(20) << false;
    QTest::newRow("frequency, not shown") << "freq" << QVariant(99.5) << false;
}

void TestFMInfo::stateRepaintsOnlyWhatTheLightShows()
{
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(bool, repaints);
    // Its own timer would repaint the whole light as well.
    for (QTimer* timer : info->findChildren<QTimer*>())
        timer->stop();
    info->setState(channel(75));
    // Starts from a screen that matches a full paint, so any difference afterwards comes from the
    // state change.
    QTRY_COMPARE_WITH_TIMEOUT(onScreen(*info), whole(*info), 20000);
    ChannelConfig changed = info->state();
    // Changes one field of the current record through the store's own parsing; false would mean
    // the field name is unknown.
    QVERIFY(FMSettings::takeChannelField(kChannel, field, value, changed));
    PaintCounter paints;
    info->installEventFilter(&paints);
    info->setState(changed);
    // One pass of the event loop delivers any repaint the new state asked for.
    QCoreApplication::processEvents();
    info->removeEventFilter(&paints);
    QCOMPARE(paints.count > 0, repaints);
    // Whether or not anything was repainted, the screen must still match a fresh paint of the
    // whole light.
    QCOMPARE(onScreen(*info), whole(*info));
}

QTEST_MAIN(TestFMInfo)
#include "tst_fminfo.moc"
