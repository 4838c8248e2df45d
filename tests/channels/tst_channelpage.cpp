// The channel page in the real window: strips edited with the mouse and
// keys and following the store, band and distance colours, the context
// menu's page switches, and the board tiles against the board emulator,
// including the take-over question for a board that another host holds.
#include "../main/WindowKit.h"

#include "BoardEmulator.h"
#include "LineClient.h"
#include "WheelNotches.h"

#include "board/FMBoard.h"
#include "channels/ChannelView.h"
#include "channels/FMChannel.h"
#include "channels/Lister.h"
#include "channels/OnOff.h"
#include "channels/Slider.h"
#include "gui/FMUnlock.h"
#include "remote/FMServer.h"

#include <QAbstractItemView>
#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QToolButton>

namespace {

using Keys = QList<std::pair<QString, QString>>;
using Emu = BoardEmulator;

// Delivers the events already posted and then runs one pass of the event loop without waiting, so
// work queued by the last key, click or signal has run before the next check.
void settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// Reads the strip's AlternateBase colour as ARGB, so the tests can compare it with literal values
// such as 0xFF505050.
QRgb alternateBase(FMChannel* strip)
{
    return strip->palette().color(QPalette::AlternateBase).rgba();
}

// Looks a label up by object name among all of the strip's descendants; findChild gives nullptr
// when none matches, and the callers dereference the result without checking.
QLabel* field(FMChannel* strip, const char* name)
{
    return strip->findChild<QLabel*>(QLatin1String(name));
}

// Computes the expected tile background. For a tile number not divisible by 3, the colour is first
// darkened by a factor of 1.42. Each channel, alpha included, is then averaged with the base using
// integer division. For tile 0 and red 0xFF0000 over a base of (240,240,240,255), there is no
// darkening and the result is (247,120,120,255).
QColor tileColour(int number, QColor c, const QColor& base)
{
    if (number % 3 != 0)
        c = c.darker(142);
    return QColor((base.red() + c.red()) / 2, (base.green() + c.green()) / 2,
                  (base.blue() + c.blue()) / 2, (base.alpha() + c.alpha()) / 2);
}

// A key as the operator types it: it goes where the focus is, and a
// closed slider takes none.
template <typename Key> void typeAtFocus(Slider* slider, QWidget* window, Key key)
{
    // A visible slider receives the key itself. Once it has closed, the key goes to whatever
    // widget has focus, and to the window if no widget does.
    QWidget* target = slider->isVisible() ? slider : QApplication::focusWidget();
    QTest::keyClick(target ? target : window, key);
}

// A control client of the window, once its server listens.
bool connectClient(FMManager* window, LineClient& client)
{
    // Waits up to kWaitMs for the server to listen. Because && short-circuits, the connection is
    // tried only after that, and a failure of either step gives false.
    return QTest::qWaitFor([window] { return window->server()->isListening(); },
                           WindowKit::kWaitMs) &&
           client.connectTo(window->server()->listeningPort());
}

// The window on the emulator's board, which another host has locked: the
// tile of position 0, red and asking.
ChannelView* openOnLockedBoard(WindowKit& kit, BoardEmulator& emulator)
{
    // The holder's identity is a one-byte prefix followed by the user text that the question must
    // later show.
    const QByteArray other = QByteArray("\x42", 1) + "someone@else";
    // The emulator now reports this holder, so the window's connection meets a lock held
    // elsewhere.
    emulator.setLockHolder(0x0A000009, 21000, other);
    // The board is stored before open(), so the window connects to the emulator as it starts.
    kit.ini->setValue(QStringLiteral("Board/0"), WindowKit::storedBoard(emulator));
    kit.open();
    auto* tile = kit.find<ChannelView>(QStringLiteral("board0"));
    // The caller checks the state: a failure names it there.
    static_cast<void>(QTest::qWaitFor([tile] { return tile->state() == 2; }, WindowKit::kWaitMs));
    return tile;
}

} // namespace

// Each private slot is one test case, run in declaration order by QTEST_MAIN. A slot ending in
// _data supplies the rows for the test of the same name, and QFETCH reads them there.
class TestChannelPage : public QObject
{
    Q_OBJECT

private slots:
    void stripsWriteTheirKeys();
    void remoteSetShowsInTheFields();
    void outsideChangeClosesTheSlider_data();
    void outsideChangeClosesTheSlider();
    void digitsTypedIntoTheSliderStayInIt_data();
    void digitsTypedIntoTheSliderStayInIt();
    void remoteLoadWaitsForTheTypedSlider();
    void rdsChooserClosesWithItsList_data();
    void rdsChooserClosesWithItsList();
    void japanSwitchesOffWhatLiesOutside();
    void distanceColours();
    void remoteRdsSender();
    void contextMenuSwitchesThePage_data();
    void contextMenuSwitchesThePage();
    void tileGoesOnline();
    void takeOverQuestion();
    void takeOverQuestionClosesOnDisconnect();
};

