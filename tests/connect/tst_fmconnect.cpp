// The connection dialog: its board list against the board emulator's
// discovery answers on 127.0.0.1, the colours and tips of the four lists,
// choosing a board per position by double-click, and what it hands on.
#include "BoardEmulator.h"
#include "LogCapture.h"
#include "WheelNotches.h"

#include "board/FMDiscover.h"
#include "board/LocalNetworks.h"
#include "connect/FMConnect.h"
#include "connect/FMConnectModel.h"
#include "gui/StatusColours.h"

#include <QApplication>
#include <QPalette>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

#include <memory>

namespace {

// Upper bound for every QTRY wait below. The waits return as soon as the condition holds, so this
// only matters when discovery answers are slow or never come.
constexpr int kWaitMs = 30000;
constexpr quint32 kLoopback = 0x7F000001;

// Builds a board entry whose MAC carries the box number in its last two bytes, high byte first:
// box 300 gives 0x01, 0x2C and box 7 gives 0x00, 0x07. Box 0 gets an empty MAC instead, the same
// form a row added by hand has in addStopsAtFive.
BoardIP board(int box, quint32 ipv4, quint16 port)
{
    BoardIP address;
    address.ipv4 = ipv4;
    address.port = port;
    address.mac = {0x00, 0x50, 0xC2, 0x11, quint8(box >> 8), quint8(box & 0xFF)};
    if (box == 0)
        address.mac = {};
    return address;
}

// The dialog with a discoverer that reaches only the emulator, or nothing.
struct Connect
{
    // The discoverer is handed to the dialog through its constructor. With no broadcast addresses
    // it sends nowhere, so only tests that pass the loopback address and the emulator's port get
    // answers. The dialog is shown so the visibility, focus and mouse checks work.
    Connect(int count, const QList<BoardIP>& stored, quint16 discoverPort = 9,
            const QList<QHostAddress>& broadcasts = {})
    {
        discover = new FMDiscover(0, discoverPort);
        discover->setBroadcastAddresses(broadcasts);
        dialog = std::make_unique<FMConnect>(count, stored, nullptr, discover);
        dialog->show();
    }

    QTableView* view(int position) const
    {
        // The four tables are found by object name m1 to m4, so position 0 is m1.
        return dialog->findChild<QTableView*>(QStringLiteral("m%1").arg(position + 1));
    }

    QVariant cell(int position, int row, int column, int role) const
    {
        // Reads straight from the position's model, not the view, so roles such as BackgroundRole
        // and the model's own kSelectionTipRole can be checked without painting.
        FMConnectModel* model = dialog->model(position);
        return model->data(model->index(row, column), role);
    }

    // A double-click as the user makes it: the press that sets the pressed
    // cell comes first.
    void doubleClick(int position, int row) const
    {
        QTableView* table = view(position);
        // Cells are aimed at by the centre of their rectangle in column 0, the box column.
        const QRect rect = table->visualRect(table->model()->index(row, 0));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, rect.center());
    }

    QList<int> selectedRows() const
    {
        QList<int> rows;
        // One entry per position, -1 where the position holds no chosen row.
        for (int p = 0; p < FMConnect::kPositions; ++p)
            rows.append(dialog->model(p)->selectedRow());
        return rows;
    }

    template <typename T> T* find(const QString& name) const { return dialog->findChild<T*>(name); }

    FMDiscover* discover;
    std::unique_ptr<FMConnect> dialog;
};

} // namespace

// Each slot builds its own dialog through Connect, so no dialog state passes from one test to the
// next.
class TestFMConnect : public QObject
{
    Q_OBJECT

private slots:
    void foundBoardTurnsGreen();
    void discoveryMerges_data();
    void discoveryMerges();
    void duplicateAddressesAreRed();
    void cellTexts();
    void edits_data();
    void edits();
    void addStopsAtFive();
    void choosingPositions();
    void positionsShownByCount();
    void countTurnsOnlyOnceClicked_data();
    void countTurnsOnlyOnceClicked();
    void connectHandsOnTheChoice();
    void closeHandsOnNothing();
};

