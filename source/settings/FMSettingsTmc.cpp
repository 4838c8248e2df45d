// TMC source operations: new/remove, system information, service key table
// and the message list.
#include "settings/FMSettings.h"

#include "settings/SettingsLogging.h"
#include "settings/SourceNumbers.h"
#include "settings/WriteLocker.h"

#include <QDebug>

#include <algorithm>
#include <iterator>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

namespace {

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

std::vector<std::pair<const char*, QVariant>> FMSettings::tmcSystemInfo(const TMCSource& src)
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

int FMSettings::newTMC()
{
    WriteLocker locker(&recordsLock);
    int row = 0;
    for (auto it = tmcMap.begin(); it != tmcMap.end(); ++it, ++row) {
        if (it->used || it.key() < 1)
            continue;
        it->used = 1;
        setValue(tmcKey(it.key(), "used"), 1);
        return row;
    }
    const int id = nextSourceNumber(tmcMap);
    TMCSource source;
    source.used = 1;
    source.name = QStringLiteral("TMC-%1").arg(id);
    source.spn = QStringLiteral("SPN-%1").arg(id);
    qCInfo(lcSettings, "FMS: new TMC source [%s]", qPrintable(source.name));
    const auto inserted = tmcMap.insert(id, source);
    setValue(tmcKey(id, "used"), 1);
    setValue(tmcKey(id, "name"), source.name);
    setValue(tmcKey(id, "spn"), source.spn);
    // Missing keys read differently from the record defaults (rate, the
    // variant words), so the new source goes into the file whole.
    writeTMCSystemInfo(id, source);
    return int(std::distance(tmcMap.begin(), inserted));
}

bool FMSettings::removeTMC(int id)
{
    WriteLocker locker(&recordsLock);
    auto it = tmcMap.find(id);
    if (id < 1 || it == tmcMap.end())
        return false;
    it->used = 0;
    setValue(tmcKey(id, "used"), 0);
    return true;
}

bool FMSettings::setTMCName(int id, const QString& name)
{
    if (id < 1)
        return false;
    WriteLocker locker(&recordsLock);
    tmcMap[id].name = name;
    setValue(tmcKey(id, "name"), name);
    return true;
}

bool FMSettings::setTMCFile(int id, const TMCSource& src)
{
    if (id < 1)
        return false;
    WriteLocker locker(&recordsLock);
    // As for RDS sources: a field the file lacks reads as the record's
    // default, and writing that same value again would be announced as a
    // change. A source the store has no record of goes into the file whole.
    const auto known = tmcMap.constFind(id);
    const std::optional<TMCSource> held =
        known == tmcMap.cend() ? std::nullopt : std::optional<TMCSource>(*known);
    TMCSource& stored = tmcMap[id];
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
    // The message lines are not part of this write; the store's own list
    // goes out only for a source it had no record of.
    if (!held)
        writeTMCMessagesFrom(id, 0);
    return true;
}

void FMSettings::writeTMCSystemInfo(int id, const TMCSource& src, const TMCSource* held)
{
    const auto before = held ? tmcSystemInfo(*held) : decltype(tmcSystemInfo(src))();
    for (const auto& [name, value] : tmcSystemInfo(src)) {
        if (held) {
            const auto old =
                std::find_if(before.cbegin(), before.cend(), [name = name](const auto& entry) {
                    return qstrcmp(entry.first, name) == 0;
                });
            if (old != before.cend() && sameValue(old->second, value))
                continue;
        }
        setValue(tmcKey(id, name), value);
    }
}

bool FMSettings::setTMCWord(int id, quint8 index, quint16 value)
{
    if (id < 1 || index >= std::tuple_size_v<decltype(TMCSource::skt)>)
        return false;
    WriteLocker locker(&recordsLock);
    TMCSource& stored = tmcMap[id];
    stored.skt[index] = value;
    setValue(tmcKey(id, "skt"), sktText(stored.skt));
    return true;
}

bool FMSettings::setTMCMessage(int id, int index, const TMCMessage& message, QString* refusal)
{
    if (index < 0)
        return false;
    const QString text = tmcMessageToText(message);
    const QString reason = itemRefusal(QStringLiteral("tmc."), text);
    if (!reason.isEmpty()) {
        if (refusal)
            *refusal = reason;
        return false;
    }
    WriteLocker locker(&recordsLock);
    auto it = tmcMap.find(id);
    if (id < 1 || it == tmcMap.end())
        return false;
    if (index < it->messages.size()) {
        it->messages[index] = message;
        setValue(tmcPath(id, QString::number(index)), text);
        return true;
    }
    // Stored under its real position: a gap would end the list on the next
    // load and hide every message after it.
    it->messages.append(message);
    writeTMCMessagesFrom(id, int(it->messages.size()) - 1);
    return true;
}

void FMSettings::removeTMCMessage(int id, int index)
{
    WriteLocker locker(&recordsLock);
    auto it = tmcMap.find(id);
    if (id < 1 || it == tmcMap.end())
        return;
    const qsizetype keep = std::max(index, 0);
    bool removed = false;
    while (it->messages.size() > keep) {
        rawRemove(tmcPath(id, QString::number(it->messages.size() - 1)));
        it->messages.removeLast();
        removed = true;
    }
    if (removed)
        dirty.store(true, std::memory_order_release);
    publish(QStringLiteral("tmc.%1").arg(id), QVariant());
}

void FMSettings::writeTMCMessagesFrom(int id, int first)
{
    const QList<TMCMessage>& messages = tmcMap[id].messages;
    for (int m = std::max(first, 0); m < messages.size(); ++m)
        setValue(tmcPath(id, QString::number(m)), tmcMessageToText(messages[m]));
    // Lines left beyond the list (from a shorter list or a file with a gap)
    // would come back as messages on the next load.
    removeNumberedFrom(QStringLiteral("tmc.%1").arg(id), int(messages.size()));
}

QString FMSettings::syncTMCWord(const QString& key)
{
    const QString n = normalizeKey(key);
    const qsizetype slash = n.indexOf(QLatin1Char('/'));
    if (slash < 0 || !n.startsWith(QLatin1String("tmc."), Qt::CaseInsensitive))
        return {};
    const QString name = n.mid(slash + 1).toLower();
    for (const WordField& field : kWordFields) {
        if (name != field.name)
            continue;
        bool ok = false;
        const quint32 v = value(n).toString().toUInt(&ok, field.base);
        if (!ok)
            return {};
        const QString wordKey = n.left(slash + 1) + field.word;
        const quint32 kept = value(wordKey, 0).toUInt() & ~(quint32(field.mask) << field.shift);
        const int word = int((kept | (v & field.mask) << field.shift) & 0xFFFF);
        return setValue(wordKey, word, false) ? wordKey : QString();
    }
    return {};
}
