// RDS source operations: whole-record write-back, new/remove, and the
// list-valued parts (EON, ODA, AF lists, group rates).
#include "settings/FMSettings.h"

#include "settings/ListCodecs.h"
#include "settings/ParameterSchema.h"
#include "settings/RDSSampleText.h"
#include "settings/RdsCodings.h"
#include "settings/ReadLocker.h"
#include "settings/SettingsLogging.h"
#include "settings/SourceNumbers.h"
#include "settings/WriteLocker.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace {

QString rdsKey(int id, const QString& key)
{
    // For example, source 3 with key ps gives "rds.3.ps". rdsPath joins with a slash instead, as
    // in "rds.3/eon".
    return QStringLiteral("rds.%1.").arg(id) + key;
}

QString rdsPath(int id, const QString& path)
{
    return QStringLiteral("rds.%1/").arg(id) + path;
}

using KeyValue = std::pair<const char*, QVariant>;

// The scalar keys of a source in the order they are written.
std::vector<KeyValue> scalarValues(const RDSSource& r)
{
    // writeRDSScalars pairs two of these vectors by index, so both must come from this one
    // function. The PI is written as lowercase hexadecimal without a prefix.
    return {
        {"lps", r.lps},
        {"ps", r.ps},
        {"pi", QString::number(r.pi, 16)},
        {"tp", int(r.tp)},
        {"ta", int(r.ta)},
        {"ms", int(r.ms)},
        {"afu", int(r.afu)},
        {"pty", int(r.pty)},
        {"dec", int(r.dec)},
        {"rta", r.rta},
        {"rtb", r.rtb},
        {"rtc", r.rtc},
        {"rtd", r.rtd},
        {"rpa", int(r.rpa)},
        {"rpb", int(r.rpb)},
        {"rpc", int(r.rpc)},
        {"rpd", int(r.rpd)},
        {"enc", r.enc},
        {"crt", r.crt},
        {"clps", r.clps},
        {"enda", int(r.enda)},
        {"endb", int(r.endb)},
        {"endc", int(r.endc)},
        {"endd", int(r.endd)},
        {"endl", int(r.endl)},
        {"endx", int(r.endx)},
        {"pn1", r.pn1},
        {"pn2", r.pn2},
        {"rp1", int(r.rp1)},
        {"rp2", int(r.rp2)},
        {"pss", int(r.pss)},
        {"mins", int(r.mins)},
        {"days", uint(r.days)},
        {"date", int(r.date)},
        {"zone", int(r.zone)},
        {"err", int(r.err)},
        {"ber", int(r.ber)},
        {"fix", int(r.fix)},
        {"buc1", int(r.buc1)},
        {"buc2", int(r.buc2)},
        {"but1", int(r.but1)},
        {"but2", int(r.but2)},
        {"eoc1", int(r.eoc1)},
        {"eoc2", int(r.eoc2)},
        {"eot1", int(r.eot1)},
        {"eot2", int(r.eot2)},
        {"tmcsi", uint(r.tmcsi)},
        {"tmgap", int(r.tmgap)},
        {"rtgrp", int(r.rtgrp)},
        {"rtbit", int(r.rtbit)},
        {"rtitm", int(r.rtitm)},
        {"boml", int(r.boml)},
        {"rtxt", int(r.rtxt)},
        {"rtxg", int(r.rtxg)},
        {"ertg", int(r.ertg)},
        {"ertb", int(r.ertb)},
        {"paid", int(r.paid)},
        {"eaid", int(r.eaid)},
        {"page", int(r.page)},
        {"slow", int(r.slow)},
        {"pin", int(r.pin)},
        {"mode", int(r.mode)},
        {"fused", int(r.fused)},
    };
}

