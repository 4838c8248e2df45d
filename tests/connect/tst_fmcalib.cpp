// The board configuration dialog against a board on a pseudo-terminal
// (serial line) and against the board emulator on 127.0.0.1 (broadcast).
#include "BoardEmulator.h"
#include "LogCapture.h"
#include "SerialBoard.h"
#include "WheelNotches.h"

#include "board/FMDiscover.h"
#include "connect/BoardConfigLines.h"
#include "connect/FMCalib.h"
#include "gui/ModalQuestions.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// Upper bound for every QTRY wait; each condition is polled and usually met long before.
constexpr int kWaitMs = 30000;
// The pace in nanoseconds, the unit of LogCapture line times, so gaps compare directly.
constexpr qint64 kPaceNs = qint64(FMCalib::kPaceMs) * 1000 * 1000;
// Object names of the widgets a finished read unlocks; editable() and anyEditable() go through
// this list.
const QStringList kEditors{"Bset", "pll1", "pll2", "host", "port"};

// The dialog with a discoverer that reaches only what the test names.
struct Calib
{
    // Discovery goes only to the given broadcast addresses (none by default), so no real board on
    // the network can answer. The clock is handed over before show(), so the dialog's first load
    // already runs on the test's time.
    explicit Calib(quint16 discoverPort = 9, const QList<QHostAddress>& broadcasts = {})
    {
        discover = new FMDiscover(0, discoverPort);
        discover->setBroadcastAddresses(broadcasts);
        dialog = std::make_unique<FMCalib>(nullptr, discover);
        FMCalib::TestSeam::setClock(*dialog, clock);
        dialog->show();
    }

    // Finds a child by object name; a missing name gives nullptr and the test fails where the
    // result is used.
    template <typename T> T* find(const QString& name) const { return dialog->findChild<T*>(name); }

    // The broadcast entry is in use once the first load has run.
    bool started() const { return discover->isDiscovering(); }

    // The pseudo-terminal is no port the system lists, so it joins the
    // list as a listed port would.
    void choose(const SerialBoard& board) const
    {
        // Adds the pseudo-terminal with its path as item data; selecting it makes the dialog
        // switch to that port and start reading.
        auto* com = find<QComboBox>(QStringLiteral("com"));
        com->addItem(board.path() + QStringLiteral(" (pseudo-terminal)"), board.path());
        com->setCurrentIndex(com->count() - 1);
    }

    bool editable() const
    {
        return std::all_of(kEditors.cbegin(), kEditors.cend(), [this](const QString& name) {
            return find<QWidget>(name)->isEnabled();
        });
    }

    // True if even one editor is enabled; the tests use its negation to show the form is fully
    // locked.
    bool anyEditable() const
    {
        return std::any_of(kEditors.cbegin(), kEditors.cend(), [this](const QString& name) {
            return find<QWidget>(name)->isEnabled();
        });
    }

    void save() const
    {
        QTest::mouseClick(find<QPushButton>(QStringLiteral("Bset")), Qt::LeftButton);
    }

    // Empties the field with Select All and Delete, then types the text key by key, so the dialog
    // sees it as operator input rather than setText().
    void typeHost(const QString& text) const
    {
        auto* host = find<QLineEdit>(QStringLiteral("host"));
        host->selectAll();
        QTest::keyClick(host, Qt::Key_Delete);
        QTest::keyClicks(host, text);
    }

    // The test's clock, handed to every dialog made while it is set.
    static inline FMCalib::Clock clock;

    FMDiscover* discover;
    std::unique_ptr<FMCalib> dialog;
};

// Builds "R00" up to "R0<last>"; the names match BoardConfigLines::read only while last is at most
// 9.
QList<QByteArray> readsUpTo(int last)
{
    QList<QByteArray> reads;
    for (int reg = 0; reg <= last; ++reg)
        reads.append("R0" + QByteArray::number(reg));
    return reads;
}

// Every two paced lines left at least the pace apart; measured where they
// are written, so a busy machine can only widen the gaps.
void verifyPaced(const LogCapture& log)
{
    // Only write lines are timed; reads and other log lines do not take part in the pacing check.
    QList<qint64> times;
    for (const LogCapture::Line& line : log.lines()) {
        if (line.text.startsWith(QStringLiteral("Cal: w ")))
            times.append(line.ns);
    }
    // Fewer than two write lines would leave no gap to check, so it fails rather than passing with
    // nothing to check.
    QVERIFY(times.size() >= 2);
    for (int i = 1; i < times.size(); ++i)
        QVERIFY2(times[i] - times[i - 1] >= kPaceNs,
                 qPrintable(QStringLiteral("lines %1 and %2 only %3 us apart")
                                .arg(i - 1)
                                .arg(i)
                                .arg((times[i] - times[i - 1]) / 1000)));
}

} // namespace