// Strip indices are zero-based and store keys one-based: channel(1) writes channel.2, channel(3)
// shows channel.4, and channel(4) shows channel.5.
void TestChannelPage::stripsWriteTheirKeys()
{
    WindowKit kit;
    // Project files use section/key names such as channel.2/freq, and the store reads them back as
    // channel.2.freq.
    kit.writeProject(QStringLiteral("q.fm"), {{"channel.2/freq", "90.0"},
                                              {"audio.1/name", "Eins"},
                                              {"audio.2/name", "Zwei"},
                                              {"rds.1/name", "R1"}});
    FMManager* window = kit.open();
    FMChannel* strip = window->channel(1);
    auto store = window->project();
    // One click on the OnOff switch turns channel.2.used from off to 1.
    QTest::mouseClick(strip->findChild<OnOff*>(QStringLiteral("use")), Qt::LeftButton);
    QCOMPARE(store->get(QStringLiteral("channel.2.used")).toInt(), 1);
    strip->findChild<QToolButton*>(QStringLiteral("Baudio"))->click();
    QCOMPARE(store->get(QStringLiteral("channel.2.mute")).toInt(), 1);

    // A click on the frequency label opens the strip's slider, which takes the typed digits.
    QTest::mouseClick(field(strip, "freq"), Qt::LeftButton);
    Slider* slider = strip->frequencySlider();
    QVERIFY(slider->isVisible());
    for (char key : {'9', '8', '.', '1'}) {
        QTest::keyClick(slider, key);
        // The slider is rendered after each digit, so painting a half-typed value runs between
        // keystrokes.
        slider->grab();
    }
    // Return commits the typed text: '9', '8', '.', '1' is stored as 98.1.
    QTest::keyClick(slider, Qt::Key_Return);
    QCOMPARE(store->get(QStringLiteral("channel.2.freq")).toString(), QStringLiteral("98.1"));

    QTest::mouseClick(field(strip, "audio"), Qt::LeftButton);
    // The click opened the chooser's list. The list is closed and the index set directly, and that
    // alone writes channel.2.idaudio.
    strip->audioChooser()->hidePopup();
    strip->audioChooser()->setCurrentIndex(2);
    QCOMPARE(store->get(QStringLiteral("channel.2.idaudio")).toInt(), 2);
    QTest::mouseClick(field(strip, "rds"), Qt::LeftButton);
    strip->rdsChooser()->hidePopup();
    strip->rdsChooser()->setCurrentIndex(1);
    QCOMPARE(store->get(QStringLiteral("channel.2.idrds")).toInt(), 1);
    // The labels refresh after the store changes, hence the retry. Once the audio label reads
    // Zwei, the other fields are checked at once, with the frequency shown to two decimals: 98.1
    // as "98.10 MHz".
    QTRY_COMPARE_WITH_TIMEOUT(field(strip, "audio")->text(), QStringLiteral("Zwei"),
                              WindowKit::kWaitMs);
    QCOMPARE(field(strip, "rds")->text(), QStringLiteral("R1"));
    QCOMPARE(field(strip, "freq")->text(), QStringLiteral("98.10 MHz"));
}

// What the command layer writes (as for a remote SET) shows in the strip.
void TestChannelPage::remoteSetShowsInTheFields()
{
    WindowKit kit;
    kit.writeProject(QStringLiteral("q.fm"), {{"audio.3/name", "Drei"}});
    FMManager* window = kit.open();
    FMChannel* strip = window->channel(3);
    auto store = window->project();
    // set() returns 0 for each accepted key. The store is written directly, with no strip
    // involved.
    QCOMPARE(store->set(QStringLiteral("channel.4.freq"), 101.25), 0);
    QCOMPARE(store->set(QStringLiteral("channel.4.gain"), -7), 0);
    QCOMPARE(store->set(QStringLiteral("channel.4.volm"), 66), 0);
    QCOMPARE(store->set(QStringLiteral("channel.4.used"), 1), 0);
    QCOMPARE(store->set(QStringLiteral("channel.4.mute"), 1), 0);
    QCOMPARE(store->set(QStringLiteral("channel.4.idaudio"), 3), 0);
    // The strip takes the changes of a frame in one go.
    QTRY_COMPARE_WITH_TIMEOUT(field(strip, "audio")->text(), QStringLiteral("Drei"),
                              WindowKit::kWaitMs);
    // Each field keeps its own format: 101.25 shows as "101.25 MHz", gain -7 as "-7" and volume 66
    // as "66%".
    QCOMPARE(field(strip, "freq")->text(), QStringLiteral("101.25 MHz"));
    QCOMPARE(field(strip, "gain")->text(), QStringLiteral("-7"));
    QCOMPARE(field(strip, "volm")->text(), QStringLiteral("66%"));
    QVERIFY(strip->findChild<OnOff*>(QStringLiteral("use"))->on);
    QVERIFY(strip->findChild<QToolButton*>(QStringLiteral("Baudio"))->isChecked());
    QVERIFY(strip->isUsed());
}

