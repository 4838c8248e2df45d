#include "settings/SourceWriter.h"

#include "settings/KeyRefusal.h"
#include "settings/ListCodecs.h"
#include "settings/OdaGroupOwner.h"
#include "settings/ParameterSchema.h"
#include "settings/RDSSampleText.h"
#include "settings/RdsCodings.h"
#include "settings/RdsTextRoom.h"
#include "settings/Settings.h"
#include "settings/SettingsLogging.h"
#include "settings/SourceNumbers.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

namespace {

QString rdsKey(int id, const QString& key)
{
    return QStringLiteral("rds.%1.").arg(id) + key;
}

QString rdsPath(int id, const QString& path)
{
    return QStringLiteral("rds.%1/").arg(id) + path;
}

// A row the project holds as written because it did not read whole stays
// so, unsent, while it is not edited: true for such a row. An edited one
// drops the text it was held in, and is checked and written as it reads.
template <typename Row> bool keptAsHeld(Row& row, const QList<Row>& held)
{
    if (!row.held())
        return false;
    if (held.contains(row))
        return true;
    row.heldText.clear();
    return false;
}

using KeyValue = std::pair<const char*, QVariant>;

// The scalar keys of a source in the order they are written.
std::vector<KeyValue> scalarValues(const RDSSource& r)
{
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
    return std::any_of(rate.rate.begin(), rate.rate.end(), [](qint32 r) { return r != 0; });
}

void markRegional(QList<AFEntry>& list, const QList<qint32>& regional)
{
    for (AFEntry& entry : list)
        entry.regional = regional.contains(entry.freq) ? 1 : 0;
}

QString numbersToText(const QList<qint32>& numbers)
{
    QStringList fields;
    for (qint32 number : numbers)
        fields.append(QString::number(number));
    return fields.join(QLatin1Char(' '));
}

QString tmcPath(int id, const QString& key)
{
    return QStringLiteral("tmc.%1/").arg(id) + key;
}

QString tmcKey(int id, const char* key)
{
    return tmcPath(id, QLatin1String(key));
}

// Location table number, service identifier and country codes as they sit
// in the variant words of group 3A (ISO 14819-1, system information).
constexpr int kLtnShift = 6;
constexpr int kSixBits = 63;
constexpr int kLtccMask = 15;
constexpr int kLteccMask = 255;
constexpr quint16 kVa0NoLtccBit = 16;

// A field of group 3A that a client may set on its own, and the variant
// word that carries it.
struct WordField
{
    QLatin1String name;
    QLatin1String word;
    int base;
    quint16 mask;
    int shift;
};

constexpr WordField kWordFields[] = {
    {QLatin1String("ltn"), QLatin1String("va0"), 10, kSixBits, kLtnShift},
    {QLatin1String("sid"), QLatin1String("va1"), 10, kSixBits, kLtnShift},
    {QLatin1String("ltcc"), QLatin1String("va1"), 16, kLtccMask, 0},
    {QLatin1String("ltecc"), QLatin1String("va2"), 16, kLteccMask, 0},
};

QString sktText(const std::array<quint16, 32>& skt)
{
    QStringList words;
    for (quint16 word : skt)
        words.append(QString::number(word, 16));
    return words.join(QLatin1Char(' '));
}

} // namespace

SourceWriter::SourceWriter(Settings& store, ProjectRecords& records,
                           std::function<void()> markChanged)
    : store(store), records(records), markChanged(std::move(markChanged))
{
}

