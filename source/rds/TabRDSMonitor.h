#pragma once

#include "rds/RdsViewState.h"

#include <QMap>
#include <QSet>
#include <QSharedPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class FMSettings;
class QTextCodec;
class RDSDecoder;
struct RdsChannelState;

namespace Ui {
class TabRDSMonitor;
}

// The RDS page's monitor tab: its form with the channel chooser, the group
// counts, the log of the shown channel's groups and the decoder panel, and
// the view state the groups build up.
class TabRDSMonitor : public QWidget
{
    Q_OBJECT
public:
    explicit TabRDSMonitor(QWidget* parent = nullptr);
    ~TabRDSMonitor() override;

    // A new project: what the previous one sent is no measure of this one.
    void setStore(QSharedPointer<FMSettings> settings);
    // The chooser's entries of every channel, and of one channel or of the
    // channels on one source after a change of where their RDS comes from.
    void fillChannelCombo(int count);
    void setChannelText(int channel);
    void showChannelsOf(int rdsId);
    void setRemote(int channel, bool remote);

    // One published log value of a channel (a group record, or a comment
    // text from the board engine).
    void appendRdsLog(int channel, const QVariant& value);
    // Replaces the clock that ages the AF lists of the view.
    void setMonitorClock(std::function<qint64()> secondsSinceEpoch);
    // The rate titles from the shown channel's counts.
    void updateStatistics();

    // Text decoding: the bytes as HTML with [from, to) marked.
    QString decodeText(const QByteArray& bytes, int from, int to, int length, quint8 mode);
    QString markedHtml(const QString& text, int from, int to);
    void setDecoderTip(QTextCodec* codec);

public slots:
    void setDec();
    void setLog(int channel);
    void restartStat();
    void saveLog();

signals:
    // A group's share of the shown channel as a rate title suffix; an empty
    // suffix takes the title back to its plain text.
    void rateShown(int code, const QString& suffix);
    // Every rate title back to its plain text.
    void ratesCleared();

private:
    void resetTitles();
    void showDecoded(const RdsChannelState& state);
    void showAFs(quint16 c);
    void showRadioText(quint16 b, quint16 c, quint16 d, quint8 errorFlags);
    void showOda(const RdsChannelState& state);
    QString logLine(const RdsChannelState& state, const QByteArray& record);
    void rateTitle(int code, double share);
    QString textHtml();
    QString decodeUnflagged(const QByteArray& data, int& from, int& to, QTextCodec* gb18030);
    void appendLine(const QString& line);
    void showText(const QString& html);
    void scheduleShow();
    void showPending();

    std::unique_ptr<Ui::TabRDSMonitor> ui;
    QSharedPointer<FMSettings> store;
    RDSDecoder* decoder = nullptr;
    RdsViewState monitor;
    // The programme type names the view shows, by code.
    QStringList ptyNames;
    // Shares of 0A, 0B, 2A and 2B (by group code) of the last rate titles.
    QMap<int, double> pairShares;
    QSet<int> remoteChannels; // channels whose RDS a remote client sends
    // What the text view shows: bit 0 RadioText, bit 1 eRT, bit 2 the RT+
    // tags, bit 3 hexadecimal values.
    quint8 viewMode = 1;
    // The codec the view detected last.
    QTextCodec* decoderCodec = nullptr;
    // What the log and the text view have still to show. Each change of
    // either lays out and repaints a document, and a channel's groups come
    // in bursts: they reach both once per pass of the event loop.
    QStringList pendingLines;
    QString pendingText;
    bool textPending = false;
    bool showScheduled = false;
};