// Each row gives the client's command, the key pressed afterwards and the frequency that must
// remain. After a SET, the remote 95.0 must stay. After a LOAD, the 90.0 read from other.fm must
// stay.
void TestChannelPage::outsideChangeClosesTheSlider_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("key");
    QTest::addColumn<double>("expected");
    const QString set = QStringLiteral("SET channel.1.freq 95.0");
    const QString load = QStringLiteral("LOAD other.fm");
    QTest::newRow("remote SET, then Right") << set << int(Qt::Key_Right) << 95.0;
    QTest::newRow("remote SET, then Escape") << set << int(Qt::Key_Escape) << 95.0;
    QTest::newRow("remote LOAD, then Right") << load << int(Qt::Key_Right) << 90.0;
    QTest::newRow("remote LOAD, then Escape") << load << int(Qt::Key_Escape) << 90.0;
}

// The operator has moved the open frequency slider from 100.0 to 100.001
// when a remote client changes the carrier or loads another project: the
// slider's next key must not act on the value it was opened with.
void TestChannelPage::outsideChangeClosesTheSlider()
{
    QFETCH(QString, command);
    QFETCH(int, key);
    QFETCH(double, expected);
    WindowKit kit;
    kit.writeProject(QStringLiteral("q.fm"), {{"channel.1/freq", "100.0"}});
    kit.writeProject(QStringLiteral("other.fm"), {{"channel.1/freq", "90.0"}});
    FMManager* window = kit.open();
    LineClient client;
    QVERIFY(connectClient(window, client));
    // CD points the server at the test directory, so LOAD other.fm resolves there. A path reply
    // that starts with '(' fails the check.
    client.send("CD " + kit.dir.path().toUtf8() + "\r\n");
    QVERIFY(!client.takeStartingWith(QStringLiteral("path ")).startsWith(QLatin1Char('(')));

    FMChannel* strip = window->channel(0);
    QTest::mouseClick(field(strip, "freq"), Qt::LeftButton);
    Slider* slider = strip->frequencySlider();
    QVERIFY(slider->isVisible());
    // One Right step adds 0.001, from 100.0 to 100.001, and writes it to the store at once.
    QTest::keyClick(slider, Qt::Key_Right);
    QCOMPARE(window->project()->get(QStringLiteral("channel.1.freq")).toDouble(), 100.001);

    client.send(command.toUtf8() + "\r\n");
    // verb is the first word, SET or LOAD. The reply's first verb.size()+3 characters must read
    // "<verb> ok"; for LOAD that is left(7) == "LOAD ok".
    const QString verb = command.section(QLatin1Char(' '), 0, 0);
    QCOMPARE(client.takeStartingWith(verb + QLatin1Char(' ')).left(verb.size() + 3),
             verb + QStringLiteral(" ok"));
    // The label is built from the integer part of expected, which works because both expected
    // values are whole: 95.0 gives "95.00 MHz".
    QTRY_COMPARE_WITH_TIMEOUT(field(strip, "freq")->text(),
                              QStringLiteral("%1.00 MHz").arg(int(expected)), WindowKit::kWaitMs);
    // Settling before and after the key lets the slider's closing and any focus change take effect
    // first.
    settle();
    typeAtFocus(slider, window, Qt::Key(key));
    settle();
    // Right did not step 100.001 on to 100.002, and Escape did not restore 100.0 either: the
    // outside value stands.
    QCOMPARE(window->project()->get(QStringLiteral("channel.1.freq")).toDouble(), expected);
    QVERIFY(!slider->isVisible());
}