// The record with the scalar fields of rec and everything else of stored:
// lists and used/name have setters of their own.
RDSSource withScalarsOf(const RDSSource& stored, const RDSSource& rec)
{
    // Every scalar comes from rec; used, name and every list keep the stored values.
    RDSSource merged = rec;
    merged.used = stored.used;
    merged.name = stored.name;
    merged.eon = stored.eon;
    merged.oda = stored.oda;
    merged.rttag = stored.rttag;
    merged.af = stored.af;
    merged.afs = stored.afs;
    merged.codes = stored.codes;
    merged.afr = stored.afr;
    merged.gmin = stored.gmin;
    merged.files = stored.files;
    return merged;
}

bool hasRate(const GroupRate& rate)
{
    // A set of rates that are all zero counts as no rate at all.
    return std::any_of(rate.rate.begin(), rate.rate.end(), [](qint32 r) { return r != 0; });
}

void markRegional(QList<AFEntry>& list, const QList<qint32>& regional)
{
    // Every flag is reset, so a frequency taken off the regional list goes back to 0.
    for (AFEntry& entry : list)
        entry.regional = regional.contains(entry.freq) ? 1 : 0;
}

QString numbersToText(const QList<qint32>& numbers)
{
    // For example, 958 and 985 become "958 985", and an empty list gives an empty string.
    QStringList fields;
    for (qint32 number : numbers)
        fields.append(QString::number(number));
    return fields.join(QLatin1Char(' '));
}

} // namespace

bool FMSettings::setRDS(int id, const RDSSource& rec)
{
    // held is copied before rdsMap[id] inserts a default record. This is how a new source is
    // recognised, and writeRDSScalars then gets nullptr and writes every key.
    if (id < 1)
        return false;
    WriteLocker locker(&recordsLock);
    // A field the project file lacks reads as the loader's default, which
    // the record holds: writing the same value there would be no change,
    // but every subscriber would hear of it. A source the store has no
    // record of yet is written whole, so that it reads back as it is now.
    const auto known = rdsMap.constFind(id);
    const std::optional<RDSSource> held =
        known == rdsMap.cend() ? std::nullopt : std::optional<RDSSource>(*known);
    RDSSource& stored = rdsMap[id];
    stored = withScalarsOf(stored, rec);
    writeRDSScalars(id, rec, held ? &*held : nullptr);

    // withScalarsOf kept the stored files, so they are compared and written here.
    if (stored.files != rec.files) {
        stored.files = rec.files;
        setValue(rdsKey(id, QStringLiteral("files")), rec.files);
    }

    // Each tag is stored as its type, a space and its text, under its index. Indices from the new
    // count upward are then dropped from the file.
    for (int m = 0; m < rec.rttag.size(); ++m) {
        const RTag& tag = rec.rttag[m];
        rawStore(rdsPath(id, QStringLiteral("rttag/%1").arg(m)),
                 QStringLiteral("%1 %2").arg(tag.type).arg(tag.text));
    }
    removeNumberedFrom(rdsPath(id, QStringLiteral("rttag")), int(rec.rttag.size()));
    if (stored.rttag != rec.rttag) {
        stored.rttag = rec.rttag;
        // The tags go straight into the file; a changed list must still count
        // as an unsaved change of the project.
        dirty.store(true, std::memory_order_release);
        publish(rdsPath(id, QStringLiteral("rttag")), QVariant());
    }

    // Every EON row elsewhere whose channel is linked to this source takes its new PI, PS, PTY, TP
    // and TA.
    publishEONLocked(id, stored);
    return true;
}

