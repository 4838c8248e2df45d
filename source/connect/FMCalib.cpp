#include "connect/FMCalib.h"

#include "connect/ConnectLogging.h"
#include "ui_BoardConfigUI.h"

#include "board/FMDiscover.h"
#include "connect/BoardConfigLines.h"
#include "gui/ModalQuestions.h"
#include "gui/WheelGuard.h"

#include <QDebug>
#include <QEvent>
#include <QHostAddress>
#include <QLineEdit>
#include <QSerialPort>
#include <QSerialPortInfo>
#include <QTimer>

#include <algorithm>
#include <chrono>

namespace {

constexpr int kFirstLoadMs = 200;
constexpr int kBaudRate = 115200;
const QString kBroadcastData = QStringLiteral("UDP");

qint64 steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

void FMCalib::TestSeam::setClock(FMCalib& dialog, Clock clock)
{
    dialog.replyClock = clock ? std::move(clock) : Clock(steadyMs);
}

FMCalib::FMCalib(QWidget* parent, FMDiscover* discover)
    : QDialog(parent, Qt::WindowCloseButtonHint), ui(std::make_unique<Ui::BoardConfigUI>()),
      discoverer(discover ? discover : new FMDiscover(this)), pacer(new QTimer(this)),
      replyWatch(new QTimer(this)), replyClock(steadyMs)
{
    discoverer->setParent(this);
    ui->setupUi(this);
    setObjectName(QStringLiteral("FMCalib"));
    pacer->setObjectName(QStringLiteral("pacer"));
    pacer->setSingleShot(true);
    pacer->setTimerType(Qt::PreciseTimer);
    connect(pacer, &QTimer::timeout, this, &FMCalib::sendDataLinesWait);
    replyWatch->setObjectName(QStringLiteral("replyWatch"));
    replyWatch->setInterval(kReplyPollMs);
    connect(replyWatch, &QTimer::timeout, this, &FMCalib::checkReply);
    connect(ui->com, &QComboBox::currentIndexChanged, this, &FMCalib::loadConfig);
    connect(ui->mac, &QComboBox::currentIndexChanged, this, &FMCalib::loadIPPort);
    connect(discoverer, &FMDiscover::found, this, &FMCalib::found);
    connect(ui->Bset, &QPushButton::clicked, this, &FMCalib::accept);
    connect(ui->Bcancel, &QPushButton::clicked, this, &FMCalib::reject);
    // A pointer resting on a field while the wheel turns must not give it
    // a value: what a field shows is written to the board.
    WheelGuard::guard(this);
    for (QSpinBox* field : {ui->port, ui->pll1, ui->pll2})
        watchTyping(field);
    fillPorts();
    QTimer::singleShot(kFirstLoadMs, this, &FMCalib::loadConfig);
}

FMCalib::~FMCalib()
{
    closePort();
    qCDebug(lcConnect, "~Calib");
}

QString FMCalib::portText(const QString& name, const QString& description)
{
    if (description.trimmed().isEmpty())
        return name;
    return name + QStringLiteral(" (") + description.trimmed() + QLatin1Char(')');
}

void FMCalib::fillPorts()
{
    const QString current = ui->com->currentText();
    const QSignalBlocker blocker(ui->com);
    ui->com->clear();
    ui->com->addItem(QStringLiteral("UDP Broadcast (no PLL)"), kBroadcastData);
    const auto ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo& info : ports)
        ui->com->addItem(portText(info.portName(), info.description()), info.portName());
    const int index = ui->com->findText(current, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        ui->com->setCurrentIndex(index);
}

// Every new choice starts afresh: lines still queued for the previous port
// belong to that board and must not reach the next one.
void FMCalib::loadConfig()
{
    setWindowTitle(tr("Modulator konfigurieren"));
    discoverer->halt();
    ui->mac->clear();
    ui->Bset->setEnabled(false);
    setEditable(false, false);
    clearFields();
    boards.clear();
    readStep = 0;
    identified = false;
    sendQueue.clear();
    pacer->stop();
    replyWatch->stop();
    if (openPort(ui->com->currentData().toString())) {
        sendDataLine(BoardConfigLines::read(0));
        return;
    }
    ModalQuestions::ask(this, QMessageBox::Warning, tr("Port Fehler"),
                        QStringLiteral("Port ") + ui->com->currentText() +
                            tr(" kann nicht geöffnet werden.\nBitte überprüfen Sie, ob ein "
                               "anderes Programm darauf zugreift."),
                        QMessageBox::Ok);
}

bool FMCalib::openPort(const QString& name)
{
    closePort();
    if (name.startsWith(kBroadcastData)) {
        discoverer->discover();
        return true;
    }
    serial = new QSerialPort(name, this);
    serial->setBaudRate(kBaudRate);
    serial->setDataBits(QSerialPort::Data8);
    serial->setParity(QSerialPort::NoParity);
    serial->setStopBits(QSerialPort::OneStop);
    serial->setFlowControl(QSerialPort::NoFlowControl);
    connect(serial, &QSerialPort::readyRead, this, &FMCalib::readData);
    connect(serial, &QSerialPort::errorOccurred, this, &FMCalib::handleError);
    if (!serial->open(QIODevice::ReadWrite)) {
        qCWarning(lcConnect, "Cal: port %s could not be opened: %d", qPrintable(name),
                  int(serial->error()));
        closePort();
        return false;
    }
    qCInfo(lcConnect, "Cal: port %s opened %d", qPrintable(name), serial->isWritable() ? 1 : 0);
    return true;
}

void FMCalib::closePort()
{
    replyWatch->stop();
    if (!serial)
        return;
    serial->disconnect(this);
    serial->close();
    serial->deleteLater();
    serial = nullptr;
}

// A burst of replies can arrive in one piece; every complete line is used,
// or the lines after the first would wait for a signal that never comes.
void FMCalib::readData()
{
    while (serial && serial->canReadLine()) {
        const QByteArray line = serial->readLine().trimmed();
        qCDebug(lcConnect) << "Cal:" << readStep << line;
        useReply(line);
    }
}

void FMCalib::useReply(const QByteArray& line)
{
    switch (readStep) {
    case 0:
        if (!BoardConfigLines::knownIdentity(line)) {
            readStep = kRefused;
            replyWatch->stop();
            return;
        }
        identified = true;
        break;
    case 1:
        setWindowTitle(tr("Modulator v%1 an %2")
                           .arg(BoardConfigLines::word(line))
                           .arg(ui->com->currentText().section(QLatin1Char(' '), 0, 0)));
        macDigits.clear();
        break;
    case 2:
    case 3:
    case 4:
        macDigits += line;
        break;
    case 5:
        ui->mac->addItem(BoardConfigLines::macText(macDigits));
        addressDigits = line;
        break;
    case 6:
        addressDigits += line;
        ui->host->setText(BoardConfigLines::hostText(addressDigits));
        break;
    case 7:
        showRead(ui->port, int(BoardConfigLines::word(line)));
        break;
    case 8:
        showRead(ui->pll1, BoardConfigLines::pllOffset(BoardConfigLines::word(line)));
        break;
    case 9:
        showRead(ui->pll2, BoardConfigLines::pllOffset(BoardConfigLines::word(line)));
        break;
    default:
        return;
    }
    readNext();
}

void FMCalib::readNext()
{
    if (readStep < BoardConfigLines::kRegisters - 1) {
        ++readStep;
        sendDataLine(BoardConfigLines::read(readStep));
        return;
    }
    readStep = kReadDone;
    replyWatch->stop();
    openFields();
    qCInfo(lcConnect, "Cal: load MAC [%s] IP [%s] : %d", qPrintable(ui->mac->currentText()),
           qPrintable(ui->host->text()), ui->port->value());
}

void FMCalib::setEditable(bool pll, bool address)
{
    ui->pll1->setEnabled(pll);
    ui->pll2->setEnabled(pll);
    ui->host->setEnabled(address);
    ui->port->setEnabled(address);
}

// What one board showed must never pass for another's: every field starts
// empty, and an empty field is not written. The values behind the emptied
// spin boxes go back to neutral ones, which a step key shows rather than the
// previous board's.
void FMCalib::clearFields()
{
    given.clear();
    ui->host->clear();
    for (QSpinBox* field : {ui->port, ui->pll1, ui->pll2}) {
        const QSignalBlocker blocker(field);
        field->setValue(0);
        field->clear();
    }
}

void FMCalib::showRead(QSpinBox* field, int value)
{
    const QSignalBlocker blocker(field);
    field->setValue(value);
    given.insert(field);
}

// Keys and clicks reach the spin box, or the text field inside it.
void FMCalib::watchTyping(QSpinBox* field)
{
    field->installEventFilter(this);
    if (QLineEdit* text = field->findChild<QLineEdit*>())
        text->installEventFilter(this);
}

bool FMCalib::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress || type == QEvent::MouseButtonPress ||
        type == QEvent::MouseButtonDblClick) {
        for (QSpinBox* field : {ui->port, ui->pll1, ui->pll2}) {
            if (watched == field || watched->parent() == field)
                given.insert(field);
        }
    }
    return QDialog::eventFilter(watched, event);
}