// The operator types 9 into channel 1's frequency box when a remote client
// sets the carrier; the rest of his digits and his Return still belong to
// the box: no digit becomes a channel key that switches a carrier off.
void TestChannelPage::digitsTypedIntoTheSliderStayInIt_data()
{
    // In keys, '\r' is sent as Return and '\x1b' as Escape, and every other character as itself.
    // With the '9' typed earlier, "5.8" then Return stores 95.8, while "58" then Escape leaves the
    // remote 100.0.
    QTest::addColumn<QString>("keys");
    QTest::addColumn<double>("expected");
    QTest::newRow("Return writes the digits") << "5.8\r" << 95.8;
    QTest::newRow("Escape shows the remote value") << "58\x1b" << 100.0;
}

void TestChannelPage::digitsTypedIntoTheSliderStayInIt()
{
    QFETCH(QString, keys);
    QFETCH(double, expected);
    WindowKit kit;
    // Channels 5 and 8 are on, so a digit taken as a channel key would show up as a changed used
    // flag, which the test checks below.
    kit.writeProject(QStringLiteral("q.fm"), {{"channel.1/freq", "97.0"},
                                              {"channel.5/used", "1"},
                                              {"channel.5/freq", "90.0"},
                                              {"channel.8/used", "1"},
                                              {"channel.8/freq", "92.0"}});
    FMManager* window = kit.open();
    LineClient client;
    QVERIFY(connectClient(window, client));

    FMChannel* strip = window->channel(0);
    QTest::mouseClick(field(strip, "freq"), Qt::LeftButton);
    Slider* slider = strip->frequencySlider();
    QVERIFY(slider->isVisible());
    // Only the first digit is typed before the remote SET arrives.
    QTest::keyClick(slider, '9');

    client.send("SET channel.1.freq 100.0\r\n");
    QVERIFY(client.takeStartingWith(QStringLiteral("SET ")).startsWith(QStringLiteral("SET ok")));
    QTRY_COMPARE_WITH_TIMEOUT(field(strip, "freq")->text(), QStringLiteral("100.00 MHz"),
                              WindowKit::kWaitMs);
    settle();
    for (const QChar key : keys) {
        if (key == QLatin1Char('\r'))
            typeAtFocus(slider, window, Qt::Key_Return);
        else if (key == QLatin1Char('\x1b'))
            typeAtFocus(slider, window, Qt::Key_Escape);
        else
            typeAtFocus(slider, window, key.toLatin1());
        settle();
    }
    auto store = window->project();
    // Only the typed box decides channel 1's value; the SET in between neither cut the digits off
    // nor let them spill elsewhere.
    QCOMPARE(store->get(QStringLiteral("channel.1.freq")).toDouble(), expected);
    QCOMPARE(store->get(QStringLiteral("channel.5.used")).toInt(), 1);
    QCOMPARE(store->get(QStringLiteral("channel.8.used")).toInt(), 1);
    QVERIFY(!slider->isVisible());
}