void TestFMConnect::foundBoardTurnsGreen()
{
    // The emulator's MAC ends in 0x01, 0x2C like box 300's entry, and that entry is stored at the
    // emulator's own address and port.
    BoardEmulator emulator;
    QVERIFY(emulator.start());
    emulator.setMac({0x00, 0x50, 0xC2, 0xAA, 0x01, 0x2C});
    const QList<BoardIP> stored{board(300, kLoopback, emulator.port()),
                                board(7, 0x0A000007, 21000)};
    // Count 2, box 300 stored first and box 7 second, with discovery aimed at the emulator on
    // localhost.
    Connect connect(2, stored, emulator.port(), {QHostAddress(QHostAddress::LocalHost)});
    // Position 1 is read because its chosen row is row 1, so its row 0 shows the found state and
    // not the selection colours; before any answer that row has no background.
    QVERIFY(!connect.cell(1, 0, 1, Qt::BackgroundRole).isValid());
    QTRY_COMPARE_WITH_TIMEOUT(connect.cell(1, 0, 1, Qt::BackgroundRole).value<QColor>(),
                              statusGreen, kWaitMs);
    // In position 2 the found row is green in every column, while box 7, which nothing answers
    // for, stays without a background.
    for (int column = 0; column < FMConnectModel::kColumns; ++column) {
        QCOMPARE(connect.cell(2, 0, column, Qt::BackgroundRole).value<QColor>(), statusGreen);
        QVERIFY(!connect.cell(2, 1, column, Qt::BackgroundRole).isValid());
    }
    // The chosen row of its own position shows in the selection's colours
    // and in bold.
    QCOMPARE(connect.cell(0, 0, 0, Qt::BackgroundRole).value<QColor>(),
             QApplication::palette().color(QPalette::Highlight));
    QCOMPARE(connect.cell(0, 0, 0, Qt::ForegroundRole).value<QColor>(),
             QApplication::palette().color(QPalette::HighlightedText));
    QVERIFY(connect.cell(0, 0, 1, Qt::FontRole).value<QFont>().bold());
    // Row 0 is not position 1's choice, so no font is set there at all.
    QVERIFY(!connect.cell(1, 0, 1, Qt::FontRole).isValid());
    // An answer that matches a stored entry leaves the board list as it was.
    QCOMPARE(connect.dialog->boardList(), stored);
}

void TestFMConnect::discoveryMerges_data()
{
    QTest::addColumn<QList<BoardIP>>("stored");
    QTest::addColumn<QList<BoardIP>>("merged");
    QTest::addColumn<QString>("logged");
    const BoardIP answer = board(300, kLoopback, 21000);
    QTest::newRow("a known box at a new address follows it")
        << QList<BoardIP>{board(7, 0x0A000007, 1), board(300, 0x0A000005, 20000)}
        << QList<BoardIP>{board(7, 0x0A000007, 1), answer} << "Con: newip";
    QTest::newRow("a row added by hand takes MAC and port")
        << QList<BoardIP>{board(0, kLoopback, 1234)} << QList<BoardIP>{answer} << "Con: boxnr";
    // Same box, same address, port 999: the stored port is kept and nothing is logged.
    QTest::newRow("a known box at its address keeps its port")
        << QList<BoardIP>{board(300, kLoopback, 999)} << QList<BoardIP>{board(300, kLoopback, 999)}
        << "";
    // Box 5 at the answering address is not box 300, so the answer becomes a second row.
    QTest::newRow("another box at the same address is appended")
        << QList<BoardIP>{board(5, kLoopback, 21000)}
        << QList<BoardIP>{board(5, kLoopback, 21000), answer} << "";
    // With no stored boards the answer is the whole list.
    QTest::newRow("an unknown board is appended")
        << QList<BoardIP>{} << QList<BoardIP>{answer} << "";
}