// A field holds a value once the board filled it or the operator typed or
// clicked into it; an empty one holds none, and neither does one that only
// shows what a step from empty made of it.
std::optional<int> FMCalib::shownValue(const QSpinBox* field) const
{
    if (!given.contains(field) || field->cleanText().isEmpty())
        return std::nullopt;
    return field->value();
}

void FMCalib::openFields()
{
    ui->Bset->setEnabled(true);
    setEditable(true, true);
}

void FMCalib::handleError()
{
    if (serial)
        qCWarning(lcConnect) << "Cal: error" << serial->errorString();
}

void FMCalib::sendDataLine(const QByteArray& line)
{
    if (!serial)
        return;
    qCDebug(lcConnect, "Cal: > %s", line.constData());
    writeLine(line);
    askedAt = replyClock();
    replyWatch->start();
}

// Without an answer (a loose cable) the fields would stay locked for good:
// after a while the user gets them back, with the values as far as they
// were read and the rest empty. A port where no board ever named itself
// stays locked: whatever is on it gets nothing written.
void FMCalib::checkReply()
{
    if (readStep >= kReadDone || !serial) {
        replyWatch->stop();
        return;
    }
    if (replyClock() - askedAt < kReplyTimeoutMs)
        return;
    replyWatch->stop();
    qCWarning(lcConnect, "Cal: no reply to R%02d", readStep);
    const QString port = ui->com->currentText().section(QLatin1Char(' '), 0, 0);
    if (!identified) {
        readStep = kRefused;
        ModalQuestions::ask(
            this, QMessageBox::Warning, tr("Keine Antwort"),
            tr("An %1 meldet sich kein Modulator.\nEs wird nichts geschrieben.").arg(port),
            QMessageBox::Ok);
        return;
    }
    readStep = kReadDone;
    openFields();
    ModalQuestions::ask(this, QMessageBox::Warning, tr("Keine Antwort"),
                        tr("Der Modulator an %1 antwortet nicht.\nDie Felder sind wieder "
                           "freigegeben; sie zeigen, was bis dahin gelesen wurde. Leere "
                           "Felder werden nicht geschrieben.")
                            .arg(port),
                        QMessageBox::Ok);
}

