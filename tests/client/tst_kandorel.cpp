// Kandorel's window on the generator's real control server and on a raw
// server that sends exactly the bytes a test writes.
#include "ClientKit.h"
#include "remote/FMServer.h"
#include "settings/FMSettings.h"

#include <QFile>
#include <QHostAddress>
#include <QLabel>
#include <QTemporaryDir>

namespace {

// The real control server on a port below 4001 (the port tells the client
// which server it talks to), with a store on a small project.
class ControlServer
{
public:
    // Tries up to 50 starting points below 4001 and keeps the first candidate the server actually
    // listens on; if none matches, port stays 0 while the store and server still exist.
    ControlServer()
    {
        // HOME is pointed into the temporary directory before the store and server are made, so
        // anything resolved against HOME during the test stays inside a directory removed with
        // this object.
        qputenv("HOME", dir.path().toUtf8());
        const QString path = dir.filePath(QStringLiteral("project.fm"));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write("[channel.1]\nused=1\nfreq=88.0\n");
        file.close();
        // The same store and path are handed to the server on every attempt below.
        store = QSharedPointer<FMSettings>::create(path);
        server = std::make_unique<FMServer>();
        // Starts step by 37: attempt 0 asks from 2000, attempt 1 from 2037, attempt 49 from 3813,
        // so every start lies below the 4001 bound.
        for (int attempt = 0; attempt < 50 && port == 0; ++attempt) {
            const quint16 candidate = freePort(quint16(2000 + attempt * 37), 4001);
            server->setPort(candidate);
            // The listening port is read only after both calls; a candidate taken by another
            // process in between does not match, and the loop tries the next start.
            server->setProject(store, path);
            if (server->listeningPort() == candidate)
                port = candidate;
        }
    }

    // Declared first so it is destroyed last: members go in reverse order, so the server closes,
    // then the store is released, then the directory with project.fm is removed.
    QTemporaryDir dir;
    QSharedPointer<FMSettings> store;
    std::unique_ptr<FMServer> server;
    // Stays 0 when no attempt matched.
    quint16 port = 0;
};

} // namespace

// Each slot builds its own servers and ClientKit, so no state passes between slots; a slot ending
// in _data supplies the rows for the slot of the same name.
class TestKandorel : public QObject
{
    Q_OBJECT

private slots:
    void startsOnDefaultPort();
    void connectsThroughDialog();
    void cancelledDialogChangesNothing();
    void emptyHostIsLocalHost();
    void registerPushUnregister();
    void reconnectEmptiesRegistered();
    void history();
    void historyKeys();
    void received_data();
    void received();
    void connectionErrors_data();
    void connectionErrors();
    void remoteCloseShowsNoBox();
    void formAndActions();
    void aboutBox();
    void logOnControlPortSaysWhy();
};

void TestKandorel::startsOnDefaultPort()
{
    QTcpServer server;
    // The window connects to this default port by itself, so if another process owns it the test
    // cannot tell its own connection apart and skips.
    if (!server.listen(QHostAddress::LocalHost, Kandorel::kDefaultPort))
        QSKIP("port 1248 is in use here");
    // The window is built directly rather than through ClientKit, so unattended mode is switched
    // on before it exists.
    ClientQuestions::setUnattended(true);
    Kandorel window;
    // Only the arriving connection matters; the test never takes or answers it, yet the title is
    // expected to show the peer address.
    QVERIFY(server.waitForNewConnection(kWaitMs));
    QTRY_COMPARE_WITH_TIMEOUT(window.windowTitle(),
                              QStringLiteral("Quorvin Client v0.4 - 127.0.0.1"), kWaitMs);
}

void TestKandorel::connectsThroughDialog()
{
    ControlServer control;
    // A zero port means none of the ControlServer attempts listened.
    QVERIFY(control.port);
    ClientKit kit;
    QVERIFY(kit.connectTo(control.port));
    // Exactly one question, the connection dialog, was asked; an error box would add a second
    // title.
    QCOMPARE(ClientQuestions::asked(), QStringList{"Quorvin Connection"});
    QTRY_COMPARE_WITH_TIMEOUT(kit.window->windowTitle(),
                              QStringLiteral("Quorvin Client v0.4 - 127.0.0.1"), kWaitMs);
    QVERIFY(kit.find<QLineEdit>("run")->isEnabled());
    // The greeting names every key the server pushes.
    QVERIFY_EVENT(kit, QStringLiteral("REG ok: tmc"));
    // The event list is expected to begin with the "--" entry ahead of the greeting lines.
    QCOMPARE(kit.events().first(), QStringLiteral("--"));
    QStringList registered = kit.registered();
    QStringList registrations = control.server->registrations();
    // Both lists are sorted because only their contents, not their order, must agree.
    registered.sort();
    registrations.sort();
    QCOMPARE(registered, registrations);
    // The group title carries the live event count, e.g. "5 Events:" once five events are listed.
    QCOMPARE(kit.find<QGroupBox>("Gevent")->title(),
             QStringLiteral("%1 Events:").arg(kit.events().size()));

    // Destroying the server drops the connection from its side; the window must return to the bare
    // title and disable the command line.
    control.server.reset();
    QTRY_VERIFY_WITH_TIMEOUT(!kit.connected(), kWaitMs);
    QCOMPARE(kit.window->windowTitle(), QStringLiteral("Quorvin Client v0.4"));
    QVERIFY(!kit.find<QLineEdit>("run")->isEnabled());
}