bool SourceWriter::setRDS(int id, const RDSSource& rec)
{
    if (id < 1)
        return false;
    records.changeRDS(
        id,
        [&](RDSSource& stored, bool known) {
            // A field the project file lacks reads as the loader's default,
            // which the record holds: writing the same value there would be
            // no change, but every subscriber would hear of it. A source the
            // store has no record of yet is written whole, so that it reads
            // back as it is now.
            const std::optional<RDSSource> held =
                known ? std::optional<RDSSource>(stored) : std::nullopt;
            stored = withScalarsOf(stored, rec);
            writeRDSScalars(id, rec, held ? &*held : nullptr);

            if (stored.files != rec.files) {
                stored.files = rec.files;
                store.setValue(rdsKey(id, QStringLiteral("files")), rec.files);
            }

            for (int m = 0; m < rec.rttag.size(); ++m) {
                const RTag& tag = rec.rttag[m];
                store.rawStore(rdsPath(id, QStringLiteral("rttag/%1").arg(m)),
                               tag.held() ? tag.heldText
                                          : QStringLiteral("%1 %2").arg(tag.type).arg(tag.text));
            }
            removeNumberedFrom(rdsPath(id, QStringLiteral("rttag")), int(rec.rttag.size()));
            if (stored.rttag != rec.rttag) {
                stored.rttag = rec.rttag;
                // The tags go straight into the file; a changed list must
                // still count as an unsaved change of the project.
                markChanged();
                store.publish(rdsPath(id, QStringLiteral("rttag")), QVariant());
            }
        },
        ProjectRecords::After::PublishEON);
    return true;
}

QList<std::pair<QString, QVariant>> SourceWriter::changedRDSScalars(int id,
                                                                    const RDSSource& rec) const
{
    const std::optional<RDSSource> known = records.findRDS(id);
    const bool held = known.has_value();
    const std::vector<KeyValue> values = scalarValues(rec);
    const std::vector<KeyValue> before = held ? scalarValues(*known) : std::vector<KeyValue>();
    QList<std::pair<QString, QVariant>> changed;
    for (size_t i = 0; i < values.size(); ++i) {
        if (held && Settings::sameValue(before[i].second, values[i].second))
            continue;
        changed.append({rdsPath(id, QLatin1String(values[i].first)), values[i].second});
    }
    return changed;
}

int SourceWriter::newRDS()
{
    if (const int unused = records.firstUnusedRDS()) {
        records.changeRDS(unused, [&](RDSSource& stored, bool) {
            stored.used = 1;
            store.setValue(rdsKey(unused, QStringLiteral("used")), 1);
        });
        return unused;
    }
    const int id = records.nextRDSNumber();
    RDSSource source;
    source.name = QStringLiteral("RDS-%1").arg(id);
    source.lps = source.name;
    source.ps = source.name;
    source.pi = quint16(0xD310u + uint(id));
    source.rta =
        store
            .rawValue(RDSSampleText::keyOf(RDSSampleText::A), RDSSampleText::text(RDSSampleText::A))
            .toString();
    source.rtb =
        store
            .rawValue(RDSSampleText::keyOf(RDSSampleText::B), RDSSampleText::text(RDSSampleText::B))
            .toString();
    source.rtc =
        store
            .rawValue(RDSSampleText::keyOf(RDSSampleText::C), RDSSampleText::text(RDSSampleText::C))
            .toString();
    source.rtd =
        store
            .rawValue(RDSSampleText::keyOf(RDSSampleText::D), RDSSampleText::text(RDSSampleText::D))
            .toString();
    records.changeRDS(id, [&](RDSSource& stored, bool) {
        stored = source;
        store.setValue(rdsKey(id, QStringLiteral("name")), source.name);
        store.setValue(rdsKey(id, QStringLiteral("used")), 1);
        // A file key that is missing reads differently from the record
        // default (mode, afu, endx, days, encodings), so the new source must
        // be in the file whole to read back as it is now.
        writeRDSScalars(id, source);
    });
    return id;
}

void SourceWriter::writeRDSScalars(int id, const RDSSource& rec, const RDSSource* held)
{
    const std::vector<KeyValue> values = scalarValues(rec);
    const std::vector<KeyValue> before = held ? scalarValues(*held) : std::vector<KeyValue>();
    for (size_t i = 0; i < values.size(); ++i) {
        if (held && Settings::sameValue(before[i].second, values[i].second))
            continue;
        store.setValue(rdsKey(id, QLatin1String(values[i].first)), values[i].second);
    }
}