void FMCalib::writeLine(const QByteArray& line)
{
    if (serial->write(line + "\r\n") < 1)
        qCWarning(lcConnect, "Cal: sent failed [%s] %s", line.constData(),
                  qPrintable(serial->errorString()));
}

// The one chain of paced writes: each line restarts the pacer, a line that
// is due early waits for the rest of its gap.
void FMCalib::sendDataLinesWait()
{
    if (sendQueue.isEmpty() || !serial)
        return;
    if (lastSent.isValid() && lastSent.elapsed() < kPaceMs) {
        pacer->start(int(kPaceMs - lastSent.elapsed()));
        return;
    }
    const QByteArray line = sendQueue.takeFirst();
    qCDebug(lcConnect, "Cal: w %s", line.constData());
    lastSent.start();
    writeLine(line);
    pacer->start(kPaceMs);
}

void FMCalib::found(const BoardIP& board)
{
    const QString mac = board.macText();
    if (boards.contains(mac))
        return;
    ui->mac->addItem(mac);
    ui->Bset->setEnabled(true);
    setEditable(ui->pll1->isEnabled(), true);
    boards.insert(mac, QStringLiteral("%1:%2").arg(board.ipv4).arg(board.port));
    loadIPPort();
    qCInfo(lcConnect) << "Cal: found" << board;
}