class TestFMCalib : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void serialReadShowsTheBoard_data();
    void serialReadShowsTheBoard();
    void foreignIdentityStopsReading();
    void silentBoardLeavesTheFieldsClosed();
    void silenceEndsTheReading_data();
    void silenceEndsTheReading();
    void noBoardOnThePortGetsNothing();
    void onlyTypedFieldsGetAValue_data();
    void onlyTypedFieldsGetAValue();
    void portSwitchStartsEmpty();
    void saveWritesPacedLines_data();
    void saveWritesPacedLines();
    void secondSaveKeepsOneChain();
    void hostThatIsNoAddressIsRefused_data();
    void hostThatIsNoAddressIsRefused();
    void portSwitchDropsTheQueue();
    void portThatCannotOpenIsReported();
    void broadcastFindsAndConfiguresTheBoard();
    void broadcastWithoutBoardSendsNothing();
    void portChoiceTexts_data();
    void portChoiceTexts();

private:
    // Loads the example registers into the pseudo-terminal board, waits until discovery has run
    // once, selects the port and waits until the whole read has unlocked every editor.
    void readExample(Calib& calib, SerialBoard& board);
    // Runs the dialog's look at the clock now rather than at its next tick.
    static void pollReply(const Calib& calib);

    // Test time in milliseconds, compared against FMCalib::kReplyTimeoutMs; only the tests move
    // it.
    qint64 now = 0;
};

// The dialog's clock stands still unless a test moves it, so no read ever
// times out because the machine is slow.
void TestFMCalib::init()
{
    // Questions are answered from queued answers instead of waiting for a click; clear() drops
    // answers and records left from the previous test.
    ModalQuestions::setUnattended(true);
    ModalQuestions::clear();
    now = 0;
    Calib::clock = [this] { return now; };
}

void TestFMCalib::cleanup()
{
    // Clears the shared clock so no dialog made after this test calls a lambda that captures this
    // test object.
    Calib::clock = {};
}

void TestFMCalib::readExample(Calib& calib, SerialBoard& board)
{
    board.loadExample();
    QVERIFY(board.open());
    QTRY_VERIFY_WITH_TIMEOUT(calib.started(), kWaitMs);
    calib.choose(board);
    QTRY_VERIFY_WITH_TIMEOUT(calib.editable(), kWaitMs);
}

void TestFMCalib::serialReadShowsTheBoard_data()
{
    // Answering replies to each read as it arrives; Burst sends all ten replies at once, so the
    // dialog must split a single chunk of input.
    QTest::addColumn<SerialBoard::Mode>("mode");
    QTest::newRow("one reply per read") << SerialBoard::Mode::Answering;
    QTest::newRow("all ten replies at once") << SerialBoard::Mode::Burst;
}

void TestFMCalib::serialReadShowsTheBoard()
{
    QFETCH(SerialBoard::Mode, mode);
    Calib calib;
    SerialBoard board;
    board.setMode(mode);
    readExample(calib, board);
    QCOMPARE(calib.dialog->windowTitle(), QStringLiteral("Modulator v25 an ") + board.path());
    auto* mac = calib.find<QComboBox>(QStringLiteral("mac"));
    QCOMPARE(mac->count(), 1);
    QCOMPARE(mac->currentText(), QStringLiteral("00:12:34:56:78:9A"));
    QCOMPARE(calib.find<QLineEdit>(QStringLiteral("host"))->text(), QStringLiteral("192.168.1.10"));
    QCOMPARE(calib.find<QSpinBox>(QStringLiteral("port"))->value(), 1234);
    QCOMPARE(calib.find<QSpinBox>(QStringLiteral("pll1"))->value(), 100);
    QCOMPARE(calib.find<QSpinBox>(QStringLiteral("pll2"))->value(), -100);
    QCOMPARE(calib.find<QSpinBox>(QStringLiteral("pll1"))->suffix(), QStringLiteral(" Hz"));
    // After a burst the later reads are still on their way.
    QTRY_COMPARE_WITH_TIMEOUT(board.reads(), readsUpTo(9), kWaitMs);
}