bool SourceWriter::removeRDS(int id)
{
    if (id < 1)
        return false;
    return records.changeKnownRDS(id, [&](RDSSource& stored) {
        stored.used = 0;
        store.setValue(rdsKey(id, QStringLiteral("used")), 0);
    });
}

bool SourceWriter::setRDSName(int id, const QString& name)
{
    if (id < 1)
        return false;
    bool changed = false;
    records.changeRDS(id, [&](RDSSource& stored, bool) {
        stored.name = name;
        changed = store.setValue(rdsKey(id, QStringLiteral("name")), name);
    });
    return changed;
}

// A linked row's PS is its source's, which scrolls there: only a PS typed
// for the row is held to the field of eight characters.
QString SourceWriter::eonRefusal(int id, const EON& row) const
{
    const QString reason = KeyRefusal::itemRefusal(QStringLiteral("rds.eon."), eonToText(row));
    if (!reason.isEmpty() || row.channel != 0)
        return reason;
    KeyInfo ps = ParameterSchema::info(QStringLiteral("rds.eon.ps"));
    // Eight bytes in the RadioText coding, where a character may take more.
    const RdsTextRoom::Layout layout =
        RdsTextRoom::storedLayout(store, QStringLiteral("rds.%1").arg(id));
    if (row.ps.size() > ps.max || !RdsTextRoom::fits(layout, QStringLiteral("eonps"), row.ps))
        return QStringLiteral("ps: ") + KeyRefusal::limitTextOf(ps);
    const QByteArray coding =
        RdsTextRoom::codingOf(store, rdsPath(id, QStringLiteral("eon")), KeyInfo::CrtText);
    if (RdsCodings::shortTextEncodes(row.ps, coding))
        return QString();
    ps.name = KeyRefusal::codingWord(KeyInfo::CrtText, coding);
    return QStringLiteral("ps: ") + KeyRefusal::limitTextOf(ps);
}

bool SourceWriter::setEON(int id, QList<EON>& list, QString* refusal, int* refusedRow)
{
    if (id < 1)
        return false;
    const QList<EON> held = records.rdsSource(id).eon;
    QList<EON> rows = records.linkedEONs(list);
    for (int m = 0; m < rows.size(); ++m) {
        if (keptAsHeld(rows[m], held))
            continue;
        const QString reason = eonRefusal(id, rows[m]);
        if (reason.isEmpty())
            continue;
        if (refusal)
            *refusal = reason;
        if (refusedRow)
            *refusedRow = m;
        return false;
    }
    list = rows;
    records.changeRDS(id, [&](RDSSource& stored, bool) {
        for (int m = 0; m < list.size(); ++m) {
            const QString entryKey = rdsPath(id, QStringLiteral("eon/%1").arg(m));
            store.setValue(entryKey, list[m].held() ? list[m].heldText : eonToText(list[m]));
            store.setValue(entryKey + QLatin1String("/ps"), list[m].ps);
            store.setValue(entryKey + QLatin1String("/af"), pairsToText(list[m].af));
        }
        removeNumberedFrom(rdsPath(id, QStringLiteral("eon")), int(list.size()));
        stored.eon = list;
    });
    return true;
}