void TestFMConnect::discoveryMerges()
{
    QFETCH(QList<BoardIP>, stored);
    QFETCH(QList<BoardIP>, merged);
    QFETCH(QString, logged);
    BoardEmulator emulator;
    QVERIFY(emulator.start());
    emulator.setMac(board(300, 0, 0).mac);
    emulator.setAnnouncedAddress(kLoopback, 21000);
    // Captures log lines starting with "Con: " so the merge messages can be counted.
    LogCapture log(QStringLiteral("Con: "));
    Connect connect(4, stored, emulator.port(), {QHostAddress(QHostAddress::LocalHost)});
    // The found signals tell when an answer has been handled, because in some cases the list
    // already equals merged before any answer.
    QSignalSpy found(connect.discover, &FMDiscover::found);
    QTRY_VERIFY_WITH_TIMEOUT(found.size() >= 1, kWaitMs);
    QCOMPARE(connect.dialog->boardList(), merged);
    const QStringList merges =
        log.texts(QStringLiteral("Con: newip")) + log.texts(QStringLiteral("Con: boxnr"));
    // Each case logs at most one merge message, and none where logged is empty.
    QCOMPARE(merges.size(), logged.isEmpty() ? 0 : 1);
    if (!logged.isEmpty())
        QVERIFY2(merges.first().startsWith(logged), qPrintable(merges.first()));
    // A second answer of the same board changes nothing more.
    connect.discover->sendDiscover();
    QTRY_VERIFY_WITH_TIMEOUT(found.size() >= 2, kWaitMs);
    QCOMPARE(connect.dialog->boardList(), merged);
    // The view shows one row per board, so a repeated answer adds no row.
    QCOMPARE(connect.view(0)->model()->rowCount(), merged.size());
}

void TestFMConnect::duplicateAddressesAreRed()
{
    const QList<BoardIP> stored{board(1, 0x0A000001, 21000), board(2, 0x0A000001, 21001),
                                board(3, 0x0A000003, 21000)};
    Connect connect(4, stored);
    const QString tip = QStringLiteral("Doppelte IP-Adresse! Bitte die Modulatoren\nauf "
                                       "unterschiedliche Adressen konfigurieren!");
    // Only the address column of both clashing rows is red and carries the tip. The port column
    // stays plain.
    for (int row : {0, 1}) {
        QCOMPARE(connect.cell(3, row, 1, Qt::BackgroundRole).value<QColor>(), statusRed);
        QCOMPARE(connect.cell(3, row, 1, Qt::ToolTipRole).toString(), tip);
        QVERIFY(!connect.cell(3, row, 2, Qt::BackgroundRole).isValid());
        QVERIFY(!connect.cell(3, row, 2, Qt::ToolTipRole).isValid());
    }
    // Row 2 has a unique address and is left unmarked.
    QVERIFY(!connect.cell(3, 2, 1, Qt::BackgroundRole).isValid());
    QVERIFY(!connect.cell(3, 2, 1, Qt::ToolTipRole).isValid());
    // An edit that ends the duplicate clears the red at once.
    FMConnectModel* model = connect.dialog->model(0);
    // The edit goes through position 0's model while the checks read position 3's. All four lists
    // share one board list.
    QVERIFY(model->setData(model->index(1, 1), QStringLiteral("10.0.0.2"), Qt::EditRole));
    // Row 0 is read, not the edited row, because both rows of a clashing pair carry the mark.
    QVERIFY(!connect.cell(3, 0, 1, Qt::BackgroundRole).isValid());
}