int FMSettings::newRDS()
{
    WriteLocker locker(&recordsLock);
    // QMap iterates in ascending key order, so the lowest-numbered unused record with an id of 1
    // or more is reused first, keeping its old fields.
    for (auto it = rdsMap.begin(); it != rdsMap.end(); ++it) {
        if (it->used || it.key() < 1)
            continue;
        it->used = 1;
        setValue(rdsKey(it.key(), QStringLiteral("used")), 1);
        return it.key();
    }
    const int id = nextSourceNumber(rdsMap);
    RDSSource source;
    source.name = QStringLiteral("RDS-%1").arg(id);
    source.lps = source.name;
    source.ps = source.name;
    // The PI is 0xD310 plus the id, so source 3 gets 0xD313. The radiotexts come from the stored
    // sample-text keys, with the built-in samples as defaults.
    source.pi = quint16(0xD310u + uint(id));
    source.rta =
        rawValue(RDSSampleText::keyOf(RDSSampleText::A), RDSSampleText::text(RDSSampleText::A))
            .toString();
    source.rtb =
        rawValue(RDSSampleText::keyOf(RDSSampleText::B), RDSSampleText::text(RDSSampleText::B))
            .toString();
    source.rtc =
        rawValue(RDSSampleText::keyOf(RDSSampleText::C), RDSSampleText::text(RDSSampleText::C))
            .toString();
    source.rtd =
        rawValue(RDSSampleText::keyOf(RDSSampleText::D), RDSSampleText::text(RDSSampleText::D))
            .toString();
    rdsMap.insert(id, source);
    setValue(rdsKey(id, QStringLiteral("name")), source.name);
    setValue(rdsKey(id, QStringLiteral("used")), 1);
    // A file key that is missing reads differently from the record default
    // (mode, afu, endx, days, encodings), so the new source must be in the
    // file whole to read back as it is now.
    writeRDSScalars(id, source);
    return id;
}

void FMSettings::writeRDSScalars(int id, const RDSSource& rec, const RDSSource* held)
{
    // Without held, every key is written. With held, a key is written only where its value
    // differs, pairing entries by position.
    const std::vector<KeyValue> values = scalarValues(rec);
    const std::vector<KeyValue> before = held ? scalarValues(*held) : std::vector<KeyValue>();
    for (size_t i = 0; i < values.size(); ++i) {
        if (held && sameValue(before[i].second, values[i].second))
            continue;
        setValue(rdsKey(id, QLatin1String(values[i].first)), values[i].second);
    }
}

bool FMSettings::removeRDS(int id)
{
    // Only the used flag is cleared. The record and its keys stay, so newRDS can reuse the number
    // with its old contents.
    WriteLocker locker(&recordsLock);
    auto it = rdsMap.find(id);
    if (id < 1 || it == rdsMap.end())
        return false;
    it->used = 0;
    setValue(rdsKey(id, QStringLiteral("used")), 0);
    return true;
}

bool FMSettings::setRDSName(int id, const QString& name)
{
    if (id < 1)
        return false;
    WriteLocker locker(&recordsLock);
    // operator[] creates the record when the id is unknown. The result is setValue's.
    rdsMap[id].name = name;
    return setValue(rdsKey(id, QStringLiteral("name")), name);
}

EON FMSettings::linkedEON(EON entry) const
{
    // Channel 0 marks a row typed by hand, which is returned unchanged. So is a row whose channel
    // names no known source. A linked row takes the source's fields and AF list.
    if (entry.channel == 0)
        return entry;
    const int source = rawValue(QStringLiteral("channel.%1/idrds").arg(entry.channel)).toInt();
    const auto it = rdsMap.constFind(source);
    if (it == rdsMap.cend())
        return entry;
    entry.pi = it->pi;
    entry.ps = it->ps;
    entry.pty = it->pty;
    entry.tp = it->tp;
    entry.ta = it->ta;
    linkedAF(entry.channel, entry.af);
    return entry;
}

bool FMSettings::linkedAF(int number, QList<AFEntry>& list) const
{
    return linkedAF(rdsMap, number, list);
}

bool FMSettings::linkedAF(const QMap<int, RDSSource>& sources, int number,
                          QList<AFEntry>& list) const
{
    // The list is overwritten only on success. It is the automatic af list followed by afs, and
    // the channel's own frequency is put first when missing and non-zero: 98.5 MHz adds 985.
    const int source = rawValue(QStringLiteral("channel.%1/idrds").arg(number)).toInt();
    const auto it = sources.constFind(source);
    if (number == 0 || it == sources.cend())
        return false;
    list = it->af + it->afs;
    // A receiver needs the other network's own frequency too, also where
    // the automatic list lacks it (its channel not on a board of the plan).
    AFEntry own;
    own.freq = qint32(std::abs(std::lround(channel(number).freq * 10)));
    own.regional = it->afr.contains(own.freq) ? 1 : 0;
    const bool known = std::any_of(list.cbegin(), list.cend(),
                                   [&own](const AFEntry& e) { return e.freq == own.freq; });
    if (own.freq != 0 && !known)
        list.prepend(own);
    return true;
}