bool SourceWriter::setODA(int id, const QList<ODARow>& list, QString* refusal, int* refusedRow)
{
    if (id < 1)
        return false;
    // A row held as it was stays, sent or not (the encoder keeps one it
    // cannot send off the air), wherever a deletion before it moved it; a
    // new or edited row must go out.
    const QList<ODARow> held = records.rdsSource(id).oda;
    QList<ODARow> rows = list;
    for (int m = 0; m < rows.size(); ++m) {
        if (keptAsHeld(rows[m], held) || held.contains(rows[m]))
            continue;
        QString reason = KeyRefusal::itemRefusal(QStringLiteral("rds.oda."), wordsToHex(rows[m]));
        if (reason.isEmpty()) {
            const QString owner = records.odaGroupOwner(id, OdaGroupOwner::groupCode(rows[m]));
            if (!owner.isEmpty())
                reason = KeyRefusal::limitTextOf(KeyRefusal::ownedTypeRule(owner));
        }
        if (reason.isEmpty())
            continue;
        if (refusal)
            *refusal = reason;
        if (refusedRow)
            *refusedRow = m;
        return false;
    }
    records.changeRDS(id, [&](RDSSource& stored, bool) {
        for (int m = 0; m < rows.size(); ++m)
            store.setValue(rdsPath(id, QStringLiteral("oda/%1").arg(m)),
                           rows[m].held() ? rows[m].heldText : wordsToHex(rows[m]));
        removeNumberedFrom(rdsPath(id, QStringLiteral("oda")), int(rows.size()));
        stored.oda = rows;
    });
    return true;
}

bool SourceWriter::setAFs(int id, QList<AFEntry>& list)
{
    if (id < 1)
        return false;
    records.changeRDS(
        id,
        [&](RDSSource& source, bool) {
            markRegional(list, source.afr);
            source.afs = list;
            const QString text = pairsToText(list);
            if (store.setValue(rdsKey(id, QStringLiteral("afs")), text))
                qCInfo(lcSettings, "FMS: set rds.%d.afs %s", id, qPrintable(text));
        },
        ProjectRecords::After::FollowLinkedAFs);
    return true;
}

bool SourceWriter::setAFr(int id, uint freq)
{
    if (id < 1)
        return false;
    records.changeRDS(id, [&](RDSSource& source, bool) {
        const auto frequency = qint32(freq);
        if (source.afr.contains(frequency))
            source.afr.removeAll(frequency);
        else
            source.afr.append(frequency);
        markRegional(source.af, source.afr);
        markRegional(source.afs, source.afr);
        const QString text = numbersToText(source.afr);
        if (store.setValue(rdsKey(id, QStringLiteral("afr")), text))
            qCInfo(lcSettings, "FMS: set rds.%d.afr %s", id, qPrintable(text));
    });
    return true;
}

bool SourceWriter::setGroupRates(int id, const std::array<GroupRate, GroupRate::kGroupCount>& rates)
{
    if (id < 1)
        return false;
    records.changeRDS(id, [&](RDSSource& source, bool) {
        for (int k = 0; k < GroupRate::kGroupCount; ++k)
            writeGroupRate(id, k, rates[k], source.gmin[k]);
    });
    return true;
}

void SourceWriter::writeGroupRate(int id, int k, const GroupRate& rate, GroupRate& stored)
{
    const QString ratesKey = rdsKey(id, QStringLiteral("gmin/%1").arg(k));
    if (hasRate(rate)) {
        store.setValue(ratesKey, fiveFieldsToText(rate));
    } else {
        const bool hadRate = hasRate(stored);
        store.remove(ratesKey, hadRate);
        store.remove(rdsKey(id, QStringLiteral("gmin%1").arg(k)), false);
        if (hadRate)
            qCInfo(lcSettings, "FMS: remove %s", qPrintable(ratesKey));
    }

    const QString stream0Key = rdsKey(id, QString::number(k));
    if (rate.on) {
        store.setValue(stream0Key, rate.rate[0], false);
    } else if (stored.on) {
        qCInfo(lcSettings, "FMS: remove %s", qPrintable(stream0Key));
        store.remove(stream0Key, false);
    }
    stored = rate;
}

void SourceWriter::removeNumberedFrom(const QString& group, int count)
{
    QList<int> numbers = store.rawNumberedKeys(group);
    for (const QString& child : store.rawChildGroups(group)) {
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
        store.rawRemove(group + QLatin1Char('/') + QString::number(number));
        removed = true;
    }
    // Rows dropped straight from the file are an unsaved change all the same.
    if (removed)
        markChanged();
}