void TestKandorel::cancelledDialogChangesNothing()
{
    ControlServer control;
    ClientKit kit;
    QVERIFY(kit.connectTo(control.port));
    QVERIFY_EVENT(kit, QStringLiteral("REG ok: tmc"));
    const QStringList registered = kit.registered();
    // The port is changed before cancelling so that a cancel which applied the field would show as
    // a changed connection; returning dialog->result() gives the window the code the Bcancel click
    // left.
    ClientQuestions::setNextDialogAction([](QDialog* dialog) {
        dialog->findChild<QSpinBox*>(QStringLiteral("port"))->setValue(4100);
        dialog->findChild<QPushButton*>(QStringLiteral("Bcancel"))->click();
        return dialog->result();
    });
    kit.trigger(QStringLiteral("actOpen"));
    QVERIFY(kit.connected());
    QCOMPARE(kit.registered(), registered);
    // The dialog opens with the connection's own host and port.
    ClientQuestions::setNextDialogAction([&](QDialog* dialog) {
        const bool same =
            dialog->findChild<QLineEdit*>(QStringLiteral("host"))->text() == "127.0.0.1" &&
            dialog->findChild<QSpinBox*>(QStringLiteral("port"))->value() == control.port;
        // Rejected only when both fields already show the live connection; a dialog opened with
        // other values is accepted instead, and the checks below would see the reconnect.
        return same ? QDialog::Rejected : QDialog::Accepted;
    });
    kit.trigger(QStringLiteral("actOpen"));
    QVERIFY(kit.connected());
    QCOMPARE(kit.registered(), registered);
}

void TestKandorel::emptyHostIsLocalHost()
{
    RawServer raw;
    QVERIFY(raw.listen(freePort(3000, 4001)));
    ClientKit kit;
    QVERIFY(kit.connectTo(raw.server.serverPort(), QString()));
    QVERIFY(raw.waitForPeer());
    QString host;
    // The text is read while the dialog still exists; rejecting keeps the connection as it is.
    ClientQuestions::setNextDialogAction([&](QDialog* dialog) {
        host = dialog->findChild<QLineEdit*>(QStringLiteral("host"))->text();
        return QDialog::Rejected;
    });
    kit.trigger(QStringLiteral("actOpen"));
    QCOMPARE(host, QStringLiteral("127.0.0.1"));
}

void TestKandorel::registerPushUnregister()
{
    ControlServer control;
    ClientKit kit;
    QVERIFY(kit.connectTo(control.port));
    QVERIFY_EVENT(kit, QStringLiteral("REG ok: tmc"));
    kit.type(QStringLiteral("REG channel.1.freq"));
    // Typing only sends the line; the key appears after the server's reply comes back, so the test
    // waits.
    QTRY_VERIFY_WITH_TIMEOUT(kit.registered().contains("channel.1.freq"), kWaitMs);
    kit.type(QStringLiteral("SET channel.1.freq 95.8"));
    QVERIFY_EVENT(kit, QStringLiteral("channel.1.freq 95.8"));

    QListWidget* list = kit.find<QListWidget>("registered");
    // Taken before the double click so that removing exactly one entry can be counted.
    const int before = list->count();
    QListWidgetItem* entry = list->findItems("channel.1.freq", Qt::MatchExactly).first();
    // Scrolled into view first, since visualItemRect gives a usable centre only for a visible row.
    list->scrollToItem(entry);
    // A double click as the view sees it: the press picks the entry.
    const QPoint at = list->visualItemRect(entry).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    QVERIFY_EVENT(kit, QStringLiteral("UNR ok: channel.1.freq"));
    QCOMPARE(list->count(), before - 1);
    QVERIFY(!kit.registered().contains("channel.1.freq"));
    QVERIFY(!control.server->registrations().contains("channel.1/freq"));
}