void TestFMConnect::cellTexts()
{
    // 0xC0A80114 is 192.168.1.20. The second row has box 0, address 0 and port 1234.
    Connect connect(1, {board(7, 0xC0A80114, 21000), board(0, 0, 1234)});
    // The box number is shown as # followed by three zero-padded digits.
    QCOMPARE(connect.cell(0, 0, 0, Qt::DisplayRole).toString(), QStringLiteral("#007"));
    QCOMPARE(connect.cell(0, 0, 1, Qt::DisplayRole).toString(), QStringLiteral("192.168.1.20"));
    QCOMPARE(connect.cell(0, 0, 2, Qt::DisplayRole).toInt(), 21000);
    // A row with no MAC has no box number to show.
    QCOMPARE(connect.cell(0, 1, 0, Qt::DisplayRole).toString(), QStringLiteral("#???"));
    QCOMPARE(connect.cell(1, 1, 0, FMConnectModel::kSelectionTipRole).toString(),
             QStringLiteral("#??? ausgewählt für rechts oben"));
    // A row that is not the position's choice has no selection tip.
    QVERIFY(!connect.cell(1, 0, 0, FMConnectModel::kSelectionTipRole).isValid());
    FMConnectModel* model = connect.dialog->model(0);
    QCOMPARE(model->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(),
             QStringLiteral("IP-Adresse"));
    // The box column can't be edited. The port column can.
    QVERIFY(!(model->flags(model->index(0, 0)) & Qt::ItemIsEditable));
    QVERIFY(model->flags(model->index(0, 2)) & Qt::ItemIsEditable);
}

void TestFMConnect::edits_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("shown");
    // Ports are accepted from 1 to 65535. Text that is not a number, or lies outside that range,
    // is refused and 21000 stays.
    QTest::newRow("new port") << 2 << "21001" << true << "21001";
    // Accepted, but equal to the stored port, so edits expects no rowChanged.
    QTest::newRow("same port") << 2 << "21000" << true << "21000";
    QTest::newRow("port 70000 refused") << 2 << "70000" << false << "21000";
    QTest::newRow("port x refused") << 2 << "x" << false << "21000";
    QTest::newRow("port 0 refused") << 2 << "0" << false << "21000";
    QTest::newRow("negative port refused") << 2 << "-1" << false << "21000";
    QTest::newRow("highest port") << 2 << "65535" << true << "65535";
    QTest::newRow("new address") << 1 << "10.0.0.7" << true << "10.0.0.7";
    QTest::newRow("three numbers refused") << 1 << "10.0.0" << false << "192.168.1.20";
    QTest::newRow("octet 300 refused") << 1 << "10.0.0.300" << false << "192.168.1.20";
    QTest::newRow("everybody refused") << 1 << "255.255.255.255" << false << "192.168.1.20";
    QTest::newRow("a multicast group refused") << 1 << "224.0.0.1" << false << "192.168.1.20";
    QTest::newRow("nobody refused") << 1 << "0.0.0.0" << false << "192.168.1.20";
    QTest::newRow("the reserved block refused") << 1 << "240.0.0.1" << false << "192.168.1.20";
    QTest::newRow("a local network's broadcast refused")
        << 1 << "10.99.0.255" << false << "192.168.1.20";
    QTest::newRow("a host of a local network") << 1 << "10.99.0.254" << true << "10.99.0.254";
    // The top of the range below 224 is still taken as a plain host address.
    QTest::newRow("last address below multicast")
        << 1 << "223.255.255.254" << true << "223.255.255.254";
    // Column 0 refuses any text and keeps showing #007.
    QTest::newRow("box column not editable") << 0 << "#001" << false << "#007";
}

void TestFMConnect::edits()
{
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    QFETCH(QString, shown);
    // The host is on 10.99.0.0/24, as a test cannot make it.
    LocalNetworks::TestSeam::setLister([] {
        QNetworkAddressEntry local;
        local.setIp(QHostAddress(QStringLiteral("10.99.0.1")));
        local.setPrefixLength(24);
        local.setBroadcast(QHostAddress(QStringLiteral("10.99.0.255")));
        return QList<QNetworkAddressEntry>{local};
    });
    // Resets the lister to an empty function when the test leaves, also when a failed QCOMPARE
    // returns early, so later rows and tests do not see the fake network.
    const auto systemList = qScopeGuard([] { LocalNetworks::TestSeam::setLister({}); });
    Connect connect(2, {board(7, 0xC0A80114, 21000)});
    FMConnectModel* model = connect.dialog->model(1);
    QSignalSpy changed(model, &FMConnectModel::rowChanged);
    QCOMPARE(model->setData(model->index(0, column), typed, Qt::EditRole), accepted);
    // Only EditRole writes. The same text under DisplayRole is refused whether or not the edit
    // took.
    QCOMPARE(model->setData(model->index(0, column), typed, Qt::DisplayRole), false);
    // Every list shows the one board list.
    for (int p = 0; p < FMConnect::kPositions; ++p)
        QCOMPARE(connect.cell(p, 0, column, Qt::DisplayRole).toString(), shown);
    const bool different = accepted && typed != QStringLiteral("21000");
    QCOMPARE(changed.size(), different ? 1 : 0);
}

