/*
 * Answers the read-only queries of the command layer: a key's value, the keys and groups under a
 * path, and a key's help line. get tries sources in a fixed order: a linked EON row's AF list from
 * the records, then the stored value (with doubles rewritten in their normal form), then the board
 * values, and last the fields of a channel config or of an RDS or TMC record, so an instance the
 * file has no key for still answers. knownKeys falls from direct keys to groups to the path
 * itself, and help builds its line from the schema entry. Nothing is written; every answer is read
 * from the store, the records and ParameterSchema.
 */
#include "settings/KeyQueries.h"

#include "settings/ChannelConfig.h"
#include "settings/KeyCommands.h"
#include "settings/ListCodecs.h"
#include "settings/ParameterSchema.h"
#include "settings/RunTimeValues.h"
#include "settings/Settings.h"
#include "settings/SettingsLogging.h"
#include "settings/SourceWriter.h"
#include "settings/ValueRule.h"

#include <QDebug>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// Bounds in HELP: the shortest text that reads back as the same number.
QString helpBound(const KeyInfo& info, double bound)
{
    // Hex bounds are rounded and written in lower-case base 16 without a prefix, e.g. 255 gives
    // "ff".
    if (info.valueType() == KeyInfo::Hex)
        return QString::number(qint64(std::lround(bound)), 16);
    // Whole numbers below 1e15 in magnitude go out in all their digits, so 1000000 reads "1000000"
    // rather than the "1e+06" the shortest form gives; below that limit the qint64 conversion
    // keeps every digit exact.
    if (bound == std::trunc(bound) && std::fabs(bound) < 1e15)
        return QString::number(qint64(bound));
    // Fractions use the shortest text that parses back to the same double, e.g. 87.5 gives "87.5".
    return QString::number(bound, 'g', QLocale::FloatingPointShortest);
}

// The type word at the end of a HELP line; valueType masks off the List flag, so a list of
// integers also reads "integer". Types without a word give an empty string.
QString typeName(const KeyInfo& info)
{
    switch (info.valueType()) {
    case KeyInfo::Integer:
        // An integer bounded 0..1 is shown as a flag.
        return info.isFlag() ? QStringLiteral("bool") : QStringLiteral("integer");
    case KeyInfo::Double:
        return QStringLiteral("double");
    case KeyInfo::String:
        return QStringLiteral("string");
    case KeyInfo::IdLink:
        return QStringLiteral("id link");
    case KeyInfo::Hex:
        return QStringLiteral("hexadecimal");
    default:
        return QString();
    }
}

