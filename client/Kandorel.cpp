/*
 * Main window of a line-based TCP client. It connects to a host and port, resolving a name first.
 * It sends each typed command as a UTF-8 line ending in CR LF and appends each received line to an
 * event log. A list follows the keys that the server confirms as registered or unregistered. Typed
 * commands are kept in a case-insensitive, editable history that the arrow keys walk through.
 * While feedsRds() holds, a timer asks the RdsFeeder for the next line of a chosen log file, and
 * received replies can stop it. A lookup counter discards stale name resolutions.
 */
#include "client/Kandorel.h"

#include "AboutForm.h"
#include "client/ClientConnect.h"
#include "client/ClientQuestions.h"
#include "client/HostLookup.h"
#include "client/KandorelLogging.h"
#include "ui_KandorelUI.h"

#include <QDebug>
#include <QDialog>
#include <QHostAddress>
#include <QHostInfo>
#include <QKeyEvent>
#include <QTcpSocket>
#include <QTimer>
#include <QTranslator>

Kandorel::Kandorel(QWidget* parent) : QMainWindow(parent), ui(new Ui::KandorelUI)
{
    ui->setupUi(this);
    connect(ui->actAbout, &QAction::triggered, this, &Kandorel::about);
    connect(ui->actOpen, &QAction::triggered, this, &Kandorel::onConnect);
    connect(ui->actStop, &QAction::triggered, this, &Kandorel::onLogStop);
    connect(ui->actLog, &QAction::triggered, this, &Kandorel::onLogFile);
    connect(ui->actQuit, &QAction::triggered, this, &QWidget::close);
    connect(ui->run, &QLineEdit::returnPressed, this, &Kandorel::runCommand);
    connect(ui->history, &QListWidget::currentItemChanged, this, &Kandorel::runHistory);
    connect(ui->registered, &QListWidget::itemDoubleClicked, this, &Kandorel::unregister);

    // Readiness, errors and state changes of this socket drive all reading, error reporting and
    // the window title.
    socket = new QTcpSocket(this);
    connect(socket, &QTcpSocket::readyRead, this, &Kandorel::tcpReady);
    connect(socket, &QTcpSocket::errorOccurred, this, &Kandorel::tcpError);
    connect(socket, &QTcpSocket::stateChanged, this, &Kandorel::tcpState);
    connectToServer();

    sendTimer = new QTimer(this);
    sendTimer->setObjectName(QStringLiteral("sendTimer"));
    connect(sendTimer, &QTimer::timeout, this, &Kandorel::timeout);
}

Kandorel::~Kandorel()
{
    qCDebug(lcKandorel, "~tcp remote fm client");
    // The socket goes with the window's children, after the form: it must
    // not report its closing to a window that is half gone.
    socket->disconnect(this);
    // abort() drops the connection at once without flushing unsent data.
    socket->abort();
    delete ui;
}

// --- connection