void TestFMCalib::foreignIdentityStopsReading()
{
    Calib calib;
    SerialBoard board;
    board.loadExample();
    // Register 0 carries the identity; 1234 is not one of the words knownIdentity accepts.
    board.setRegister(0, 0x1234);
    QVERIFY(board.open());
    LogCapture log(QStringLiteral("Cal: "));
    QTRY_VERIFY_WITH_TIMEOUT(calib.started(), kWaitMs);
    calib.choose(board);
    // Waits until the dialog has logged its handling of the register 0 reply.
    QTRY_VERIFY_WITH_TIMEOUT(log.texts().contains(QStringLiteral("Cal: 0 \"1234\"")), kWaitMs);
    // The next read would have gone out while that reply was handled.
    QCOMPARE(log.texts(QStringLiteral("Cal: > ")), QStringList{QStringLiteral("Cal: > R00")});
    // The board confirms that nothing after R00 reached it.
    QCOMPARE(board.reads(), readsUpTo(0));
    QVERIFY(!calib.anyEditable());
    // Without a known identity the title falls back to the plain dialog name.
    QCOMPARE(calib.dialog->windowTitle(), QStringLiteral("Modulator konfigurieren"));
    calib.save();
    // The save button does nothing on an unidentified board, so no save is logged.
    QVERIFY(log.texts(QStringLiteral("Cal: save")).isEmpty());
}

void TestFMCalib::silentBoardLeavesTheFieldsClosed()
{
    Calib calib;
    SerialBoard board;
    // A silent board never answers, so R00 stays unanswered.
    board.setMode(SerialBoard::Mode::Silent);
    QVERIFY(board.open());
    LogCapture log(QStringLiteral("Cal: "));
    QTRY_VERIFY_WITH_TIMEOUT(calib.started(), kWaitMs);
    calib.choose(board);
    QTRY_COMPARE_WITH_TIMEOUT(board.reads(), readsUpTo(0), kWaitMs);
    QVERIFY(!calib.anyEditable());
    // Choosing a serial port has ended broadcast discovery, so started() reads false.
    QVERIFY(!calib.started());
    calib.save();
    QVERIFY(log.texts(QStringLiteral("Cal: save")).isEmpty());
    QVERIFY(board.writes().isEmpty());
}

void TestFMCalib::pollReply(const Calib& calib)
{
    // Emits the reply timer's timeout by hand, so the dialog compares its wait against the current
    // value of now without waiting for the timer's interval.
    auto* watch = calib.find<QTimer>(QStringLiteral("replyWatch"));
    QVERIFY(watch);
    QMetaObject::invokeMethod(watch, "timeout");
}

void TestFMCalib::silenceEndsTheReading_data()
{
    // lastAnswered is the last register the board replies to; the next read goes unanswered.
    QTest::addColumn<int>("lastAnswered");
    QTest::addColumn<QString>("typedHost");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QByteArrayList>("lines");
    // Shown: host, port, PLL 1, PLL 2 as the fields read after the time-out.
    QTest::newRow("silent after R07, a host typed")
        << 7 << "10.0.0.5" << QStringList{"192.168.1.10", "1234", "", ""}
        << QByteArrayList{"W050A00", "W060005", "W0704D2", "WFF0000"};
    // Only host and port were read, and nothing was typed, so the save writes back the address and
    // port as read and no offsets.
    QTest::newRow("silent after R07, nothing typed")
        << 7 << "" << QStringList{"192.168.1.10", "1234", "", ""}
        << QByteArrayList{"W05C0A8", "W06010A", "W0704D2", "WFF0000"};
    QTest::newRow("silent after R08: the first offset goes back as read")
        << 8 << "" << QStringList{"192.168.1.10", "1234", "100", ""}
        << QByteArrayList{"W05C0A8", "W06010A", "W0704D2", "W080032", "WFF0000"};
    // Silence after R03 means no address, port or offset was read; only the typed host is written,
    // and no port line is sent because the port field has no value.
    QTest::newRow("silent after R03, a host typed")
        << 3 << "10.1.2.3" << QStringList{"", "", "", ""}
        << QByteArrayList{"W050A01", "W060203", "WFF0000"};
}

