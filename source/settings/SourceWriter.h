#pragma once

#include "settings/AFEntry.h"
#include "settings/EON.h"
#include "settings/GroupRate.h"
#include "settings/ODARow.h"
#include "settings/ProjectRecords.h"
#include "settings/RDSSource.h"
#include "settings/TMCMessage.h"
#include "settings/TMCSource.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <array>
#include <functional>
#include <utility>
#include <vector>

class Settings;

// The writes of RDS and TMC sources: each changes a record and its keys in
// the project file together, under the records' lock. Owns no data; the
// records are ProjectRecords', the keys the store's.
class SourceWriter
{
public:
    // markChanged marks the project as edited where keys go straight into
    // the file.
    SourceWriter(Settings& store, ProjectRecords& records, std::function<void()> markChanged);

    bool setRDS(int id, const RDSSource& rec);
    // The scalar keys setRDS would write for rec ("rds.3/ps"), with their
    // values: those that differ from the stored source, every one for a
    // source the store has no record of.
    QList<std::pair<QString, QVariant>> changedRDSScalars(int id, const RDSSource& rec) const;
    int newRDS();
    bool removeRDS(int id);
    bool setRDSName(int id, const QString& name);
    bool setEON(int id, QList<EON>& list, QString* refusal, int* refusedRow);
    bool setODA(int id, const QList<ODARow>& list, QString* refusal, int* refusedRow);
    bool setAFs(int id, QList<AFEntry>& list);
    bool setAFr(int id, uint freq);
    bool setGroupRates(int id, const std::array<GroupRate, GroupRate::kGroupCount>& rates);

    int newTMC();
    bool removeTMC(int id);
    bool setTMCName(int id, const QString& name);
    bool setTMCFile(int id, const TMCSource& src);
    bool setTMCWord(int id, quint8 index, quint16 value);
    bool setTMCMessage(int id, int index, const TMCMessage& message, QString* refusal);
    void removeTMCMessage(int id, int index);

    static std::vector<std::pair<const char*, QVariant>> tmcSystemInfo(const TMCSource& src);
    // After a write of tmc.N/ltn, sid, ltcc or ltecc, writes the variant
    // word that carries the field (without notice) and returns its key; an
    // empty key when the key is no such field or the word did not change.
    QString syncTMCWord(const QString& key);

private:
    QString eonRefusal(int id, const EON& row) const;
    // Removes the numbered keys (and what lies below them) of a group from
    // count upward, so that no deleted row comes back on the next load.
    void removeNumberedFrom(const QString& group, int count);
    void writeTMCMessagesFrom(int id, const QList<TMCMessage>& messages, int first);
    // With held, only the fields whose values differ from it.
    void writeRDSScalars(int id, const RDSSource& rec, const RDSSource* held = nullptr);
    // With held, only the fields whose values differ from it.
    void writeTMCSystemInfo(int id, const TMCSource& src, const TMCSource* held = nullptr);
    // The keys of group type k's rates, from stored (the record's) to rate.
    void writeGroupRate(int id, int k, const GroupRate& rate, GroupRate& stored);

    Settings& store;
    ProjectRecords& records;
    const std::function<void()> markChanged;
};
