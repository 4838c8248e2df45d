#pragma once

#include "board/BoardIP.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QList>
#include <QMap>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>

class FMDiscover;
class QSerialPort;
class QSpinBox;
class QTimer;

namespace Ui {
class BoardConfigUI;
}

// Sets a board's network address, port and synthesizer offsets, over a
// serial line (read first, then written back) or by broadcast to a board
// chosen by its MAC address. Saving leaves the dialog open; all its effects
// go to the board.
class FMCalib : public QDialog
{
    Q_OBJECT
public:
    // Milliseconds of a clock that never jumps; tests hand in their own.
    using Clock = std::function<qint64()>;

    // Lines written to the board go out at least this far apart.
    static constexpr int kPaceMs = 10;
    // A read that stays unanswered this long ends the reading.
    static constexpr qint64 kReplyTimeoutMs = 3000;
    static constexpr int kReplyPollMs = 250;
    // Read steps besides 0..9, the register whose reply is awaited.
    static constexpr int kReadDone = 10;
    static constexpr int kRefused = 99;

    // Tests hand in a discoverer aimed at the board emulator; the dialog
    // takes it over.
    explicit FMCalib(QWidget* parent = nullptr, FMDiscover* discover = nullptr);
    ~FMCalib() override;

    // The only way tests reach the dialog's inside.
    class TestSeam;
    // A serial port as the port choice shows it: the name, and the
    // system's description in brackets when it has one.
    static QString portText(const QString& name, const QString& description);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    // Saves; never closes the dialog.
    void accept() override;
    void loadConfig();
    void loadIPPort();
    void found(const BoardIP& board);
    void readData();
    void handleError();
    void sendDataLinesWait();

private:
    void fillPorts();
    bool openPort(const QString& name);
    void closePort();
    void sendDataLine(const QByteArray& line);
    void writeLine(const QByteArray& line);
    void useReply(const QByteArray& line);
    void readNext();
    void setEditable(bool pll, bool address);
    void clearFields();
    void showRead(QSpinBox* field, int value);
    void watchTyping(QSpinBox* field);
    std::optional<int> shownValue(const QSpinBox* field) const;
    void openFields();
    void checkReply();
    void saveByBroadcast();
    void saveBySerialLine();
    bool broadcastChosen() const;
    std::optional<quint32> hostAddress();
    void refuseHost(const QString& host, const QString& reason);

    std::unique_ptr<Ui::BoardConfigUI> ui;
    QSerialPort* serial = nullptr;
    FMDiscover* discoverer;
    // MAC text -> "IPV4:PORT" of the boards found by broadcast.
    QMap<QString, QString> boards;
    int readStep = 0;
    // The board on this port answered R00 with an identity it accepts;
    // without it nothing is written, whatever the fields show.
    bool identified = false;
    QList<QByteArray> sendQueue;
    QTimer* pacer;
    QTimer* replyWatch;
    qint64 askedAt = 0;
    // The time of askedAt and of the reply's time-out (see TestSeam).
    Clock replyClock;
    QElapsedTimer lastSent;
    QByteArray macDigits;
    QByteArray addressDigits;
    // The number fields that hold a value: read from the board, or typed
    // or clicked into by the operator since the board was chosen.
    QSet<const QSpinBox*> given;
};

class FMCalib::TestSeam
{
public:
    // Replaces the clock of the dialog; an empty one restores the real.
    static void setClock(FMCalib& dialog, Clock clock);
};