void FMSettings::followLinkedAF(int id, int row, EON& entry)
{
    // Changes are collected first and published after the walk.
    Publications changed;
    followLinkedAF(rdsMap, id, row, entry, changed);
    for (const auto& [key, text] : std::as_const(changed))
        publish(key, text);
}

void FMSettings::followLinkedAF(const QMap<int, RDSSource>& sources, int id, int row, EON& entry,
                                Publications& changed) const
{
    QList<AFEntry> list;
    if (!linkedAF(sources, entry.channel, list))
        return;
    // Lists are compared by frequency in order, so a change of regional marks alone leaves the row
    // as it was.
    const bool same =
        entry.af.size() == list.size() &&
        std::equal(list.cbegin(), list.cend(), entry.af.cbegin(),
                   [](const AFEntry& a, const AFEntry& b) { return a.freq == b.freq; });
    if (same)
        return;
    entry.af = list;
    // Only in memory, where the encoders and the RDS page take it: the file
    // gets it when the operator saves the EON table.
    changed.append({QStringLiteral("rds.%1.eon.%2.af").arg(id).arg(row), pairsToText(list)});
}

void FMSettings::followAllLinkedAFs()
{
    Publications changed;
    followAllLinkedAFs(rdsMap, changed);
    for (const auto& [key, text] : std::as_const(changed))
        publish(key, text);
}

void FMSettings::followAllLinkedAFs(QMap<int, RDSSource>& sources, Publications& changed) const
{
    for (auto source = sources.begin(); source != sources.end(); ++source) {
        for (int m = 0; m < source->eon.size(); ++m)
            followLinkedAF(sources, source.key(), m, source->eon[m], changed);
    }
}

// A linked row's PS is its source's, which scrolls there: only a PS typed
// for the row is held to the field of eight characters.
QString FMSettings::eonRefusal(int id, const EON& row) const
{
    // The general item check comes first. A linked row skips the PS checks, so the first check's
    // verdict decides it.
    const QString reason = itemRefusal(QStringLiteral("rds.eon."), eonToText(row));
    if (!reason.isEmpty() || row.channel != 0)
        return reason;
    KeyInfo ps = ParameterSchema::info(QStringLiteral("rds.eon.ps"));
    // A typed PS must fit the schema maximum and must be encodable in the coding set for the
    // source's EON rows. A refusal names that coding.
    if (row.ps.size() > ps.max)
        return QStringLiteral("ps: ") + limitTextOf(ps);
    const QByteArray coding = codingOf(rdsPath(id, QStringLiteral("eon")), KeyInfo::CrtText);
    if (RdsCodings::shortTextEncodes(row.ps, coding))
        return QString();
    ps.name = codingWord(KeyInfo::CrtText, coding);
    return QStringLiteral("ps: ") + limitTextOf(ps);
}

bool FMSettings::setEON(int id, QList<EON>& list, QString* refusal, int* refusedRow)
{
    if (id < 1)
        return false;
    WriteLocker locker(&recordsLock);
    QList<EON> rows = list;
    for (int m = 0; m < rows.size(); ++m) {
        rows[m] = linkedEON(rows[m]);
        const QString reason = eonRefusal(id, rows[m]);
        if (reason.isEmpty())
            continue;
        if (refusal)
            *refusal = reason;
        if (refusedRow)
            *refusedRow = m;
        return false;
    }
    // On success the caller's list gets the resolved rows. Each row's text, PS and AF list are
    // stored, and rows past the new count are removed.
    list = rows;
    for (int m = 0; m < list.size(); ++m) {
        const QString entryKey = rdsPath(id, QStringLiteral("eon/%1").arg(m));
        setValue(entryKey, eonToText(list[m]));
        setValue(entryKey + QLatin1String("/ps"), list[m].ps);
        setValue(entryKey + QLatin1String("/af"), pairsToText(list[m].af));
    }
    removeNumberedFrom(rdsPath(id, QStringLiteral("eon")), int(list.size()));
    rdsMap[id].eon = list;
    return true;
}

