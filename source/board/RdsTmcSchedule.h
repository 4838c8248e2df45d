#pragma once

#include "settings/TMCSource.h"

#include <QList>

#include <functional>

struct RDSSource;
class RdsGroupPacker;

// The TMC of one channel: a copy of its TMC source and the cycle through its
// messages (repeats, multi-group labels, encryption administration groups,
// the service provider name), built into groups 8A.
class RdsTmcSchedule
{
public:
    // source gives the coding of the provider name; groups go out through packer.
    RdsTmcSchedule(const RDSSource& source, RdsGroupPacker& packer);
    RdsTmcSchedule(const RdsTmcSchedule&) = delete;
    RdsTmcSchedule& operator=(const RdsTmcSchedule&) = delete;

    void reset();
    void setSource(const TMCSource& next);
    const TMCSource& heldSource() const { return tmc; }
    bool enabled() const { return tmc.used != 0; }

    // The next 8A of the cycle; only while enabled().
    void buildGroup(quint8* out, int stream);

    // The clock of the encryption administration groups.
    void setClock(std::function<qint64()> msSinceEpoch) { clock = std::move(msSinceEpoch); }

private:
    void buildProviderGroup(quint8* out, int stream);
    void send(quint8* out, int stream);
    bool takeNextMessage();
    void packLabels();
    quint16 encryptionKey() const;

    const RDSSource& source;
    RdsGroupPacker& packer;

    TMCSource tmc;
    qint64 lastAdmin = 0;
    quint8 adminPending = 0;
    quint8 phase = 1;
    quint8 subIndex = 0;
    quint8 repeat = 255;
    qint32 messageIndex = -1;
    quint8 continuity = 0;
    bool hasMessage = false;
    TMCMessage message;
    QList<quint32> chunks;
    std::function<qint64()> clock;
};