// The operator types 9 into channel 1's frequency box when a remote client
// loads another project. The load waits as it does for an open dialog: the
// rest of his digits and his Return go to the box and the project he typed
// them for, none becomes a channel key of the other project.
void TestChannelPage::remoteLoadWaitsForTheTypedSlider()
{
    WindowKit kit;
    // Both projects carry the same two live carriers, so a stray digit would show in either one.
    const Keys carriers{{"channel.5/used", "1"},
                        {"channel.5/freq", "90.0"},
                        {"channel.8/used", "1"},
                        {"channel.8/freq", "92.0"}};
    kit.writeProject(QStringLiteral("q.fm"), Keys{{"channel.1/freq", "97.0"}} + carriers);
    // writeProject returns the file's path, used below to read B.fm straight from disk.
    const QString other =
        kit.writeProject(QStringLiteral("B.fm"), Keys{{"channel.1/freq", "99.0"}} + carriers);
    FMManager* window = kit.open();
    LineClient client;
    QVERIFY(connectClient(window, client));
    // The project object is remembered, so it can be compared by identity after the typing.
    const auto typedFor = window->project();
    client.send("CD " + kit.dir.path().toUtf8() + "\r\n");
    QVERIFY(!client.takeStartingWith(QStringLiteral("path ")).startsWith(QLatin1Char('(')));

    FMChannel* strip = window->channel(0);
    QTest::mouseClick(field(strip, "freq"), Qt::LeftButton);
    Slider* slider = strip->frequencySlider();
    QVERIFY(slider->isVisible());
    QTest::keyClick(slider, '9');
    client.send("LOAD B.fm\r\n");
    // While the slider holds typed digits, LOAD is refused, and the reply carries the window's
    // message.
    QCOMPARE(client.takeStartingWith(QStringLiteral("LOAD ")),
             QStringLiteral("LOAD error: Im Fenster ist eine Frage zum Projekt offen."));
    settle();
    // The digits continue the earlier '9': 9, 5, '.', 8 and then Return store 95.8.
    for (const char key : {'5', '.', '8'}) {
        typeAtFocus(slider, window, key);
        settle();
    }
    typeAtFocus(slider, window, Qt::Key_Return);
    settle();

    const auto shown = window->project();
    // The same project object is still shown, so no load happened during the typing.
    QCOMPARE(shown, typedFor);
    QCOMPARE(shown->get(QStringLiteral("channel.1.freq")).toDouble(), 95.8);
    QCOMPARE(shown->get(QStringLiteral("channel.5.used")).toInt(), 1);
    QCOMPARE(shown->get(QStringLiteral("channel.8.used")).toInt(), 1);
    QVERIFY(!slider->isVisible());
    {
        // B.fm on disk is unchanged: none of the typed keys reached it.
        const QSettings untouched(other, QSettings::IniFormat);
        QCOMPARE(untouched.value(QStringLiteral("channel.1/freq")).toDouble(), 99.0);
        QCOMPARE(untouched.value(QStringLiteral("channel.5/used")).toInt(), 1);
        QCOMPARE(untouched.value(QStringLiteral("channel.8/used")).toInt(), 1);
    }

    // The box confirmed and closed, the client is served again.
    client.send("LOAD B.fm\r\n");
    QVERIFY(client.takeStartingWith(QStringLiteral("LOAD ")).startsWith(QStringLiteral("LOAD ok")));
    // The new project replaces the old one after the reply, hence the wait.
    QTRY_VERIFY_WITH_TIMEOUT(window->project() != typedFor, WindowKit::kWaitMs);
    const auto loaded = window->project();
    QCOMPARE(loaded->get(QStringLiteral("channel.1.freq")).toDouble(), 99.0);
    QCOMPARE(loaded->get(QStringLiteral("channel.5.used")).toInt(), 1);
    QCOMPARE(loaded->get(QStringLiteral("channel.8.used")).toInt(), 1);
}

void TestChannelPage::rdsChooserClosesWithItsList_data()
{
    // Each row closes the list one way: true sends Escape to the list view, false clicks the
    // status bar.
    QTest::addColumn<bool>("escape");
    QTest::newRow("Escape") << true;
    QTest::newRow("a click elsewhere") << false;
}

// The RDS chooser sits over the strip's RDS field while its list is open;
// once the list is closed without a pick, a wheel over the field changes
// nothing.
void TestChannelPage::rdsChooserClosesWithItsList()
{
    QFETCH(bool, escape);
    WindowKit kit;
    kit.writeProject(QStringLiteral("q.fm"), {{"channel.1/idrds", "1"},
                                              {"rds.1/name", "R1"},
                                              {"rds.2/name", "R2"},
                                              {"rds.3/name", "R3"}});
    FMManager* window = kit.open();
    QApplication::setActiveWindow(window);
    // The window is made active and waited for before the list is opened, since the click below
    // goes through the window system.
    QVERIFY(QTest::qWaitForWindowActive(window));
    FMChannel* strip = window->channel(0);
    Lister* chooser = strip->rdsChooser();
    QTest::mouseClick(field(strip, "rds"), Qt::LeftButton);
    QVERIFY(chooser->isVisible());
    // The list view appears some time after the chooser itself, hence the retry.
    QTRY_VERIFY_WITH_TIMEOUT(chooser->view()->isVisible(), WindowKit::kWaitMs);
    if (escape) {
        QTest::keyClick(chooser->view(), Qt::Key_Escape);
    } else {
        // Through the window system, which hands a click anywhere to the
        // open list first.
        QStatusBar* elsewhere = window->statusBar();
        // The click is sent to the window's native handle at the status bar's centre, converted
        // into window coordinates with mapTo.
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          elsewhere->mapTo(window, elsewhere->rect().center()));
    }
    settle();
    QVERIFY(!chooser->view()->isVisible());
    QVERIFY(!chooser->isVisible());

    // One wheel notch down over the closed field must leave idrds at 1 and the label at R1.
    turnWheel(field(strip, "rds"), -1);
    settle();
    QCOMPARE(window->project()->get(QStringLiteral("channel.1.idrds")).toInt(), 1);
    QCOMPARE(field(strip, "rds")->text(), QStringLiteral("R1"));
}