void TestFMConnect::addStopsAtFive()
{
    // Two stored boards leave room for three added rows, up to the limit of five.
    Connect connect(4, {board(1, 0x0A000001, 21000), board(2, 0x0A000002, 21000)});
    auto* add = connect.find<QToolButton>(QStringLiteral("Badd"));
    for (int i = 0; i < 3; ++i) {
        QVERIFY(add->isEnabled());
        QTest::mouseClick(add, Qt::LeftButton);
    }
    // After the third click the list holds five rows and the button is disabled.
    QVERIFY(!add->isEnabled());
    QCOMPARE(connect.view(2)->model()->rowCount(), 5);
    const BoardIP added = connect.dialog->boardList().last();
    // A row added by hand has no MAC, address 0 and port 1234.
    QCOMPARE(added, board(0, 0, 1234));
    // Read through position 2, which shows that the new row reaches every list.
    QCOMPARE(connect.cell(2, 4, 1, Qt::DisplayRole).toString(), QStringLiteral("0.0.0.0"));
}

void TestFMConnect::choosingPositions()
{
    const QList<BoardIP> stored{board(1, 0x0A000001, 21000), board(2, 0x0A000002, 21000),
                                board(3, 0x0A000003, 21000)};
    Connect connect(4, stored);
    // Each position starts on the row with its own index, even though position 3's row 3 does not
    // exist.
    QCOMPARE(connect.selectedRows(), (QList<int>{0, 1, 2, 3}));

    // A board chosen at an earlier position stays there.
    connect.doubleClick(2, 0);
    // Row 0 belongs to position 0, which comes before position 2, so the double-click is refused
    // with a tool tip.
    QTRY_COMPARE_WITH_TIMEOUT(QToolTip::text(), QStringLiteral("Ist schon ausgewählt!"), kWaitMs);
    QCOMPARE(connect.selectedRows(), (QList<int>{0, 1, 2, 3}));

    // From a later position it moves.
    connect.doubleClick(0, 2);
    // Row 2 belonged to position 2, which comes after position 0, so it moves to position 0 and
    // position 2 is left without a board.
    QCOMPARE(connect.selectedRows(), (QList<int>{2, 1, -1, 3}));
    // The tip names box #003 and position 0 as "links oben".
    QTRY_COMPARE_WITH_TIMEOUT(QToolTip::text(), QStringLiteral("#003 ausgewählt für links oben"),
                              kWaitMs);

    // Only the box column chooses.
    connect.doubleClick(3, 1);
    // Row 1 is held by position 1, which comes before position 3, so this double-click is refused
    // as well.
    QCOMPARE(connect.selectedRows(), (QList<int>{2, 1, -1, 3}));
    // Row 0 has been free since position 0 took row 2, yet a double-click in its address column
    // still chooses nothing.
    QTableView* table = connect.view(3);
    const QRect address = table->visualRect(table->model()->index(0, 1));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, address.center());
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, address.center());
    QCOMPARE(connect.selectedRows(), (QList<int>{2, 1, -1, 3}));
}