void FMSettings::publishEON(int id, const RDSSource& rec)
{
    // publishEONLocked expects the caller to hold recordsLock for writing; this wrapper takes it.
    WriteLocker locker(&recordsLock);
    publishEONLocked(id, rec);
}

void FMSettings::publishEONLocked(int id, const RDSSource& rec)
{
    // This uses rec's fields, not rdsMap's, so setRDS can pass the record it just merged. A row is
    // linked when the idrds of its channel equals id.
    for (auto source = rdsMap.begin(); source != rdsMap.end(); ++source) {
        for (int m = 0; m < source->eon.size(); ++m) {
            EON& entry = source->eon[m];
            if (entry.channel == 0)
                continue;
            const QString idrdsKey = QStringLiteral("channel.%1/idrds").arg(entry.channel);
            if (rawValue(idrdsKey).toInt() != id)
                continue;
            const EON before = entry;
            entry.pi = rec.pi;
            entry.ps = rec.ps;
            entry.pty = rec.pty;
            entry.tp = rec.tp;
            entry.ta = rec.ta;
            followLinkedAF(source.key(), m, entry);
            // An edit of the linked source that leaves the entry as it was
            // is no news for the entry's listeners.
            if (entry == before)
                continue;
            // Published in the stored form, with the entry's channel first, so
            // a listener parses it like the key it reads from the file.
            publish(QStringLiteral("rds.%1.eon.%2").arg(source.key()).arg(m), eonToText(entry));
        }
    }
}

// Unlike publishEONLocked, every linked row is published even when nothing changed. Rows whose
// channel names no known source are skipped.
void FMSettings::publishAllEONsLocked()
{
    // The RDS source of each channel, looked up once per channel.
    QHash<int, int> sourceOfChannel;
    for (auto source = rdsMap.begin(); source != rdsMap.end(); ++source) {
        for (int m = 0; m < source->eon.size(); ++m) {
            EON& entry = source->eon[m];
            if (entry.channel == 0)
                continue;
            auto id = sourceOfChannel.constFind(entry.channel);
            if (id == sourceOfChannel.cend())
                id = sourceOfChannel.insert(
                    entry.channel,
                    rawValue(QStringLiteral("channel.%1/idrds").arg(entry.channel)).toInt());
            const auto linked = rdsMap.constFind(*id);
            if (linked == rdsMap.cend())
                continue;
            entry.pi = linked->pi;
            entry.ps = linked->ps;
            entry.pty = linked->pty;
            entry.tp = linked->tp;
            entry.ta = linked->ta;
            followLinkedAF(source.key(), m, entry);
            publish(QStringLiteral("rds.%1.eon.%2").arg(source.key()).arg(m), eonToText(entry));
        }
    }
}

bool FMSettings::setODA(int id, const QList<ODARow>& list, QString* refusal, int* refusedRow)
{
    if (id < 1)
        return false;
    // Rows are checked before the lock is taken, with the same refusal reporting as setEON.
    for (int m = 0; m < list.size(); ++m) {
        const QString reason = itemRefusal(QStringLiteral("rds.oda."), wordsToHex(list[m]));
        if (reason.isEmpty())
            continue;
        if (refusal)
            *refusal = reason;
        if (refusedRow)
            *refusedRow = m;
        return false;
    }
    WriteLocker locker(&recordsLock);
    for (int m = 0; m < list.size(); ++m)
        setValue(rdsPath(id, QStringLiteral("oda/%1").arg(m)), wordsToHex(list[m]));
    removeNumberedFrom(rdsPath(id, QStringLiteral("oda")), int(list.size()));
    rdsMap[id].oda = list;
    return true;
}