void TestChannelPage::japanSwitchesOffWhatLiesOutside()
{
    WindowKit kit;
    kit.writeProject(QStringLiteral("q.fm"), {{"channel.1/used", "1"},
                                              {"channel.1/freq", "98.0"},
                                              {"channel.2/used", "1"},
                                              {"channel.2/freq", "90.0"}});
    FMManager* window = kit.open();
    auto store = window->project();
    settle();
    // Channel 2's colour is kept, so it can be compared after the band change.
    const QRgb before = alternateBase(window->channel(1));
    int band = 1;
    int attn = store->attenuation();
    // Switches to band 1 with the current attenuation unchanged.
    store->setBandAttn(band, attn);
    // The slider's maximum reaching 95.0 shows that the band has been applied.
    QTRY_COMPARE_WITH_TIMEOUT(window->channel(0)->frequencySlider()->maximum(), 95.0,
                              WindowKit::kWaitMs);
    // Off on air, shown off; the stored switch is kept for another band.
    QVERIFY(!window->channel(0)->isUsed());
    QCOMPARE(store->get(QStringLiteral("channel.1.used")).toInt(), 1);
    QCOMPARE(store->get(QStringLiteral("channel.2.used")).toInt(), 1);
    // Channel 1 at 98.0 lies above the new 76.0 to 95.0 range, so its strip turns 0xFF505050,
    // while channel 2 at 90.0 keeps its colour.
    QCOMPARE(alternateBase(window->channel(0)), 0xFF505050u);
    QCOMPARE(alternateBase(window->channel(1)), before);
    QCOMPARE(window->channel(0)->frequencySlider()->maximum(), 95.0);
    QCOMPARE(window->channel(0)->frequencySlider()->minimum(), 76.0);
}

void TestChannelPage::distanceColours()
{
    WindowKit kit;
    kit.writeProject(QStringLiteral("q.fm"), {{"channel.1/used", "1"},
                                              {"channel.1/freq", "95.0"},
                                              {"channel.2/used", "1"},
                                              {"channel.2/freq", "95.25"},
                                              {"channel.3/used", "0"},
                                              {"channel.3/freq", "95.1"},
                                              {"channel.4/used", "1"},
                                              {"channel.4/freq", "105.0"}});
    FMManager* window = kit.open();
    auto store = window->project();
    // Channels 1 and 2 are 0.25 MHz apart and both show 0xFFA0A010. Channel 3 is off and shows
    // 0xFF505050, though it sits only 0.1 from channel 1. Channel 4, at 105.0, shows 0xFF108010.
    QTRY_COMPARE_WITH_TIMEOUT(alternateBase(window->channel(0)), 0xFFA0A010u, WindowKit::kWaitMs);
    QCOMPARE(alternateBase(window->channel(1)), 0xFFA0A010u);
    QCOMPARE(alternateBase(window->channel(2)), 0xFF505050u);
    QCOMPARE(alternateBase(window->channel(3)), 0xFF108010u);
    // Moving channel 2 to 95.15 brings the pair to 0.15 MHz apart, and both turn 0xFF903030; the
    // unused channel 3 stays grey.
    QCOMPARE(store->set(QStringLiteral("channel.2.freq"), 95.15), 0);
    QTRY_COMPARE_WITH_TIMEOUT(alternateBase(window->channel(0)), 0xFF903030u, WindowKit::kWaitMs);
    QCOMPARE(alternateBase(window->channel(1)), 0xFF903030u);
    QCOMPARE(alternateBase(window->channel(2)), 0xFF505050u);
}

void TestChannelPage::remoteRdsSender()
{
    WindowKit kit;
    kit.writeProject(QStringLiteral("q.fm"), {{"channel.5/idrds", "1"}, {"rds.1/name", "Eins"}});
    FMManager* window = kit.open();
    QLabel* rds = field(window->channel(4), "rds");
    QCOMPARE(rds->text(), QStringLiteral("Eins"));
    // Declares the debug line that the switch to a remote sender must print.
    QTest::ignoreMessage(QtDebugMsg, "Ch05 rds remote");
    // An address published under rdsin.5 makes channel 5's RDS field show "Fernzugriff"; an empty
    // string brings the configured name back.
    window->project()->publish(QStringLiteral("rdsin.5"), QStringLiteral("127.0.0.1:5000"));
    QTRY_COMPARE_WITH_TIMEOUT(rds->text(), QStringLiteral("Fernzugriff"), WindowKit::kWaitMs);
    QTest::ignoreMessage(QtDebugMsg, "Ch05 rds local");
    window->project()->publish(QStringLiteral("rdsin.5"), QString());
    QTRY_COMPARE_WITH_TIMEOUT(rds->text(), QStringLiteral("Eins"), WindowKit::kWaitMs);
}