// A board that falls silent part-way: after the time-out the fields open
// with what was read and the rest empty, and a save writes only what was
// read or typed.
void TestFMCalib::silenceEndsTheReading()
{
    QFETCH(int, lastAnswered);
    QFETCH(QString, typedHost);
    QFETCH(QStringList, shown);
    QFETCH(QByteArrayList, lines);
    Calib calib;
    SerialBoard board;
    board.loadExample();
    board.stopAfter(lastAnswered);
    QVERIFY(board.open());
    QTRY_VERIFY_WITH_TIMEOUT(calib.started(), kWaitMs);
    calib.choose(board);
    // The read after the last answered register has gone out and is waiting for a reply.
    QTRY_COMPARE_WITH_TIMEOUT(board.reads(), readsUpTo(lastAnswered + 1), kWaitMs);

    // One millisecond short of the time-out nothing may change: fields stay locked and no question
    // is asked.
    now += FMCalib::kReplyTimeoutMs - 1;
    pollReply(calib);
    QVERIFY(!calib.anyEditable());
    QVERIFY(ModalQuestions::asked().isEmpty());

    now += 1;
    // The question is asked within the next poll, so its answer must be queued first.
    ModalQuestions::setNextAnswer(QMessageBox::Ok);
    pollReply(calib);
    QVERIFY(calib.editable());
    QCOMPARE(ModalQuestions::asked(), QStringList{QStringLiteral("Keine Antwort")});
    QVERIFY(ModalQuestions::askedTexts().constFirst().contains(board.path()));
    // cleanText() is empty for a spin box that never got a value; value() would show its minimum
    // instead.
    const QStringList fields{
        calib.find<QLineEdit>(QStringLiteral("host"))->text(),
        calib.find<QSpinBox>(QStringLiteral("port"))->cleanText(),
        calib.find<QSpinBox>(QStringLiteral("pll1"))->cleanText(),
        calib.find<QSpinBox>(QStringLiteral("pll2"))->cleanText(),
    };
    QCOMPARE(fields, shown);

    // Passing through an empty field gives it no value.
    calib.find<QSpinBox>(QStringLiteral("pll2"))->setFocus();
    calib.find<QSpinBox>(QStringLiteral("port"))->setFocus();
    if (!typedHost.isEmpty())
        calib.typeHost(typedHost);
    LogCapture log(QStringLiteral("Cal: "));
    calib.save();
    // Waits for every write to be logged, then for the pacer to stop, before comparing what the
    // board received.
    QTRY_COMPARE_WITH_TIMEOUT(log.texts(QStringLiteral("Cal: w ")).size(), lines.size(), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!calib.find<QTimer>(QStringLiteral("pacer"))->isActive(), kWaitMs);
    QCOMPARE(board.writes(), lines);
    // Every queued answer was used, so exactly the expected questions were asked.
    QCOMPARE(ModalQuestions::unanswered(), 0);
}

void TestFMCalib::onlyTypedFieldsGetAValue_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("written");
    // Turning the wheel over the field, or tabbing into it first, must not give the empty field a
    // value; clicking into it or typing does.
    QTest::newRow("a wheel notch over it") << "wheel" << false;
    QTest::newRow("a wheel notch after tabbing to it") << "focus and wheel" << false;
    QTest::newRow("a click into it and a notch") << "click and wheel" << true;
    QTest::newRow("typed") << "typed" << true;
}

// The board fell silent before its first offset was read, so that field is
// empty: only what the operator typed or clicked into gives it a value to
// write, never a wheel turned over it.
void TestFMCalib::onlyTypedFieldsGetAValue()
{
    QFETCH(QString, how);
    QFETCH(bool, written);
    Calib calib;
    SerialBoard board;
    board.loadExample();
    board.stopAfter(7);
    QVERIFY(board.open());
    QTRY_VERIFY_WITH_TIMEOUT(calib.started(), kWaitMs);
    calib.choose(board);
    // R08, the first offset, went unanswered, so pll1 never got a value from the board.
    QTRY_COMPARE_WITH_TIMEOUT(board.reads(), readsUpTo(8), kWaitMs);
    now += FMCalib::kReplyTimeoutMs;
    ModalQuestions::setNextAnswer(QMessageBox::Ok);
    pollReply(calib);
    QVERIFY(calib.editable());
    auto* pll1 = calib.find<QSpinBox>(QStringLiteral("pll1"));
    QCOMPARE(pll1->cleanText(), QString());

    if (how == QLatin1String("wheel")) {
        // turnWheel sends one wheel notch to the spin box.
        turnWheel(pll1, 1);
        QCOMPARE(pll1->cleanText(), QString());
    } else if (how == QLatin1String("focus and wheel")) {
        pll1->setFocus(Qt::TabFocusReason);
        turnWheel(pll1, 1);
    } else if (how == QLatin1String("click and wheel")) {
        // Clicking into the line edit counts as the operator taking up the field, so the wheel
        // notch after it sets a value.
        QTest::mouseClick(pll1->findChild<QLineEdit*>(), Qt::LeftButton);
        turnWheel(pll1, 1);
    } else {
        QTest::mouseClick(pll1->findChild<QLineEdit*>(), Qt::LeftButton);
        // The click shows the unit; the number goes before it.
        QTest::keyClick(pll1, Qt::Key_Home);
        QTest::keyClicks(pll1, QStringLiteral("50"));
        QCOMPARE(pll1->value(), 50);
    }
    QByteArrayList lines{"W05C0A8", "W06010A", "W0704D2"};
    // The expected line is derived from whatever value the field ended with, so the wheel case
    // does not depend on the size of its step.
    if (written)
        lines.append("W08" + BoardConfigLines::pllWord(pll1->value()).toLatin1());
    lines.append("WFF0000");
    LogCapture log(QStringLiteral("Cal: "));
    calib.save();
    QTRY_COMPARE_WITH_TIMEOUT(log.texts(QStringLiteral("Cal: w ")).size(), lines.size(), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!calib.find<QTimer>(QStringLiteral("pacer"))->isActive(), kWaitMs);
    QCOMPARE(board.writes(), lines);
    QCOMPARE(ModalQuestions::unanswered(), 0);
}