void TestFMConnect::positionsShownByCount()
{
    Connect connect(1, {});
    auto* mods = connect.find<QSpinBox>(QStringLiteral("mods"));
    // The spin box starts at the count given to the constructor.
    QCOMPARE(mods->value(), 1);
    for (int count = 1; count <= FMConnect::kPositions; ++count) {
        mods->setValue(count);
        // Frames f1 to f4 hold the four positions. Only the first count of them are visible.
        for (int frame = 1; frame <= FMConnect::kPositions; ++frame)
            QCOMPARE(connect.find<QWidget>(QStringLiteral("f%1").arg(frame))->isVisible(),
                     frame <= count);
    }
}

void TestFMConnect::countTurnsOnlyOnceClicked_data()
{
    QTest::addColumn<bool>("clicked");
    QTest::addColumn<int>("count");
    QTest::newRow("a notch over the untouched count") << false << 2;
    QTest::newRow("a notch after a click into it") << true << 3;
}

// The count of boards is handed on with the choice: a wheel notch over it
// changes it only once the operator has clicked into it.
void TestFMConnect::countTurnsOnlyOnceClicked()
{
    QFETCH(bool, clicked);
    QFETCH(int, count);
    Connect connect(2, {});
    // The window must be active for the click to move keyboard focus into the spin box.
    QApplication::setActiveWindow(connect.dialog.get());
    QVERIFY(QTest::qWaitForWindowActive(connect.dialog.get()));
    auto* mods = connect.find<QSpinBox>(QStringLiteral("mods"));
    if (clicked) {
        // Clicks near the left edge at half height, away from the spin box's arrow buttons.
        QTest::mouseClick(mods, Qt::LeftButton, {}, QPoint(4, mods->height() / 2));
        QVERIFY(mods->hasFocus());
    }
    // One notch upward. Without focus the count stays at 2.
    turnWheel(mods, 1);
    QCOMPARE(mods->value(), count);
    // Frame three follows whatever count the notch left.
    QCOMPARE(connect.dialog->findChild<QWidget*>(QStringLiteral("f3"))
                 ->isVisibleTo(connect.dialog.get()),
             count >= 3);
}

void TestFMConnect::connectHandsOnTheChoice()
{
    const QList<BoardIP> stored{board(1, 0x0A000001, 21000), board(2, 0x0A000002, 21000),
                                board(3, 0x0A000003, 21000)};
    Connect connect(3, stored);
    QSignalSpy spy(connect.dialog.get(), &FMConnect::connectTo);
    // Position 0 takes row 2 from position 2, then position 1 takes row 0, which position 0 has
    // just given up.
    connect.doubleClick(0, 2);
    connect.doubleClick(1, 0);
    QCOMPARE(connect.selectedRows(), (QList<int>{2, 0, -1, 3}));
    // The count handed on is this 2, not the 3 the dialog was built with.
    connect.find<QSpinBox>(QStringLiteral("mods"))->setValue(2);
    // Bset emits connectTo once, with the count and the chosen boards in position order, and
    // accepts the dialog.
    QTest::mouseClick(connect.find<QPushButton>(QStringLiteral("Bset")), Qt::LeftButton);
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.first().at(0).toInt(), 2);
    // The position without a board is skipped; row 3 does not exist.
    QCOMPARE(spy.first().at(1).value<QList<BoardIP>>(), (QList<BoardIP>{stored[2], stored[0]}));
    QCOMPARE(connect.dialog->result(), int(QDialog::Accepted));
}

void TestFMConnect::closeHandsOnNothing()
{
    Connect connect(2, {board(1, 0x0A000001, 21000)});
    QSignalSpy spy(connect.dialog.get(), &FMConnect::connectTo);
    QTest::mouseClick(connect.find<QPushButton>(QStringLiteral("Bcancel")), Qt::LeftButton);
    QCOMPARE(connect.dialog->result(), int(QDialog::Rejected));
    // Closing after the cancel still emits no connectTo.
    connect.dialog->close();
    QCOMPARE(spy.size(), 0);
}

QTEST_MAIN(TestFMConnect)
#include "tst_fmconnect.moc"