void TestChannelPage::contextMenuSwitchesThePage_data()
{
    // Each row names the field the menu is opened on, the entry's exact text and the expected page
    // index of stackedWidget.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("page");
    QTest::newRow("audio source") << "audio"
                                  << "Zeige Audio Quelle" << 1;
    QTest::newRow("RDS source") << "rds"
                                << "Zeige RDS Quelle" << 2;
    QTest::newRow("RDS file") << "rds"
                              << "RDS aus Datei senden" << 2;
    QTest::newRow("TMC source") << "rds"
                                << "Zeige TMC Quelle" << 3;
}

void TestChannelPage::contextMenuSwitchesThePage()
{
    QFETCH(QString, field);
    QFETCH(QString, entry);
    QFETCH(int, page);
    WindowKit kit;
    kit.writeProject(QStringLiteral("q.fm"), {{"channel.1/idrds", "1"},
                                              {"rds.1/name", "Eins"},
                                              {"rds.1/tmcsi", "1"},
                                              {"tmc.1/name", "T"},
                                              {"channel.1/idaudio", "1"},
                                              {"audio.1/name", "A"}});
    FMManager* window = kit.open();
    FMChannel* strip = window->channel(0);
    // The fetched QString named field hides the helper, so the helper is called through the global
    // scope.
    QLabel* label = ::field(strip, qPrintable(field));
    const QPoint at = label->geometry().center();
    // The event is sent synchronously to the strip at the label's centre, after which the strip's
    // child menu named "sources" can be searched.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, strip->mapToGlobal(at));
    QCoreApplication::sendEvent(strip, &event);
    auto* menu = strip->findChild<QMenu*>(QStringLiteral("sources"));
    QAction* chosen = nullptr;
    // If several entries share the text, the last one found is chosen.
    for (QAction* action : menu->actions())
        if (action->text() == entry)
            chosen = action;
    QVERIFY(chosen);
    // The menu is hidden, and the action triggered directly, as a pick from the list would trigger
    // it.
    menu->hide();
    chosen->trigger();
    QCOMPARE(kit.find<QStackedWidget>(QStringLiteral("stackedWidget"))->currentIndex(), page);
}

void TestChannelPage::tileGoesOnline()
{
    BoardEmulator emulator;
    QVERIFY(emulator.start());
    WindowKit kit;
    kit.ini->setValue(QStringLiteral("Board/0"), WindowKit::storedBoard(emulator));
    FMManager* window = kit.open();
    auto* tile = kit.find<ChannelView>(QStringLiteral("board0"));
    // The base comes from the application palette for the tile, not from the tile's own palette,
    // which changes with its state.
    const QColor base = QApplication::palette(tile).color(QPalette::Window);
    QTRY_VERIFY_WITH_TIMEOUT(window->board(0)->isOnline(), WindowKit::kWaitMs);
    // The tile reaches state 3 once its board is online.
    QTRY_COMPARE_WITH_TIMEOUT(tile->state(), 3, WindowKit::kWaitMs);
    // Tile 0 is not darkened, so its online colour is 0xD0D0D0 averaged with the base.
    QCOMPARE(tile->palette().color(QPalette::Window), tileColour(0, QColor(0xD0D0D0), base));
}