// Whatever device sits on a port where no board ever named itself gets
// nothing: the fields stay locked after the time-out and a save sends no
// line, even when the form's values were filled in by hand.
void TestFMCalib::noBoardOnThePortGetsNothing()
{
    Calib calib;
    SerialBoard board;
    board.setMode(SerialBoard::Mode::Silent);
    QVERIFY(board.open());
    QTRY_VERIFY_WITH_TIMEOUT(calib.started(), kWaitMs);
    calib.choose(board);
    QTRY_COMPARE_WITH_TIMEOUT(board.reads(), readsUpTo(0), kWaitMs);
    now += FMCalib::kReplyTimeoutMs;
    ModalQuestions::setNextAnswer(QMessageBox::Ok);
    pollReply(calib);
    QCOMPARE(ModalQuestions::asked(), QStringList{QStringLiteral("Keine Antwort")});
    QVERIFY(ModalQuestions::askedTexts().constFirst().contains(board.path()));
    QVERIFY(!calib.anyEditable());

    // Values are set through code rather than typed. With no board ever identified they must still
    // not reach the port.
    calib.find<QLineEdit>(QStringLiteral("host"))->setText(QStringLiteral("192.168.1.10"));
    calib.find<QSpinBox>(QStringLiteral("pll1"))->setValue(100);
    LogCapture log(QStringLiteral("Cal: "));
    // accept() is tried as well as the button, so neither path writes anything.
    calib.dialog->accept();
    // The first line of a sequence goes out at once, before any pacing.
    QVERIFY(log.texts(QStringLiteral("Cal: w ")).isEmpty());
    QVERIFY(log.texts(QStringLiteral("Cal: save")).isEmpty());
    // No sequence was queued, so the pacer never started.
    QVERIFY(!calib.find<QTimer>(QStringLiteral("pacer"))->isActive());
    QVERIFY(board.writes().isEmpty());
    QCOMPARE(ModalQuestions::unanswered(), 0);
}

// Board B, silent after R07, shows nothing of board A's offsets, and a
// save sends it none of them.
void TestFMCalib::portSwitchStartsEmpty()
{
    Calib calib;
    SerialBoard first;
    readExample(calib, first);
    SerialBoard second;
    second.loadExample();
    // Board B's registers give 10.0 and 0.7 for the address and 4321 (0x10E1) for the port,
    // different from board A's.
    second.setRegister(5, 0x0A00);
    second.setRegister(6, 0x0007);
    second.setRegister(7, 4321);
    second.stopAfter(7);
    QVERIFY(second.open());
    calib.choose(second);
    QTRY_COMPARE_WITH_TIMEOUT(second.reads(), readsUpTo(8), kWaitMs);
    // Board A's offsets are cleared as soon as the switch happens, before B's read times out.
    QCOMPARE(calib.find<QSpinBox>(QStringLiteral("pll1"))->cleanText(), QString());
    QCOMPARE(calib.find<QSpinBox>(QStringLiteral("pll2"))->cleanText(), QString());
    now += FMCalib::kReplyTimeoutMs;
    ModalQuestions::setNextAnswer(QMessageBox::Ok);
    pollReply(calib);
    QVERIFY(calib.editable());
    QCOMPARE(calib.find<QLineEdit>(QStringLiteral("host"))->text(), QStringLiteral("10.0.0.7"));
    QCOMPARE(calib.find<QSpinBox>(QStringLiteral("port"))->value(), 4321);
    QCOMPARE(calib.find<QSpinBox>(QStringLiteral("pll1"))->cleanText(), QString());
    // A step key on the emptied field starts from nothing of board A's.
    QTest::keyClick(calib.find<QSpinBox>(QStringLiteral("pll2")), Qt::Key_Up);
    QVERIFY(calib.find<QSpinBox>(QStringLiteral("pll2"))->value() != -100);
    // Clearing pll2 again after the step key leaves both offsets without a value, so no W08 or W09
    // line is expected.
    calib.find<QSpinBox>(QStringLiteral("pll2"))->clear();
    calib.save();
    const QByteArrayList lines{"W050A00", "W060007", "W0710E1", "WFF0000"};
    QTRY_COMPARE_WITH_TIMEOUT(second.writes(), lines, kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!calib.find<QTimer>(QStringLiteral("pacer"))->isActive(), kWaitMs);
    QCOMPARE(second.writes(), lines);
    // Board A, no longer selected, receives none of B's lines.
    QVERIFY(first.writes().isEmpty());
    QCOMPARE(ModalQuestions::unanswered(), 0);
}