void Kandorel::connectToServer()
{
    // Any older connection is dropped and its partial input cleared, so a half line from one
    // server is never joined to lines from the next.
    socket->abort();
    buffer.clear();
    // Each call takes a new number, and a late answer is dropped by number: connect to name A (1),
    // then to B (2), and A's answer sees 1 != 2 and returns.
    const quint64 attempt = ++lookups;
    // A literal IPv4 or IPv6 address parses to a non-null QHostAddress and is connected at once,
    // with no lookup.
    if (!QHostAddress(host).isNull()) {
        socket->connectToHost(host, port, QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
        return;
    }
    // A name is looked up first, through the one replaceable resolver; the
    // socket then finds it in Qt's host cache.
    HostLookup::lookUp(host, this, [this, attempt](const QHostInfo& info) {
        if (attempt != lookups)
            return; // a later connect has taken over
        if (info.error() != QHostInfo::NoError || info.addresses().isEmpty()) {
            // A failed lookup gives the user the same host-not-found message that the socket's own
            // error would.
            tcpError(QAbstractSocket::HostNotFoundError);
            return;
        }
        socket->connectToHost(host, port, QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
    });
}

void Kandorel::followMode()
{
    // followMode must run after anything that can change feedsRds(), such as a new port or a newly
    // opened file, so that the timer only ticks while feeding.
    if (feedsRds())
        sendTimer->start(RdsFeeder::kTickMs);
    else
        sendTimer->stop();
}

void Kandorel::onConnect()
{
    ClientConnect dialog(host, port, this);
    if (ClientQuestions::exec(&dialog) != QDialog::Accepted)
        return;
    // An empty host falls back to kDefaultHost; the port is taken as entered.
    host = dialog.host().isEmpty() ? QString::fromLatin1(kDefaultHost) : dialog.host();
    port = dialog.port();
    // Registrations belong to the old connection, so the list is emptied before reconnecting.
    ui->registered->clear();
    connectToServer();
    followMode();
}

void Kandorel::tcpState(QAbstractSocket::SocketState state)
{
    // Only the connected state enables the command box and shows the peer address; every other
    // state, connecting included, disables the box and resets the title.
    const bool connected = state == QAbstractSocket::ConnectedState;
    ui->run->setEnabled(connected);
    QString title = QString::fromLatin1(kTitle);
    if (connected)
        title += QStringLiteral(" - ") + socket->peerAddress().toString();
    setWindowTitle(title);
    if (!connected)
        return;
    // feeder.restart() is called on every change into the connected state.
    feeder.restart();
    ui->run->setFocus();
}

void Kandorel::tcpError(QAbstractSocket::SocketError error)
{
    QString text;
    switch (error) {
    case QAbstractSocket::RemoteHostClosedError:
        // A peer that closes raises no box; tcpState already disables input and resets the title.
        return;
    case QAbstractSocket::ConnectionRefusedError:
        text = QStringLiteral("The connection was refused by the peer. Make sure the Quorvin "
                              "Server\nis running and that the host name and port settings "
                              "are correct.");
        break;
    case QAbstractSocket::HostNotFoundError:
        text =
            QStringLiteral("The host was not found. Please check the host name and port settings.");
        break;
    default:
        text = QStringLiteral("The following error occurred: %1.").arg(socket->errorString());
    }
    // Going through ClientQuestions keeps queued or unattended runs from blocking on a modal box.
    ClientQuestions::inform(this, QStringLiteral("Quorvin Client"), text);
}

// --- lines

void Kandorel::sendLine(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    // Empty text sends nothing, not even a bare CR LF.
    if (bytes.isEmpty())
        return;
    if (socket->state() != QAbstractSocket::ConnectedState) {
        // The text is dropped, not kept for a later connection.
        qCInfo(lcKandorel, "not connected, [%s] not sent", bytes.constData());
        return;
    }
    socket->write(bytes + "\r\n");
    // The feeder hears of sent lines only in feeding mode.
    if (feedsRds())
        feeder.lineSent(text);
}

void Kandorel::tcpReady()
{
    while (socket->bytesAvailable() > 0) {
        // Reads no more than buffer.room() per pass; an empty read ends the loop, so it cannot
        // spin when there is no room or the read fails.
        const QByteArray bytes = socket->read(buffer.room());
        if (bytes.isEmpty())
            return;
        for (const QString& line : buffer.take(bytes))
            handleLine(line);
    }
}

void Kandorel::handleLine(const QString& line)
{
    // Empty lines stay out of the log; they still pass on below as an empty word list.
    if (!line.isEmpty())
        appendEvent(line);
    // simplified() collapses runs of whitespace, so "REG  ok:   k1" gives the three words REG, ok:
    // and k1.
    const QStringList words = line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (!feedsRds()) {
        followRegistrations(words);
        return;
    }
    // While feeding, replies are judged by the feeder and registrations are not followed.
    const RdsFeeder::Stop stop = feeder.received(words);
    if (stop != RdsFeeder::Stop::None)
        stopFeeding(stop);
}

void Kandorel::appendEvent(const QString& line)
{
    ui->eventlog->appendPlainText(line);
    ui->Gevent->setTitle(QStringLiteral("%1 Events:").arg(ui->eventlog->blockCount()));
}

void Kandorel::followRegistrations(const QStringList& words)
{
    // Only "REG ok: key" and "UNR ok: key" change the list; words after the key are ignored.
    if (words.size() < 3 || words.at(1) != QLatin1String("ok:"))
        return;
    const QString& key = words.at(2);
    if (words.at(0) == QLatin1String("REG")) {
        ui->registered->addItem(key);
        return;
    }
    if (words.at(0) != QLatin1String("UNR"))
        return;
    // Scanning from the end keeps takeItem from shifting rows not yet visited, and every entry
    // equal to the key is removed, duplicates included.
    for (int row = ui->registered->count() - 1; row >= 0; --row) {
        if (ui->registered->item(row)->text() == key)
            delete ui->registered->takeItem(row);
    }
}

// --- commands and history

void Kandorel::runCommand()
{
    const QString text = ui->run->text();
    if (text.isEmpty())
        return;
    QListWidgetItem* entry = nullptr;
    // The newest match is found first, and case is ignored, so typing "reg a" reuses an entry "REG
    // a" instead of adding one.
    for (int row = ui->history->count() - 1; row >= 0 && !entry; --row) {
        if (ui->history->item(row)->text().compare(text, Qt::CaseInsensitive) == 0)
            entry = ui->history->item(row);
    }
    if (!entry) {
        entry = new QListWidgetItem(text, ui->history);
        // Entries are editable so a remembered command can be corrected in place.
        entry->setFlags(entry->flags() | Qt::ItemIsEditable);
    }
    ui->history->scrollToItem(entry);
    // Changing the current item fires runHistory, which copies the entry's text into the command
    // box.
    ui->history->setCurrentItem(entry);
    // Selecting an entry that differs in case must not change what was typed.
    ui->run->setText(text);
    sendLine(text);
}

void Kandorel::runHistory(QListWidgetItem* item)
{
    // item is null when the history loses its current entry, for example after it is deleted.
    if (item)
        ui->run->setText(item->text());
}

void Kandorel::unregister(QListWidgetItem* item)
{
    if (item)
        sendLine(QStringLiteral("UNR ") + item->text());
}

void Kandorel::keyPressEvent(QKeyEvent* event)
{
    QListWidgetItem* current = ui->history->currentItem();
    switch (event->key()) {
    case Qt::Key_Delete:
        if (current) {
            // Deleting the item removes it from the history; Delete with no current entry falls
            // through to the base class.
            delete current;
            return;
        }
        break;
    case Qt::Key_Down:
        if (moveInHistory(+1))
            return;
        break;
    case Qt::Key_Up:
        if (moveInHistory(-1))
            return;
        break;
    default:
        break;
    }
    QMainWindow::keyPressEvent(event);
}

// Up from no entry starts at the newest, Down at the oldest.
bool Kandorel::moveInHistory(int step)
{
    // With an empty history the key goes on to the base class; otherwise it is always consumed.
    const int count = ui->history->count();
    if (count == 0)
        return false;
    const int row = ui->history->currentRow();
    const int next = row < 0 ? (step < 0 ? count - 1 : 0) : row + step;
    // At either end the row stays put, but the text is still reloaded: with three entries on row
    // 2, Down gives 3, out of range, and row 2 is shown again.
    if (next >= 0 && next < count)
        ui->history->setCurrentRow(next);
    runHistory(ui->history->currentItem());
    return true;
}

// --- feeding an RDS data server

void Kandorel::onLogFile()
{
    const QString path =
        ClientQuestions::openFileName(this, QStringLiteral("RDS-Log"), lastLogPath);
    // An empty path, whether cancelled or unattended, leaves the current file and timer as they
    // were.
    if (path.isEmpty())
        return;
    lastLogPath = path;
    feeder.open(path);
    followMode();
    // The file waits for a data port; without a word the choice looks lost.
    if (!feedsRds())
        appendEvent(QStringLiteral("RDS-Log waits: port %1 is a control port; connect to a "
                                   "channel's RDS data port (%2 or above) to send it")
                        .arg(port)
                        .arg(kFirstRdsPort));
}

void Kandorel::onLogStop()
{
    // Only the timer halts; the file stays with the feeder, and a later followMode, for example on
    // reconnect, starts it again while feeding.
    sendTimer->stop();
}

void Kandorel::timeout()
{
    // Lines read while no server listens would be lost to the file's loop.
    if (socket->state() != QAbstractSocket::ConnectedState)
        return;
    RdsFeeder::Stop stop = RdsFeeder::Stop::None;
    const QString line = feeder.tick(&stop);
    // A stop reason wins over any line tick() returned.
    if (stop != RdsFeeder::Stop::None) {
        stopFeeding(stop);
        return;
    }
    // An empty line is dropped by sendLine.
    sendLine(line);
}

void Kandorel::stopFeeding(RdsFeeder::Stop why)
{
    sendTimer->stop();
    // Offline gets its own message; every other reason is reported as the file holding no accepted
    // line.
    if (why == RdsFeeder::Stop::Offline) {
        qCInfo(lcKandorel, "channel offline, feeding stopped");
        appendEvent(QStringLiteral("RDS-Log stopped: the channel is offline"));
        return;
    }
    qCInfo(lcKandorel, "no line of the file accepted, feeding stopped");
    appendEvent(QStringLiteral("RDS-Log stopped: no line of the file holds an RDS group"));
}

// --- about

void Kandorel::about()
{
    QDialog box(this, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint);
    Ui::AboutUI form;
    // Only while the shared form fills itself: the client's own texts are
    // English in the source and stay as they are.
    QTranslator english;
    const bool translated = english.load(QStringLiteral(":/lang/quorvin_en.qm"));
    if (translated)
        QCoreApplication::installTranslator(&english);
    form.setupUi(&box);
    if (translated)
        QCoreApplication::removeTranslator(&english);
    else
        qCWarning(lcKandorel, "no English text for the about box");
    // Set after the translator is removed, so the title stays the client's own English text.
    box.setWindowTitle(QString::fromLatin1(kTitle));
    box.resize(kAboutSize);
    // Goes through ClientQuestions so queued and unattended runs can answer the box; its result is
    // ignored.
    ClientQuestions::exec(&box);
}