void TestKandorel::reconnectEmptiesRegistered()
{
    ControlServer control;
    ClientKit kit;
    QVERIFY(kit.connectTo(control.port));
    kit.type(QStringLiteral("REG rds.1.ps"));
    QTRY_VERIFY_WITH_TIMEOUT(kit.registered().contains("rds.1.ps"), kWaitMs);
    QVERIFY(kit.connectTo(control.port));
    // The server keeps its registrations and names them again, once each.
    QTRY_COMPARE_WITH_TIMEOUT(kit.registered().size(), control.server->registrations().size(),
                              kWaitMs);
    // Counting instead of contains: a list kept across the reconnect would hold each key twice,
    // because the server names them again.
    QCOMPARE(kit.registered().count("rds.1.ps"), 1);
    QCOMPARE(kit.registered().count("channel"), 1);
}

void TestKandorel::history()
{
    RawServer raw;
    QVERIFY(raw.listen(freePort(3000, 4001)));
    ClientKit kit;
    QVERIFY(kit.connectTo(raw.server.serverPort()));
    QVERIFY(raw.waitForPeer());
    // An empty command is neither sent nor recorded, as the expected bytes below show.
    kit.type(QString()); // sends nothing
    kit.type(QStringLiteral("GET channel.1.freq"));
    // Differs from the previous command only in case: sent unchanged, but it adds no history
    // entry.
    kit.type(QStringLiteral("get Channel.1.FREQ"));
    // After sending, the command line still holds what was typed.
    QCOMPARE(kit.find<QLineEdit>("run")->text(), QStringLiteral("get Channel.1.FREQ"));
    kit.type(QStringLiteral("HELP rds"));
    kit.type(QStringLiteral("GET channel.1.freq"));
    // Waiting for the last line is enough, since TCP delivers the earlier lines before it.
    QVERIFY(raw.waitForReceived("GET channel.1.freq\r\n"));
    // Sent as typed; the history ignores case.
    QCOMPARE(raw.received, QByteArray("GET channel.1.freq\r\nget Channel.1.FREQ\r\nHELP rds\r\n"
                                      "GET channel.1.freq\r\n"));
    // Five typings give two entries: the empty one is dropped, and the mixed-case GET and the
    // repeated GET both fall on the first entry.
    QCOMPARE(kit.history(), (QStringList{"GET channel.1.freq", "HELP rds"}));
    QListWidget* history = kit.find<QListWidget>("history");
    // The repeated command selects its existing entry at row 0 instead of appending a row.
    QCOMPARE(history->currentRow(), 0);
    QCOMPARE(kit.find<QLineEdit>("run")->text(), QStringLiteral("GET channel.1.freq"));
    QVERIFY(history->item(0)->flags().testFlag(Qt::ItemIsEditable));
}

void TestKandorel::historyKeys()
{
    ClientKit kit;
    QLineEdit* run = kit.find<QLineEdit>("run");
    // No server here, so the command line is enabled by hand to let typing reach the history.
    run->setEnabled(true);
    for (const char* command : {"one", "two", "three"})
        kit.type(QString::fromLatin1(command));
    QListWidget* history = kit.find<QListWidget>("history");
    // After three commands the last one, at row 2, is current.
    QCOMPARE(history->currentRow(), 2);
    struct Step
    {
        Qt::Key key;
        // -1 marks a step whose row and text go unchecked, used after Delete.
        int row;
        const char* text;
        QStringList entries;
    };
    // Traced: Down on the last row stays at row 2, three Ups walk to row 0 and stay there, Down
    // goes to row 1 ("two"), and Delete removes that current entry, leaving "one" and "three".
    const QList<Step> steps{
        {Qt::Key_Down, 2, "three", {"one", "two", "three"}}, // the last stays
        {Qt::Key_Up, 1, "two", {"one", "two", "three"}},
        {Qt::Key_Up, 0, "one", {"one", "two", "three"}},
        {Qt::Key_Up, 0, "one", {"one", "two", "three"}}, // the first stays
        {Qt::Key_Down, 1, "two", {"one", "two", "three"}},
        {Qt::Key_Delete, -1, nullptr, {"one", "three"}},
    };
    for (const Step& step : steps) {
        // Keys go to the window, not the list, so the window itself must route them to the
        // history.
        QTest::keyClick(kit.window.get(), step.key);
        QCOMPARE(kit.history(), step.entries);
        if (step.row >= 0) {
            QCOMPARE(history->currentRow(), step.row);
            QCOMPARE(run->text(), QString::fromLatin1(step.text));
        }
    }
    // Delete with no entry left goes on as usual.
    while (history->count() > 0)
        QTest::keyClick(kit.window.get(), Qt::Key_Delete);
    // Delete and Up on an empty history must leave it empty and not fail.
    QTest::keyClick(kit.window.get(), Qt::Key_Delete);
    QTest::keyClick(kit.window.get(), Qt::Key_Up);
    QCOMPARE(history->count(), 0);
}