void TestFMCalib::saveWritesPacedLines_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("zeroOffsets");
    QTest::addColumn<QByteArrayList>("lines");
    // Zeroed offsets are still written as 0000 lines, unlike offsets that were never given.
    QTest::newRow("offsets set to 0")
        << "192.168.1.10" << true
        << QByteArrayList{"W05C0A8", "W06010A", "W0704D2", "W080000", "W090000", "WFF0000"};
    QTest::newRow("offsets as read")
        << "192.168.1.10" << false
        << QByteArrayList{"W05C0A8", "W06010A", "W0704D2", "W080032", "W09FFCE", "WFF0000"};
    QTest::newRow("new address") << "10.1.2.3" << true
                                 << QByteArrayList{"W050A01", "W060203", "W0704D2",
                                                   "W080000", "W090000", "WFF0000"};
}

void TestFMCalib::saveWritesPacedLines()
{
    QFETCH(QString, host);
    QFETCH(bool, zeroOffsets);
    QFETCH(QByteArrayList, lines);
    Calib calib;
    SerialBoard board;
    readExample(calib, board);
    // The host is typed even when it is unchanged, so every row goes through key input.
    calib.typeHost(host);
    if (zeroOffsets) {
        calib.find<QSpinBox>(QStringLiteral("pll1"))->setValue(0);
        calib.find<QSpinBox>(QStringLiteral("pll2"))->setValue(0);
    }
    LogCapture log(QStringLiteral("Cal: "));
    calib.save();
    QTRY_COMPARE_WITH_TIMEOUT(board.writes(), lines, kWaitMs);
    verifyPaced(log);
    // The board applied the port write, not just received the line.
    QCOMPARE(board.registerValue(7), quint16(1234));
    QCOMPARE(board.registerValue(8), quint16(zeroOffsets ? 0 : 0x32));
    // Saving does not close the dialog.
    QVERIFY(calib.dialog->isVisible());
}

void TestFMCalib::hostThatIsNoAddressIsRefused_data()
{
    QTest::addColumn<bool>("broadcast");
    QTest::addColumn<QString>("host");
    const QList<std::pair<const char*, QString>> hosts{
        {"letters", QStringLiteral("abc")},
        {"empty", QString()},
        {"an octet above 255", QStringLiteral("192.168.1.300")},
        {"three numbers", QStringLiteral("192.168.1")},
        {"five numbers", QStringLiteral("192.168.1.10.5")},
        {"a blank in an octet", QStringLiteral("192.168.1. 10")},
        {"a signed octet", QStringLiteral("192.168.+1.10")},
        {"nobody", QStringLiteral("0.0.0.0")},
        {"everybody", QStringLiteral("255.255.255.255")},
        {"the first multicast group", QStringLiteral("224.0.0.0")},
        {"the last multicast group", QStringLiteral("239.255.255.255")},
        {"the reserved block", QStringLiteral("240.0.0.1")},
    };
    for (bool broadcast : {false, true})
        for (const auto& [name, host] : hosts) {
            // On the serial line an emptied host writes no address at all.
            if (!broadcast && host.isEmpty())
                continue;
            QTest::addRow("%s, %s", broadcast ? "broadcast" : "serial line", name)
                << broadcast << host;
        }
}

