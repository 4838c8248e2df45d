// The board tile's colour for each state, on the diagonal and off it, and
// its take-over question against the board emulator on 127.0.0.1.
#include "BoardEmulator.h"
#include "board/FMBoard.h"
#include "channels/ChannelView.h"
#include "gui/FMUnlock.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

class TestChannelView : public QObject
{
    Q_OBJECT

private slots:
    void stateColours_data();
    void stateColours();
    void takeOverQuestionNamesTheHolderNow();
};

void TestChannelView::stateColours_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("state");
    QTest::addColumn<QRgb>("colour");
    QTest::addColumn<bool>("darker");
    for (int number = 0; number < 4; ++number) {
        const bool darker = number == 1 || number == 2;
        QTest::addRow("tile %d offline", number) << number << 1 << QRgb(0x3030F0) << darker;
        QTest::addRow("tile %d asked", number) << number << 2 << QRgb(0xFF0000) << darker;
        QTest::addRow("tile %d online", number) << number << 3 << QRgb(0xD0D0D0) << darker;
    }
    QTest::newRow("before any report") << 0 << 0 << QRgb(0x3030F0) << false;
    QTest::newRow("an unknown state reads as online") << 3 << 9 << QRgb(0xD0D0D0) << false;
}

void TestChannelView::stateColours()
{
    QFETCH(int, number);
    QFETCH(int, state);
    QFETCH(QRgb, colour);
    QFETCH(bool, darker);
    QWidget page;
    page.setPalette(QPalette(QColor(0x40, 0x80, 0xC0)));
    ChannelView tile(number, &page);
    QVERIFY(tile.autoFillBackground());
    const QColor base = page.palette().color(QPalette::Window);
    tile.setState(state);
    QCOMPARE(tile.state(), state);
    QColor c(colour);
    if (darker)
        c = c.darker(142);
    const QColor expected((base.red() + c.red()) / 2, (base.green() + c.green()) / 2,
                          (base.blue() + c.blue()) / 2, 255);
    QCOMPARE(tile.palette().color(QPalette::Window), expected);
    QCOMPARE(tile.grab().toImage().pixelColor(5, 5), expected);
    // Another state starts from the base colour again, not from the last.
    tile.setState(1);
    tile.setState(state);
    QCOMPARE(tile.palette().color(QPalette::Window), expected);
}

// A third host takes the lock while the question is open: the question
// names it, and the answer takes the board from the host it names. A board
// lost while asked closes the question, as the window's tile does.
void TestChannelView::takeOverQuestionNamesTheHolderNow()
{
    constexpr int kWaitMs = 30000;
    BoardEmulator emulator;
    emulator.setLockHolder(0x0A000009, 21000, QByteArray("\x42", 1) + "first@host");
    QVERIFY(emulator.start());
    FMBoard board(0, 0u, 52u);
    ChannelView tile(0);
    connect(&board, &FMBoard::userUnlock, &tile, [&tile, &board] { tile.askUnlock(&board); });
    connect(&board, &FMBoard::online, &tile, [&tile] { tile.setState(ChannelView::Online); });
    connect(&board, &FMBoard::offline, &tile, [&tile] { tile.setState(ChannelView::Offline); });
    BoardIP address;
    address.ipv4 = emulator.ipv4();
    address.port = emulator.port();
    board.connectTo(address);
    FMUnlock* question = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((question = tile.findChild<FMUnlock*>()) && question->isVisible(),
                             kWaitMs);
    const auto shown = [question] {
        return question->findChild<QLabel*>(QStringLiteral("label"))->text();
    };
    QVERIFY(shown().contains(QStringLiteral("10.0.0.9 : 21000")));

    emulator.setLockHolder(0x0A00000B, 21002, QByteArray("\x17", 1) + "third@host");
    QTRY_VERIFY_WITH_TIMEOUT(shown().contains(QStringLiteral("10.0.0.11 : 21002")), kWaitMs);
    QVERIFY(!shown().contains(QStringLiteral("10.0.0.9")));
    QTest::mouseClick(question->findChild<QPushButton*>(QStringLiteral("Bunlock")), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(tile.state(), int(ChannelView::Online), kWaitMs);
    QCOMPARE(emulator.countOfType(BoardEmulator::Unlock), 1);
    QCOMPARE(emulator.lockIdentity(), board.lockRecord().holderIdentity);

    // Another host takes it over; the board falls silent while asked.
    emulator.setLockHolder(0x0A00000C, 21003, QByteArray("\x23", 1) + "fourth@host");
    QTRY_VERIFY_WITH_TIMEOUT(question->isVisible(), 120000);
    QVERIFY(shown().contains(QStringLiteral("10.0.0.12 : 21003")));
    emulator.setSilent(true);
    QTRY_VERIFY_WITH_TIMEOUT(!question->isVisible(), kWaitMs);
    QCOMPARE(tile.state(), int(ChannelView::Offline));
    QCOMPARE(emulator.countOfType(BoardEmulator::Unlock), 1);
    board.stop();
    board.wait();
}

QTEST_MAIN(TestChannelView)
#include "tst_channelview.moc"