// Refused by the lock of another host: the tile turns red and asks; taking
// over sends UNLOCK and SET LOCK, and the tile is online again. A second
// refusal asks in the same dialog, where Enter gives the board up.
void TestChannelPage::takeOverQuestion()
{
    BoardEmulator emulator;
    QVERIFY(emulator.start());
    WindowKit kit;
    ChannelView* tile = openOnLockedBoard(kit, emulator);
    FMManager* window = kit.window;
    const QColor base = QApplication::palette(tile).color(QPalette::Window);
    QCOMPARE(tile->state(), 2);
    // State 2 shows 0xFF0000 averaged with the base, while the question is open.
    QCOMPARE(tile->palette().color(QPalette::Window), tileColour(0, QColor(0xFF0000), base));
    auto* question = tile->findChild<FMUnlock*>();
    QVERIFY(question);
    QVERIFY(question->isVisible());
    const QString text = question->text();
    QVERIFY2(text.contains(QLatin1String("#258")), qPrintable(text));
    QVERIFY2(text.contains(QLatin1String("10.0.0.9 : 21000")), qPrintable(text));
    QVERIFY2(text.contains(QLatin1String("someone@else")), qPrintable(text));
    QVERIFY2(text.contains(QLatin1String("zuletzt:")), qPrintable(text));
    QVERIFY2(text.contains(QLatin1String("127.0.0.1 : ")), qPrintable(text));

    // The received messages are cleared first, so the counts below cover only the take-over.
    emulator.clearReceived();
    question->findChild<QPushButton*>(QStringLiteral("Bunlock"))->click();
    QTRY_COMPARE_WITH_TIMEOUT(tile->state(), 3, WindowKit::kWaitMs);
    QVERIFY(!question->isVisible());
    // Taking over sends exactly one UNLOCK and one SET LOCK, and the tile returns to state 3.
    QTRY_COMPARE_WITH_TIMEOUT(emulator.countOfType(Emu::Unlock), 1, WindowKit::kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(emulator.countOfType(Emu::SetLock), 1, WindowKit::kWaitMs);

    // The board is locked by the same holder again and reconnected, so it is refused a second
    // time.
    emulator.setLockHolder(0x0A000009, 21000, QByteArray("\x42", 1) + "someone@else");
    window->board(0)->connectTo(window->board(0)->address());
    QTRY_COMPARE_WITH_TIMEOUT(tile->state(), 2, WindowKit::kWaitMs);
    // The second refusal reuses the one existing dialog instead of adding another.
    QCOMPARE(tile->findChildren<FMUnlock*>().size(), 1);
    QCOMPARE(tile->findChild<FMUnlock*>(), question);
    QVERIFY(question->isVisible());
    emulator.clearReceived();
    // Return in the dialog gives the board up: the tile goes to state 1, shows 0x3030F0, sends no
    // UNLOCK, and the board's address is left unset.
    QTest::keyClick(question, Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(tile->state(), 1, WindowKit::kWaitMs);
    QVERIFY(!question->isVisible());
    QCOMPARE(tile->palette().color(QPalette::Window), tileColour(0, QColor(0x3030F0), base));
    QCOMPARE(emulator.countOfType(Emu::Unlock), 0);
    QVERIFY(!window->board(0)->address().isSet());
}

// The question is about the board at the moment it was asked: Modulator ›
// Trennen closes it, and an answer given anyway takes nothing over, neither
// then nor once the board is back and held by the other host still.
void TestChannelPage::takeOverQuestionClosesOnDisconnect()
{
    BoardEmulator emulator;
    QVERIFY(emulator.start());
    WindowKit kit;
    ChannelView* tile = openOnLockedBoard(kit, emulator);
    FMManager* window = kit.window;
    QCOMPARE(tile->state(), 2);
    auto* question = tile->findChild<FMUnlock*>();
    QVERIFY(question && question->isVisible());
    // The address at the time of the question is kept for the reconnect below.
    const BoardIP asked = window->board(0)->address();
    // The lock's current holder, which must still hold it at the end.
    const QByteArray holder = emulator.lockIdentity();

    // Disconnecting closes the open question, and the tile drops to state 1.
    window->findChild<QAction*>(QStringLiteral("actDisconnect"))->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(!question->isVisible(), WindowKit::kWaitMs);
    QCOMPARE(tile->state(), 1);
    emulator.clearReceived();
    // Emitting unlock(true) stands for an answer given after the dialog closed; it must take
    // nothing over.
    emit question->unlock(true);
    // The board thread carries out the connection after the answer: once
    // the board is asked about again, the emulator has read whatever the
    // answer made the board send before its lock query.
    window->board(0)->connectTo(asked);
    // The question counts as asked again only when the tile is in state 2 and an FMUnlock child
    // exists and is visible.
    auto askedAgain = [tile] {
        auto* shown = tile->findChild<FMUnlock*>();
        return tile->state() == 2 && shown && shown->isVisible();
    };
    QTRY_VERIFY_WITH_TIMEOUT(askedAgain(), WindowKit::kWaitMs);
    QCOMPARE(emulator.countOfType(Emu::Unlock), 0);
    QCOMPARE(emulator.countOfType(Emu::SetLock), 0);
    // No UNLOCK or SET LOCK reached the emulator, and the lock still belongs to the earlier
    // holder.
    QCOMPARE(emulator.lockIdentity(), holder);
}

// Generates main(), which creates the application object and runs every test slot of the class.
QTEST_MAIN(TestChannelPage)
#include "tst_channelpage.moc"