// The refused save sends nothing: the good save after it is the first and
// only thing the board receives.
void TestFMCalib::hostThatIsNoAddressIsRefused()
{
    QFETCH(bool, broadcast);
    QFETCH(QString, host);
    const QString good = QStringLiteral("192.168.1.99");
    if (broadcast) {
        BoardEmulator emulator;
        QVERIFY(emulator.start());
        emulator.setMac({0x00, 0x50, 0xC2, 0xAA, 0x01, 0x2C});
        emulator.setAnnouncedAddress(0xC0A80114, 21000);
        Calib calib(emulator.port(), {QHostAddress(QHostAddress::LocalHost)});
        // The dialog's fields are filled only once the emulator's board shows up in the MAC list.
        QTRY_COMPARE_WITH_TIMEOUT(calib.find<QComboBox>(QStringLiteral("mac"))->count(), 1,
                                  kWaitMs);
        calib.typeHost(host);
        ModalQuestions::setNextAnswer(QMessageBox::Ok);
        calib.save();
        QCOMPARE(ModalQuestions::asked(), QStringList{QStringLiteral("IP-Adresse ungültig")});
        QVERIFY(ModalQuestions::askedTexts().constFirst().contains(host));
        calib.typeHost(good);
        calib.save();
        QTRY_COMPARE_WITH_TIMEOUT(emulator.countOfType(BoardEmulator::NetConfig), 1, kWaitMs);
        QCOMPARE(emulator.receivedOfType(BoardEmulator::NetConfig).first().configIpv4, 0xC0A80163u);
    } else {
        Calib calib;
        SerialBoard board;
        readExample(calib, board);
        calib.typeHost(host);
        ModalQuestions::setNextAnswer(QMessageBox::Ok);
        calib.save();
        QCOMPARE(ModalQuestions::asked(), QStringList{QStringLiteral("IP-Adresse ungültig")});
        QVERIFY(ModalQuestions::askedTexts().constFirst().contains(host));
        calib.typeHost(good);
        calib.save();
        // Only register 06 changes from the read values: 0163 is 1.99.
        const QByteArrayList sequence{"W05C0A8", "W060163", "W0704D2",
                                      "W080032", "W09FFCE", "WFF0000"};
        QTRY_COMPARE_WITH_TIMEOUT(board.writes(), sequence, kWaitMs);
    }
    QCOMPARE(ModalQuestions::unanswered(), 0);
}

// A second save while the first sequence goes out replaces its rest and
// keeps the one pace.
void TestFMCalib::secondSaveKeepsOneChain()
{
    Calib calib;
    SerialBoard board;
    readExample(calib, board);
    LogCapture log(QStringLiteral("Cal: "));
    // The first save writes its first line at once; the second save, made right after, drops the
    // rest of the first sequence and queues its own.
    calib.save();
    calib.save();
    const QByteArrayList sequence{"W05C0A8", "W06010A", "W0704D2", "W080032", "W09FFCE", "WFF0000"};
    // W05C0A8 arrives twice: once from the first save and again at the start of the full second
    // sequence.
    QTRY_COMPARE_WITH_TIMEOUT(board.writes(), QByteArrayList{"W05C0A8"} + sequence, kWaitMs);
    // The second sequence's first line also waits for the pace after the first save's line.
    verifyPaced(log);
    QCOMPARE(log.texts(QStringLiteral("Cal: save")).size(), 2);
}

void TestFMCalib::portSwitchDropsTheQueue()
{
    Calib calib;
    SerialBoard first;
    readExample(calib, first);
    SerialBoard second;
    second.loadExample();
    second.setRegister(7, 4321);
    QVERIFY(second.open());
    LogCapture log(QStringLiteral("Cal: "));
    // The save writes its first line at once, and the port switch right after drops the rest of
    // the queue.
    calib.save();
    calib.choose(second);
    QTRY_VERIFY_WITH_TIMEOUT(calib.editable(), kWaitMs);
    QCOMPARE(calib.find<QSpinBox>(QStringLiteral("port"))->value(), 4321);
    // The new port sees only the ten reads; none of the save's queued lines moved over to it.
    QCOMPARE(second.received(), readsUpTo(9));
    QVERIFY(!calib.find<QTimer>(QStringLiteral("pacer"))->isActive());
    QCOMPARE(log.texts(QStringLiteral("Cal: w ")), QStringList{QStringLiteral("Cal: w W05C0A8")});
    // The one line already written may or may not have reached the first board before its port
    // closed.
    QVERIFY(first.writes().size() <= 1);
}

void TestFMCalib::portThatCannotOpenIsReported()
{
    Calib calib;
    QTRY_VERIFY_WITH_TIMEOUT(calib.started(), kWaitMs);
    auto* com = calib.find<QComboBox>(QStringLiteral("com"));
    // A path that cannot exist, so opening it fails.
    const QString missing = QStringLiteral("/nonexistent/ttyQ9");
    com->addItem(missing + QStringLiteral(" (gone)"), missing);
    // The error question is asked as soon as the selection changes, so its answer is queued before
    // it.
    ModalQuestions::setNextAnswer(QMessageBox::Ok);
    com->setCurrentIndex(com->count() - 1);
    QCOMPARE(ModalQuestions::asked(), QStringList{QStringLiteral("Port Fehler")});
    QVERIFY(!calib.anyEditable());
    // A failed open leaves the form locked, and broadcast discovery is not running either.
    QVERIFY(!calib.started());
    QCOMPARE(ModalQuestions::unanswered(), 0);
}