// The RDS source fields GET answers for a source whose key is not stored.
QVariant rdsField(const RDSSource& s, const QString& field)
{
    using Getter = std::function<QVariant(const RDSSource&)>;
    // Built once on first use and keyed by the last part of the key path. Flags and small numbers
    // go out as int, days as uint, pi as base-16 text without a prefix, and texts as they are.
    static const QHash<QString, Getter> kFields{
        {"used", [](const RDSSource& r) { return QVariant(int(r.used)); }},
        {"name", [](const RDSSource& r) { return QVariant(r.name); }},
        {"lps", [](const RDSSource& r) { return QVariant(r.lps); }},
        {"ps", [](const RDSSource& r) { return QVariant(r.ps); }},
        {"pi", [](const RDSSource& r) { return QVariant(QString::number(r.pi, 16)); }},
        {"tp", [](const RDSSource& r) { return QVariant(int(r.tp)); }},
        {"ta", [](const RDSSource& r) { return QVariant(int(r.ta)); }},
        {"ms", [](const RDSSource& r) { return QVariant(int(r.ms)); }},
        {"afu", [](const RDSSource& r) { return QVariant(int(r.afu)); }},
        {"pty", [](const RDSSource& r) { return QVariant(int(r.pty)); }},
        {"dec", [](const RDSSource& r) { return QVariant(int(r.dec)); }},
        {"rta", [](const RDSSource& r) { return QVariant(r.rta); }},
        {"rtb", [](const RDSSource& r) { return QVariant(r.rtb); }},
        {"rtc", [](const RDSSource& r) { return QVariant(r.rtc); }},
        {"rtd", [](const RDSSource& r) { return QVariant(r.rtd); }},
        {"rpa", [](const RDSSource& r) { return QVariant(int(r.rpa)); }},
        {"rpb", [](const RDSSource& r) { return QVariant(int(r.rpb)); }},
        {"rpc", [](const RDSSource& r) { return QVariant(int(r.rpc)); }},
        {"rpd", [](const RDSSource& r) { return QVariant(int(r.rpd)); }},
        {"enc", [](const RDSSource& r) { return QVariant(r.enc); }},
        {"crt", [](const RDSSource& r) { return QVariant(r.crt); }},
        {"clps", [](const RDSSource& r) { return QVariant(r.clps); }},
        {"enda", [](const RDSSource& r) { return QVariant(int(r.enda)); }},
        {"endb", [](const RDSSource& r) { return QVariant(int(r.endb)); }},
        {"endc", [](const RDSSource& r) { return QVariant(int(r.endc)); }},
        {"endd", [](const RDSSource& r) { return QVariant(int(r.endd)); }},
        {"endl", [](const RDSSource& r) { return QVariant(int(r.endl)); }},
        {"endx", [](const RDSSource& r) { return QVariant(int(r.endx)); }},
        {"pn1", [](const RDSSource& r) { return QVariant(r.pn1); }},
        {"pn2", [](const RDSSource& r) { return QVariant(r.pn2); }},
        {"rp1", [](const RDSSource& r) { return QVariant(int(r.rp1)); }},
        {"rp2", [](const RDSSource& r) { return QVariant(int(r.rp2)); }},
        {"pss", [](const RDSSource& r) { return QVariant(int(r.pss)); }},
        {"zone", [](const RDSSource& r) { return QVariant(int(r.zone)); }},
        {"mins", [](const RDSSource& r) { return QVariant(int(r.mins)); }},
        {"days", [](const RDSSource& r) { return QVariant(uint(r.days)); }},
        {"date", [](const RDSSource& r) { return QVariant(int(r.date)); }},
        {"err", [](const RDSSource& r) { return QVariant(int(r.err)); }},
        {"ber", [](const RDSSource& r) { return QVariant(int(r.ber)); }},
        {"fix", [](const RDSSource& r) { return QVariant(int(r.fix)); }},
        {"buc1", [](const RDSSource& r) { return QVariant(int(r.buc1)); }},
        {"buc2", [](const RDSSource& r) { return QVariant(int(r.buc2)); }},
        {"but1", [](const RDSSource& r) { return QVariant(int(r.but1)); }},
        {"but2", [](const RDSSource& r) { return QVariant(int(r.but2)); }},
        {"eoc1", [](const RDSSource& r) { return QVariant(int(r.eoc1)); }},
        {"eoc2", [](const RDSSource& r) { return QVariant(int(r.eoc2)); }},
        {"eot1", [](const RDSSource& r) { return QVariant(int(r.eot1)); }},
        {"eot2", [](const RDSSource& r) { return QVariant(int(r.eot2)); }},
        {"tmcsi", [](const RDSSource& r) { return QVariant(uint(r.tmcsi)); }},
        {"tmgap", [](const RDSSource& r) { return QVariant(int(r.tmgap)); }},
        {"rtgrp", [](const RDSSource& r) { return QVariant(int(r.rtgrp)); }},
        {"rtbit", [](const RDSSource& r) { return QVariant(int(r.rtbit)); }},
        {"rtitm", [](const RDSSource& r) { return QVariant(int(r.rtitm)); }},
        {"boml", [](const RDSSource& r) { return QVariant(int(r.boml)); }},
        {"rtxt", [](const RDSSource& r) { return QVariant(int(r.rtxt)); }},
        {"rtxg", [](const RDSSource& r) { return QVariant(int(r.rtxg)); }},
        {"ertg", [](const RDSSource& r) { return QVariant(int(r.ertg)); }},
        {"ertb", [](const RDSSource& r) { return QVariant(int(r.ertb)); }},
        {"paid", [](const RDSSource& r) { return QVariant(int(r.paid)); }},
        {"eaid", [](const RDSSource& r) { return QVariant(int(r.eaid)); }},
        {"page", [](const RDSSource& r) { return QVariant(int(r.page)); }},
        {"slow", [](const RDSSource& r) { return QVariant(int(r.slow)); }},
        {"pin", [](const RDSSource& r) { return QVariant(int(r.pin)); }},
        {"mode", [](const RDSSource& r) { return QVariant(int(r.mode)); }},
        {"fused", [](const RDSSource& r) { return QVariant(int(r.fused)); }},
        {"files", [](const RDSSource& r) { return QVariant(r.files); }},
    };
    // An unknown field yields an invalid QVariant, which get reports as an empty key.
    const auto it = kFields.constFind(field);
    return it == kFields.cend() ? QVariant() : (*it)(s);
}