void TestKandorel::received_data()
{
    // Each row sends raw bytes and names the events and registered keys the client must show
    // afterwards.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QStringList>("registered");
    // The explicit length 32 keeps the trailing NUL: 11 bytes for each of the first two lines plus
    // 10 for "REG ok: c" and its NUL.
    QTest::newRow("CR LF, LF CR, NUL ends in one packet")
        << QByteArray("REG ok: a\r\nREG ok: b\n\rREG ok: c\0", 32)
        << QStringList{"REG ok: a", "REG ok: b", "REG ok: c"} << QStringList{"a", "b", "c"};
    // 1100 bytes with no line end yield no event; only the "ok" line after them appears.
    QTest::newRow("1100 bytes without an end, then ok") << QByteArray(1100, 'x') + "\r\nok\r\n"
                                                        << QStringList{"ok"} << QStringList{};
    QTest::newRow("REG ok: without a key")
        << QByteArray("REG ok:\r\n") << QStringList{"REG ok:"} << QStringList{};
    QTest::newRow("REG error is no registration")
        << QByteArray("REG error: key is unknown\r\n") << QStringList{"REG error: key is unknown"}
        << QStringList{};
    QTest::newRow("words compared with case")
        << QByteArray("reg ok: a\r\nREG OK: b\r\n") << QStringList{"reg ok: a", "REG OK: b"}
        << QStringList{};
    // The event keeps the blanks as received, while the registered key is trimmed to "a".
    QTest::newRow("blanks around the words") << QByteArray("  REG   ok:  a  \r\n")
                                             << QStringList{"  REG   ok:  a  "} << QStringList{"a"};
    // "UNR ok: a" removes both earlier "a" entries; "UNR ok: B" removes nothing because keys are
    // compared with case.
    QTest::newRow("UNR removes every equal entry")
        << QByteArray("REG ok: a\nREG ok: b\nREG ok: a\nUNR ok: a\nUNR ok: B\n")
        << QStringList{"REG ok: a", "REG ok: b", "REG ok: a", "UNR ok: a", "UNR ok: B"}
        << QStringList{"b"};
}

void TestKandorel::received()
{
    QFETCH(QByteArray, bytes);
    RawServer raw;
    QVERIFY(raw.listen(freePort(3000, 4001)));
    ClientKit kit;
    QVERIFY(kit.connectTo(raw.server.serverPort()));
    QVERIFY(raw.waitForPeer());
    // The final "end" line shows that everything before it was handled, since lines are shown in
    // arrival order.
    raw.send(bytes + "end\n");
    QVERIFY_EVENT(kit, QStringLiteral("end"));
    QStringList events = kit.events();
    // The marker event is dropped so only the row's own events are compared.
    events.removeLast();
    QTEST(events, "events");
    QTEST(kit.registered(), "registered");
}

void TestKandorel::connectionErrors_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("text");
    // The texts must match the error box word for word.
    QTest::newRow("refused") << "127.0.0.1"
                             << "The connection was refused by the peer. Make sure the Quorvin "
                                "Server\nis running and that the host name and port settings "
                                "are correct.";
    // Names under .invalid never resolve, so this row reaches the host-not-found box.
    QTest::newRow("unknown host")
        << "no-such-host.invalid"
        << "The host was not found. Please check the host name and port settings.";
}

void TestKandorel::connectionErrors()
{
    QFETCH(QString, host);
    QFETCH(QString, text);
    const quint16 port = freePort(3000, 4001);
    ClientKit kit;
    QVERIFY(!kit.connectTo(port, host));
    // Two questions are expected: the connection dialog, then the error box carrying the row's
    // text.
    QTRY_COMPARE_WITH_TIMEOUT(ClientQuestions::asked(), (QStringList{"Quorvin Connection", text}),
                              kWaitMs);
    QCOMPARE(kit.window->windowTitle(), QStringLiteral("Quorvin Client v0.4"));
    QVERIFY(!kit.find<QLineEdit>("run")->isEnabled());
    // Only a name is looked up, and through the kit's resolver.
    const QStringList expected = QHostAddress(host).isNull() ? QStringList{host} : QStringList{};
    QCOMPARE(ClientKit::lookedUp(), expected);
}