std::vector<std::pair<const char*, QVariant>> SourceWriter::tmcSystemInfo(const TMCSource& src)
{
    std::vector<std::pair<const char*, QVariant>> values{
        {"flag", int(src.flag)},
        {"rate", int(src.rate)},
        {"spn", src.spn},
        {"aid", int(src.aid)},
        {"va0", int(src.va0)},
        {"va1", int(src.va1)},
        {"va2", int(src.va2)},
        {"va3", int(src.va3)},
        {"ltn", (src.va0 >> kLtnShift) & kSixBits},
        {"sid", (src.va1 >> kLtnShift) & kSixBits}};
    if ((src.va0 & kVa0NoLtccBit) == 0)
        values.emplace_back("ltcc", QString::number(src.va1 & kLtccMask, 16));
    values.emplace_back("ltecc",
                        QStringLiteral("%1").arg(src.va2 & kLteccMask, 2, 16, QLatin1Char('0')));
    values.emplace_back("rpt", int(src.rpt));
    values.emplace_back("enc", int(src.enc));
    return values;
}

int SourceWriter::newTMC()
{
    if (const int unused = records.firstUnusedTMC()) {
        records.changeTMC(unused, [&](TMCSource& stored, bool) {
            stored.used = 1;
            store.setValue(tmcKey(unused, "used"), 1);
        });
        return records.tmcRow(unused);
    }
    const int id = records.nextTMCNumber();
    TMCSource source;
    source.used = 1;
    source.name = QStringLiteral("TMC-%1").arg(id);
    source.spn = QStringLiteral("SPN-%1").arg(id);
    qCInfo(lcSettings, "FMS: new TMC source [%s]", qPrintable(source.name));
    records.changeTMC(id, [&](TMCSource& stored, bool) {
        stored = source;
        store.setValue(tmcKey(id, "used"), 1);
        store.setValue(tmcKey(id, "name"), source.name);
        store.setValue(tmcKey(id, "spn"), source.spn);
        // Missing keys read differently from the record defaults (rate, the
        // variant words), so the new source goes into the file whole.
        writeTMCSystemInfo(id, source);
    });
    return records.tmcRow(id);
}

bool SourceWriter::removeTMC(int id)
{
    if (id < 1)
        return false;
    return records.changeKnownTMC(id, [&](TMCSource& stored) {
        stored.used = 0;
        store.setValue(tmcKey(id, "used"), 0);
    });
}

bool SourceWriter::setTMCName(int id, const QString& name)
{
    if (id < 1)
        return false;
    records.changeTMC(id, [&](TMCSource& stored, bool) {
        stored.name = name;
        store.setValue(tmcKey(id, "name"), name);
    });
    return true;
}

bool SourceWriter::setTMCFile(int id, const TMCSource& src)
{
    if (id < 1)
        return false;
    records.changeTMC(id, [&](TMCSource& stored, bool known) {
        // As for RDS sources: a field the file lacks reads as the record's
        // default, and writing that same value again would be announced as
        // a change. A source the store has no record of goes into the file
        // whole.
        const std::optional<TMCSource> held =
            known ? std::optional<TMCSource>(stored) : std::nullopt;
        stored.flag = src.flag;
        stored.rate = src.rate;
        stored.spn = src.spn;
        stored.aid = src.aid;
        stored.va0 = src.va0;
        stored.va1 = src.va1;
        stored.va2 = src.va2;
        stored.va3 = src.va3;
        stored.rpt = src.rpt;
        stored.enc = src.enc;

        writeTMCSystemInfo(id, src, held ? &*held : nullptr);
        // The message lines are not part of this write; the store's own
        // list goes out only for a source it had no record of.
        if (!held)
            writeTMCMessagesFrom(id, stored.messages, 0);
    });
    return true;
}

void SourceWriter::writeTMCSystemInfo(int id, const TMCSource& src, const TMCSource* held)
{
    const auto before = held ? tmcSystemInfo(*held) : decltype(tmcSystemInfo(src))();
    for (const auto& [name, value] : tmcSystemInfo(src)) {
        if (held) {
            const auto old =
                std::find_if(before.cbegin(), before.cend(), [name = name](const auto& entry) {
                    return qstrcmp(entry.first, name) == 0;
                });
            if (old != before.cend() && Settings::sameValue(old->second, value))
                continue;
        }
        store.setValue(tmcKey(id, name), value);
    }
}