bool FMSettings::setAFs(int id, QList<AFEntry>& list)
{
    if (id < 1)
        return false;
    WriteLocker locker(&recordsLock);
    // Regional flags are set in the caller's list too. The log line appears only when setValue
    // reports a change. Linked EON rows are refreshed because their lists include afs.
    RDSSource& source = rdsMap[id];
    markRegional(list, source.afr);
    source.afs = list;
    const QString text = pairsToText(list);
    if (setValue(rdsKey(id, QStringLiteral("afs")), text))
        qCInfo(lcSettings, "FMS: set rds.%d.afs %s", id, qPrintable(text));
    followAllLinkedAFs();
    return true;
}

bool FMSettings::setAFr(int id, uint freq)
{
    if (id < 1)
        return false;
    WriteLocker locker(&recordsLock);
    RDSSource& source = rdsMap[id];
    const auto frequency = qint32(freq);
    // This toggles a frequency: one already present is removed in every copy, otherwise it is
    // appended. Both AF lists are then re-marked.
    if (source.afr.contains(frequency))
        source.afr.removeAll(frequency);
    else
        source.afr.append(frequency);
    markRegional(source.af, source.afr);
    markRegional(source.afs, source.afr);
    const QString text = numbersToText(source.afr);
    if (setValue(rdsKey(id, QStringLiteral("afr")), text))
        qCInfo(lcSettings, "FMS: set rds.%d.afr %s", id, qPrintable(text));
    return true;
}

bool FMSettings::setGroupRates(int id, const std::array<GroupRate, GroupRate::kGroupCount>& rates)
{
    if (id < 1)
        return false;
    WriteLocker locker(&recordsLock);
    RDSSource& source = rdsMap[id];
    // A group with any non-zero rate is stored under gmin/k. One with all zeros has both that key
    // and the slashless gmin key removed. The key named by the group number holds rate 0 while the
    // group is on, and is removed only if it was on before.
    for (int k = 0; k < GroupRate::kGroupCount; ++k) {
        GroupRate& stored = source.gmin[k];
        const QString ratesKey = rdsKey(id, QStringLiteral("gmin/%1").arg(k));
        if (hasRate(rates[k])) {
            setValue(ratesKey, fiveFieldsToText(rates[k]));
        } else {
            const bool hadRate = hasRate(stored);
            remove(ratesKey, hadRate);
            remove(rdsKey(id, QStringLiteral("gmin%1").arg(k)), false);
            if (hadRate)
                qCInfo(lcSettings, "FMS: remove %s", qPrintable(ratesKey));
        }

        const QString stream0Key = rdsKey(id, QString::number(k));
        if (rates[k].on) {
            setValue(stream0Key, rates[k].rate[0], false);
        } else if (stored.on) {
            qCInfo(lcSettings, "FMS: remove %s", qPrintable(stream0Key));
            remove(stream0Key, false);
        }
        // The stored rates are replaced last, so the checks above see the previous values.
        stored = rates[k];
    }
    return true;
}

void FMSettings::removeNumberedFrom(const QString& group, int count)
{
    // This gathers numbered keys and child groups whose name is a canonical non-negative number,
    // so "01" is left out. Each number at or above count is removed: count 2 with rows 0 to 4
    // drops 2, 3 and 4.
    QList<int> numbers = rawNumberedKeys(group);
    for (const QString& child : rawChildGroups(group)) {
        bool isNumber = false;
        const int number = child.toInt(&isNumber, 10);
        if (isNumber && number >= 0 && QString::number(number) == child &&
            !numbers.contains(number))
            numbers.append(number);
    }
    bool removed = false;
    for (int number : std::as_const(numbers)) {
        if (number < count)
            continue;
        rawRemove(group + QLatin1Char('/') + QString::number(number));
        removed = true;
    }
    // Rows dropped straight from the file are an unsaved change all the same.
    if (removed)
        dirty.store(true, std::memory_order_release);
}