void TestKandorel::remoteCloseShowsNoBox()
{
    RawServer raw;
    QVERIFY(raw.listen(freePort(3000, 4001)));
    ClientKit kit;
    QVERIFY(kit.connectTo(raw.server.serverPort()));
    QVERIFY(raw.waitForPeer());
    // A line is exchanged first, so the close below ends an established connection.
    raw.send("bye\n");
    QVERIFY_EVENT(kit, QStringLiteral("bye"));
    raw.peer->close();
    QTRY_VERIFY_WITH_TIMEOUT(!kit.connected(), kWaitMs);
    // Pending events run once more so a box raised after the disconnect would already be counted.
    QCoreApplication::processEvents();
    QCOMPARE(ClientQuestions::asked(), QStringList{"Quorvin Connection"});
}

void TestKandorel::formAndActions()
{
    ClientKit kit;
    const QList<std::pair<QString, QString>> shortcuts{
        {"actQuit", "Ctrl+Q"}, {"actOpen", "Ctrl+O"}, {"actLog", "Ctrl+R"}, {"actStop", "Ctrl+S"}};
    for (const auto& [name, keys] : shortcuts)
        QCOMPARE(kit.find<QAction>(name)->shortcut(), QKeySequence(keys));
    for (const char* name : {"actQuit", "actAbout", "actOpen", "actLog", "actStop"})
        QVERIFY2(!kit.find<QAction>(name)->icon().isNull(), name);
    QPointer<Kandorel> window = kit.window.get();
    // Otherwise the quit action would delete the window and the QPointer would go null; kept
    // alive, its visibility can be checked.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    kit.trigger(QStringLiteral("actQuit"));
    QVERIFY(!window->isVisible());
}

void TestKandorel::aboutBox()
{
    ClientKit kit;
    QString title;
    QSize size;
    bool logo = false;
    bool closeOnly = false;
    QString address;
    // Everything is read inside the action because the okButton click closes the box;
    // box->result() then hands the window that button's code.
    ClientQuestions::setNextDialogAction([&](QDialog* box) {
        title = box->windowTitle();
        address = box->findChild<QLabel*>(QStringLiteral("address"))->text();
        size = box->size();
        const QLabel* label = box->findChild<QLabel*>(QStringLiteral("logo"));
        logo = label && !label->pixmap().isNull();
        // Only a close button: no help or minimise/maximise buttons in the title bar.
        closeOnly = box->windowFlags().testFlag(Qt::WindowCloseButtonHint) &&
                    !box->windowFlags().testFlag(Qt::WindowContextHelpButtonHint) &&
                    !box->windowFlags().testFlag(Qt::WindowMinMaxButtonsHint);
        box->findChild<QPushButton*>(QStringLiteral("okButton"))->click();
        return box->result();
    });
    kit.trigger(QStringLiteral("actAbout"));
    QCOMPARE(title, QStringLiteral("Quorvin Client v0.4"));
    QCOMPARE(size, QSize(342, 211));
    QVERIFY(logo); // the icons are compiled into the client itself
    QVERIFY(closeOnly);
    // The client is English; the form it shares with the generator is German
    // in its source.
    QVERIFY2(address.contains(QLatin1String("Phone:")) &&
                 address.contains(QLatin1String("Project page")),
             qPrintable(address));
    // The about box is the only question asked, titled like the window.
    QCOMPARE(ClientQuestions::asked(), QStringList{"Quorvin Client v0.4"});
}

// A log file chosen while connected to the control server is kept for a data
// port; the window says so instead of doing nothing.
void TestKandorel::logOnControlPortSaysWhy()
{
    ControlServer control;
    ClientKit kit;
    QVERIFY(kit.connectTo(control.port));
    // The greeting marks a settled connection before the log action runs.
    QVERIFY_EVENT(kit, QStringLiteral("REG ok: tmc"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("groups.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("1234 0000 0000 0000\n");
    file.close();
    // The next file dialog returns this path without being shown.
    ClientQuestions::setNextFileName(path);
    kit.trigger(QStringLiteral("actLog"));
    // The explanation must be the newest event and name the connected port, e.g. port 2037 gives
    // "port 2037 is a control port".
    QCOMPARE(kit.events().last(),
             QStringLiteral("RDS-Log waits: port %1 is a control port; connect to a channel's "
                            "RDS data port (4001 or above) to send it")
                 .arg(control.port));
}

// QTEST_MAIN builds the application object the widgets need and runs each private slot in
// declaration order.
QTEST_MAIN(TestKandorel)
#include "tst_kandorel.moc"