void FMCalib::loadIPPort()
{
    const QStringList parts = boards.value(ui->mac->currentText()).split(QLatin1Char(':'));
    if (parts.size() < 2)
        return;
    bool fits = false;
    const quint32 ipv4 = parts[0].toUInt(&fits);
    ui->host->setText(QHostAddress(fits ? ipv4 : 0).toString());
    showRead(ui->port, parts[1].toInt());
}

bool FMCalib::broadcastChosen() const
{
    return ui->com->currentText().startsWith(kBroadcastData);
}

void FMCalib::accept()
{
    if (broadcastChosen())
        saveByBroadcast();
    else
        saveBySerialLine();
}

void FMCalib::saveByBroadcast()
{
    QString digits = ui->mac->currentText();
    digits.remove(QLatin1Char(':'));
    const QByteArray bytes = QByteArray::fromHex(digits.toLatin1());
    const bool hex = std::all_of(digits.cbegin(), digits.cend(), [](QChar c) {
        return c.isDigit() || QStringLiteral("abcdefABCDEF").contains(c);
    });
    if (!hex || digits.size() != 12 || bytes.size() != 6)
        return;
    std::array<quint8, 6> mac{};
    std::copy(bytes.cbegin(), bytes.cend(), mac.begin());
    const std::optional<quint32> ipv4 = hostAddress();
    if (!ipv4)
        return;
    discoverer->sendConfig(mac, *ipv4, quint16(ui->port->value()));
}

// A board told to take an address that is none, or one that reaches no
// single host (nobody, everybody, a local network's broadcast, a multicast
// group, the reserved block),
// may be out of reach for good, so such a text is refused before anything
// is sent.
std::optional<quint32> FMCalib::hostAddress()
{
    const QString host = ui->host->text();
    const std::optional<quint32> ipv4 = BoardConfigLines::ipv4(host);
    if (!ipv4) {
        refuseHost(host, tr("\"%1\" ist keine IP-Adresse: vier Zahlen von 0 bis 255, durch "
                            "Punkte getrennt.\nEs wurde nichts gesendet.")
                             .arg(host));
        return std::nullopt;
    }
    if (!BoardIP::namesOneBoard(*ipv4)) {
        refuseHost(host, tr("\"%1\" ist keine Adresse eines Modulators: 0.0.0.0, die "
                            "Broadcast-Adressen der lokalen Netze, Multicast-Adressen "
                            "(224.0.0.0 bis 239.255.255.255) und die reservierten Adressen ab "
                            "240.0.0.0 (mit 255.255.255.255) erreichen keinen einzelnen "
                            "Modulator.\nEs wurde nichts gesendet.")
                             .arg(host));
        return std::nullopt;
    }
    return ipv4;
}

void FMCalib::refuseHost(const QString& host, const QString& reason)
{
    qCWarning(lcConnect, "Cal: host [%s] is no board's address, nothing sent", qPrintable(host));
    ModalQuestions::ask(this, QMessageBox::Warning, tr("IP-Adresse ungültig"), reason,
                        QMessageBox::Ok);
}

// Only what was read from this board or typed since goes out: an empty
// field writes nothing, and with nothing to write nothing is sent. A second
// save while lines are still going out replaces what is left of the
// sequence; the running chain carries it on, so the pace stays.
void FMCalib::saveBySerialLine()
{
    if (!serial || !serial->isOpen() || readStep != kReadDone || !identified)
        return;
    if (!ui->host->text().isEmpty() && !hostAddress())
        return;
    qCInfo(lcConnect, "Cal: save MAC [%s] IP [%s] : %d", qPrintable(ui->mac->currentText()),
           qPrintable(ui->host->text()), shownValue(ui->port).value_or(0));
    const QList<QByteArray> lines = BoardConfigLines::writeSequence(
        ui->host->text(), shownValue(ui->port), shownValue(ui->pll1), shownValue(ui->pll2));
    if (lines.isEmpty())
        return;
    sendQueue = lines;
    if (!pacer->isActive())
        sendDataLinesWait();
}