// The TMC source fields GET answers for a source whose key is not stored
// (a value the file held unreadable was dropped for the default).
QVariant tmcField(const TMCSource& s, const QString& field)
{
    using Getter = std::function<QVariant(const TMCSource&)>;
    // Looked up first: the fields the TMC record holds directly.
    static const QHash<QString, Getter> kFields{
        {"used", [](const TMCSource& r) { return QVariant(int(r.used)); }},
        {"name", [](const TMCSource& r) { return QVariant(r.name); }},
        {"spn", [](const TMCSource& r) { return QVariant(r.spn); }},
        {"flag", [](const TMCSource& r) { return QVariant(int(r.flag)); }},
        {"rate", [](const TMCSource& r) { return QVariant(int(r.rate)); }},
        {"aid", [](const TMCSource& r) { return QVariant(int(r.aid)); }},
        {"rpt", [](const TMCSource& r) { return QVariant(int(r.rpt)); }},
        {"enc", [](const TMCSource& r) { return QVariant(int(r.enc)); }},
        {"va0", [](const TMCSource& r) { return QVariant(int(r.va0)); }},
        {"va1", [](const TMCSource& r) { return QVariant(int(r.va1)); }},
        {"va2", [](const TMCSource& r) { return QVariant(int(r.va2)); }},
        {"va3", [](const TMCSource& r) { return QVariant(int(r.va3)); }},
    };
    const auto it = kFields.constFind(field);
    if (it != kFields.cend())
        return (*it)(s);
    // A field carried in a variant word reads from the word, also where
    // the file has no key of its own for it.
    for (const auto& [name, value] : SourceWriter::tmcSystemInfo(s)) {
        // tmcSystemInfo gives name and value pairs read from the variant words; the first pair
        // whose name matches the field wins, and a field found in neither place yields an invalid
        // QVariant.
        if (field == QLatin1String(name))
            return value;
    }
    return QVariant();
}

// Fields of a channel's stored config. "auto" answers the autoRate member; freq, devi, emph, rate
// and the two id fields go out as the config holds them, and the rest as int.
QVariant channelField(const ChannelConfig& c, const QString& field)
{
    using Getter = std::function<QVariant(const ChannelConfig&)>;
    static const QHash<QString, Getter> kFields{
        {"freq", [](const ChannelConfig& r) { return QVariant(r.freq); }},
        {"used", [](const ChannelConfig& r) { return QVariant(int(r.used)); }},
        {"mute", [](const ChannelConfig& r) { return QVariant(int(r.mute)); }},
        {"mono", [](const ChannelConfig& r) { return QVariant(int(r.mono)); }},
        {"gain", [](const ChannelConfig& r) { return QVariant(int(r.gain)); }},
        {"volm", [](const ChannelConfig& r) { return QVariant(int(r.volm)); }},
        {"devi", [](const ChannelConfig& r) { return QVariant(r.devi); }},
        {"emph", [](const ChannelConfig& r) { return QVariant(r.emph); }},
        {"rate", [](const ChannelConfig& r) { return QVariant(r.rate); }},
        {"auto", [](const ChannelConfig& r) { return QVariant(int(r.autoRate)); }},
        {"idrds", [](const ChannelConfig& r) { return QVariant(r.idrds); }},
        {"idaudio", [](const ChannelConfig& r) { return QVariant(r.idaudio); }},
    };
    const auto it = kFields.constFind(field);
    return it == kFields.cend() ? QVariant() : (*it)(c);
}

} // namespace

// Keeps references only, so store and records must outlive this object, and every query reads
// their current contents.
KeyQueries::KeyQueries(const Settings& store, const ProjectRecords& records)
    : store(store), records(records)
{
}

// The board values live in the group "board" of the file, which no
// instance list names: "board.band" is stored as board/band.
QVariant KeyQueries::boardValue(const QString& keyPath) const
{
    const QString key = Settings::normalizeKey(keyPath);
    // Only a key one level under board is a board value. "board.x/y" or a key of any other family
    // gives an invalid QVariant, which get takes as a signal to look further.
    if (!key.startsWith(QLatin1String("board.")) || key.contains(QLatin1Char('/')))
        return QVariant();
    // Strips the six characters of "board.".
    const QString name = key.mid(6);
    // Band and attenuation answer from the records rather than from the raw store.
    if (name == QLatin1String("band"))
        return records.band();
    if (name == QLatin1String("attn"))
        return records.attenuation();
    // Any other board name reads the raw entry board/<name>; a name absent from the file gives an
    // invalid QVariant.
    return store.rawValue(QStringLiteral("board/") + name);
}