void TestFMCalib::broadcastFindsAndConfiguresTheBoard()
{
    BoardEmulator emulator;
    QVERIFY(emulator.start());
    emulator.setMac({0x00, 0x50, 0xC2, 0xAA, 0x01, 0x2C});
    emulator.setAnnouncedAddress(0xC0A80114, 21000);
    Calib calib(emulator.port(), {QHostAddress(QHostAddress::LocalHost)});
    QSignalSpy found(calib.discover, &FMDiscover::found);
    auto* save = calib.find<QPushButton>(QStringLiteral("Bset"));
    auto* mac = calib.find<QComboBox>(QStringLiteral("mac"));
    auto* host = calib.find<QLineEdit>(QStringLiteral("host"));
    auto* port = calib.find<QSpinBox>(QStringLiteral("port"));
    // Save stays disabled until a board has been found.
    QVERIFY(!save->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(mac->count(), 1, kWaitMs);
    QCOMPARE(mac->currentText(), QStringLiteral("00:50:C2:AA:01:2C"));
    QCOMPARE(host->text(), QStringLiteral("192.168.1.20"));
    QCOMPARE(port->value(), 21000);
    QVERIFY(save->isEnabled() && host->isEnabled() && port->isEnabled());
    // Over the broadcast path only host and port are editable; the offsets stay locked.
    QVERIFY(!calib.find<QSpinBox>(QStringLiteral("pll1"))->isEnabled());

    // The same board from another address changes nothing.
    emulator.setAnnouncedAddress(0xC0A80115, 21001);
    // Counting earlier answers lets the wait detect the new one, which the dialog must ignore
    // because the MAC is already listed.
    const qsizetype answers = found.size();
    calib.discover->sendDiscover();
    QTRY_VERIFY_WITH_TIMEOUT(found.size() > answers, kWaitMs);
    QCOMPARE(mac->count(), 1);
    QCOMPARE(host->text(), QStringLiteral("192.168.1.20"));
    QCOMPARE(port->value(), 21000);

    calib.typeHost(QStringLiteral("192.168.1.99"));
    port->setValue(21005);
    calib.save();
    QTRY_COMPARE_WITH_TIMEOUT(emulator.countOfType(BoardEmulator::NetConfig), 1, kWaitMs);
    const auto config = emulator.receivedOfType(BoardEmulator::NetConfig).first();
    QCOMPARE(config.configMac, (std::array<quint8, 6>{0x00, 0x50, 0xC2, 0xAA, 0x01, 0x2C}));
    QCOMPARE(config.configIpv4, 0xC0A80163u);
    QCOMPARE(config.configPort, quint16(21005));
    QVERIFY(calib.dialog->isVisible());
}

void TestFMCalib::broadcastWithoutBoardSendsNothing()
{
    BoardEmulator emulator;
    QVERIFY(emulator.start());
    // The emulator receives discovery requests but answers none, so no MAC is ever listed.
    emulator.setAnswerDiscovery(false);
    Calib calib(emulator.port(), {QHostAddress(QHostAddress::LocalHost)});
    QTRY_VERIFY_WITH_TIMEOUT(emulator.countOfType(BoardEmulator::Discover) >= 1, kWaitMs);
    QVERIFY(!calib.find<QPushButton>(QStringLiteral("Bset"))->isEnabled());
    // Saving without a MAC address has nothing to address.
    calib.dialog->accept();
    // The second request gives any datagram sent by accept() time to reach the emulator before the
    // count is checked.
    calib.discover->sendDiscover();
    QTRY_VERIFY_WITH_TIMEOUT(emulator.countOfType(BoardEmulator::Discover) >= 2, kWaitMs);
    QCOMPARE(emulator.countOfType(BoardEmulator::NetConfig), 0);
}

void TestFMCalib::portChoiceTexts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("shown");
    // A description that is empty or only blank shows the port name alone; otherwise it is added
    // in brackets.
    QTest::newRow("without description, no empty brackets") << "ttyS0"
                                                            << ""
                                                            << "ttyS0";
    QTest::newRow("blank description") << "ttyS1"
                                       << " "
                                       << "ttyS1";
    QTest::newRow("with description") << "ttyUSB0"
                                      << "FT232R USB UART"
                                      << "ttyUSB0 (FT232R USB UART)";
}

void TestFMCalib::portChoiceTexts()
{
    QFETCH(QString, name);
    QFETCH(QString, description);
    QFETCH(QString, shown);
    QCOMPARE(FMCalib::portText(name, description), shown);
}

// A full application object, unlike the first file's guiless main, because these tests create
// widgets and send them input.
QTEST_MAIN(TestFMCalib)
#include "tst_fmcalib.moc"