bool SourceWriter::setTMCWord(int id, quint8 index, quint16 value)
{
    if (id < 1 || index >= std::tuple_size_v<decltype(TMCSource::skt)>)
        return false;
    records.changeTMC(id, [&](TMCSource& stored, bool) {
        // An edited word ends a table held as the file had it: the table
        // is used as it now reads.
        stored.sktHeldText.clear();
        stored.skt[index] = value;
        store.setValue(tmcKey(id, "skt"), sktText(stored.skt));
    });
    return true;
}

bool SourceWriter::setTMCMessage(int id, int index, const TMCMessage& message, QString* refusal)
{
    if (index < 0)
        return false;
    const QList<TMCMessage> held = records.tmcSource(id).messages;
    if (message.held() && index < held.size() && held[index] == message)
        return true;
    // Edited or new, the message goes out as it now reads.
    TMCMessage taken = message;
    taken.heldText.clear();
    const QString text = tmcMessageToText(taken);
    const QString reason = KeyRefusal::itemRefusal(QStringLiteral("tmc."), text);
    if (!reason.isEmpty()) {
        if (refusal)
            *refusal = reason;
        return false;
    }
    if (id < 1)
        return false;
    return records.changeKnownTMC(id, [&](TMCSource& stored) {
        if (index < stored.messages.size()) {
            stored.messages[index] = taken;
            store.setValue(tmcPath(id, QString::number(index)), text);
            return;
        }
        // Stored under its real position: a gap would end the list on the
        // next load and hide every message after it.
        stored.messages.append(taken);
        writeTMCMessagesFrom(id, stored.messages, int(stored.messages.size()) - 1);
    });
}

void SourceWriter::removeTMCMessage(int id, int index)
{
    if (id < 1)
        return;
    records.changeKnownTMC(id, [&](TMCSource& stored) {
        const qsizetype keep = std::max(index, 0);
        bool removed = false;
        while (stored.messages.size() > keep) {
            store.rawRemove(tmcPath(id, QString::number(stored.messages.size() - 1)));
            stored.messages.removeLast();
            removed = true;
        }
        if (removed)
            markChanged();
        store.publish(QStringLiteral("tmc.%1").arg(id), QVariant());
    });
}

void SourceWriter::writeTMCMessagesFrom(int id, const QList<TMCMessage>& messages, int first)
{
    for (int m = std::max(first, 0); m < messages.size(); ++m)
        store.setValue(tmcPath(id, QString::number(m)),
                       messages[m].held() ? messages[m].heldText : tmcMessageToText(messages[m]));
    // Lines left beyond the list (from a shorter list or a file with a gap)
    // would come back as messages on the next load.
    removeNumberedFrom(QStringLiteral("tmc.%1").arg(id), int(messages.size()));
}

QString SourceWriter::syncTMCWord(const QString& key)
{
    const QString n = Settings::normalizeKey(key);
    const qsizetype slash = n.indexOf(QLatin1Char('/'));
    if (slash < 0 || !n.startsWith(QLatin1String("tmc."), Qt::CaseInsensitive))
        return {};
    const QString name = n.mid(slash + 1).toLower();
    for (const WordField& field : kWordFields) {
        if (name != field.name)
            continue;
        bool ok = false;
        const quint32 v = store.value(n).toString().toUInt(&ok, field.base);
        if (!ok)
            return {};
        const QString wordKey = n.left(slash + 1) + field.word;
        const quint32 kept =
            store.value(wordKey, 0).toUInt() & ~(quint32(field.mask) << field.shift);
        const int word = int((kept | (v & field.mask) << field.shift) & 0xFFFF);
        return store.setValue(wordKey, word, false) ? wordKey : QString();
    }
    return {};
}