// The sources are tried in order: the EON AF list, the stored key, the board group, then an
// instance's record or channel config. The first that answers wins, and an invalid QVariant means
// that no source knew the key.
QVariant KeyQueries::get(const QString& keyPath) const
{
    // A linked EON row's AF list is derived in memory; the file may hold an
    // older one until the EON table is saved.
    const QStringList parts = Settings::normalizeKey(keyPath).split(QLatin1Char('/'));
    if (parts.size() == 4 && parts[1] == QLatin1String("eon") && parts[3] == QLatin1String("af") &&
        parts[0].startsWith(QLatin1String("rds."))) {
        bool sourceOk = false;
        bool rowOk = false;
        const int id = parts[0].mid(4).toInt(&sourceOk);
        const int row = parts[2].toInt(&rowOk);
        const std::optional<RDSSource> it = records.findRDS(id);
        // Falls through to the stored value when the source number or the row does not parse, the
        // source is absent, the row is out of range, or the row has no linked channel (channel 0).
        if (sourceOk && rowOk && it && row >= 0 && row < it->eon.size() &&
            it->eon[row].channel != 0)
            return pairsToText(it->eon[row].af);
    }
    // A stored value goes through normalValue, so a double reads in its normal form.
    if (store.contains(keyPath))
        return normalValue(keyPath, store.value(keyPath));
    // Reached only when the key is not stored.
    const QVariant board = boardValue(keyPath);
    if (board.isValid())
        return board;
    // resolveKey sets instance to the number the key path names. It stays 0 for a key without one,
    // which skips the record defaults.
    int instance = 0;
    KeyCommands::resolveKey(keyPath, &instance);
    if (instance > 0) {
        // A channel number above kChannelCount gets no default; it falls through to the later
        // checks, which do not match it.
        if (keyPath.startsWith(QLatin1String("channel")) &&
            instance <= RunTimeValues::kChannelCount)
            return channelField(ChannelConfig::stored(store, instance),
                                KeyCommands::lastPart(keyPath));
        // An RDS or TMC number with no record falls through to the empty answer.
        if (keyPath.startsWith(QLatin1String("rds"))) {
            if (const std::optional<RDSSource> it = records.findRDS(instance))
                return rdsField(*it, KeyCommands::lastPart(keyPath));
        }
        if (keyPath.startsWith(QLatin1String("tmc"))) {
            if (const std::optional<TMCSource> it = records.findTMC(instance))
                return tmcField(*it, KeyCommands::lastPart(keyPath));
        }
    }
    // Logged so that a GET of an unknown or unset key can be traced; the caller receives an
    // invalid QVariant.
    qCDebug(lcSettings, "get empty %s", qPrintable(keyPath));
    return QVariant();
}

// A number as the store would have written it: a file may hold a plain
// fraction such as "95.000", which GET answers as the "95" sent.
QVariant KeyQueries::normalValue(const QString& keyPath, const QVariant& stored)
{
    // resolveKey maps an instance path to its schema key; a key outside the schema is returned as
    // stored.
    const QString schemaKey = KeyCommands::resolveKey(keyPath);
    if (!ParameterSchema::contains(schemaKey))
        return stored;
    const KeyInfo info = ParameterSchema::info(schemaKey);
    // Only single Double values are rewritten; lists, integers, strings and all other types keep
    // their stored text.
    if (info.isList() || info.valueType() != KeyInfo::Double)
        return stored;
    // Any verdict other than Unreadable answers ValueRule's normal form, e.g. "95.000" becomes
    // "95". Text that does not read as a number is returned as stored.
    const ValueRule::Result read = ValueRule::check(info, stored.toString());
    return read.verdict == ValueRule::Verdict::Unreadable ? stored : QVariant(read.normal);
}

// Works in three stages and returns as soon as one finds something: first the keys directly under
// path, then the groups whose name starts with path, then path itself when it names a single
// schema key of an existing instance.
QStringList KeyQueries::knownKeys(const QString& path) const
{
    QStringList result;
    if (!path.isEmpty()) {
        QList<int> numbered;
        QStringList named;
        // Keys named by a decimal number are kept apart from named keys so that they can be sorted
        // by value.
        for (const QString& key : store.rawAllKeys(path)) {
            int number = 0;
            if (KeyCommands::isDecimalInt(key, &number))
                numbered.append(number);
            else
                named.append(key);
        }
        // Numbered keys come first, in numeric order, e.g. keys 10, 2 and name give path.2,
        // path.10, path.name. Named keys keep the order the store lists them in.
        std::sort(numbered.begin(), numbered.end());
        for (int number : numbered)
            result.append(path + QLatin1Char('.') + QString::number(number));
        for (const QString& key : named)
            result.append(path + QLatin1Char('.') + key);
        if (!result.isEmpty())
            return result;
    }

    // Numbered groups are listed in the order of these families.
    static const QStringList kFamilies{QStringLiteral("channel."), QStringLiteral("audio."),
                                       QStringLiteral("playlist."), QStringLiteral("rds."),
                                       QStringLiteral("tmc.")};
    struct Numbered
    {
        int family;
        int number;
        QString name;
    };
    QList<Numbered> numberedGroups;
    QStringList otherGroups;
    // E.g. "rds.12": the dot is at 3, the family "rds." has index 3 and "12" parses, so the group
    // sorts as (3, 12). A group without a dot, of an unlisted family, or with a suffix that is not
    // a number goes to otherGroups.
    for (const QString& group : store.rawGroupsStartingWith(path)) {
        const qsizetype dot = group.indexOf(QLatin1Char('.'));
        const QString numberText = dot < 0 ? group : group.mid(dot + 1);
        int number = 0;
        const int family = dot < 0 ? -1 : int(kFamilies.indexOf(group.left(dot + 1)));
        if (family >= 0 && KeyCommands::isDecimalInt(numberText, &number))
            numberedGroups.append({family, number, group});
        else
            otherGroups.append(group);
    }
    // Sorted by family and then by number, so channel.2 comes before channel.10 and every channel
    // group comes before the audio groups; stable_sort keeps the store's order between equal
    // pairs.
    std::stable_sort(numberedGroups.begin(), numberedGroups.end(),
                     [](const Numbered& a, const Numbered& b) {
                         return a.family != b.family ? a.family < b.family : a.number < b.number;
                     });
    for (const Numbered& group : numberedGroups)
        result.append(group.name);
    // Groups that are not numbered instances follow, in the store's order.
    result.append(otherGroups);
    if (!result.isEmpty())
        return result;

    // Nothing is stored under path. Path is returned itself only when it resolves to a non-list
    // schema key with an instance number above 0 and channelInstancesExist accepts the prefix and
    // instance numbers that parseKey reads from it; otherwise the result is empty.
    int instance = 0;
    const QString schemaKey = KeyCommands::resolveKey(path, &instance);
    if (ParameterSchema::contains(schemaKey) && !ParameterSchema::info(schemaKey).isList()) {
        qCDebug(lcSettings, "known \"%s\" \"%s\" %d", qPrintable(path), qPrintable(schemaKey),
                instance);
        QString prefix;
        QString rest;
        const QList<int> instances = Settings::parseKey(Settings::normalizeKey(path), prefix, rest);
        if (instance > 0 && KeyCommands::channelInstancesExist(prefix, instances))
            result.append(path);
    }
    return result;
}

// Builds "help [min..max] unit (type)" and leaves out each part that has no content; a key outside
// the schema gives an empty string.
QString KeyQueries::help(const QString& path) const
{
    const QString schemaKey = KeyCommands::resolveKey(path);
    if (!ParameterSchema::contains(schemaKey))
        return QString();
    const KeyInfo info = ParameterSchema::info(schemaKey);
    QString line = info.help;
    // hasRange is false for 0..0, so a key whose bounds are both zero shows no range.
    if (info.hasRange())
        line +=
            QStringLiteral(" [%1..%2]").arg(helpBound(info, info.min), helpBound(info, info.max));
    if (!info.unit.isEmpty())
        line += QLatin1Char(' ') + info.unit;
    // E.g. a Double with bounds 87.5 and 108 and unit MHz reads "text [87.5..108] MHz (double)".
    if (info.type != KeyInfo::None) {
        line += QStringLiteral(" (");
        if (info.isList()) {
            line += QStringLiteral("list of ");
            // A list without bounds names its values per item instead, e.g. an integer list with
            // step 2 gives "(list of 2 integer)".
            if (!info.hasRange() && info.step != 0)
                line += QString::number(info.step, 'g', 6) + QLatin1Char(' ');
        }
        line += typeName(info) + QLatin1Char(')');
    }
    return line;
}
