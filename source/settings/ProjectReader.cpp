#include "settings/ProjectReader.h"

#include "settings/ChannelConfig.h"
#include "settings/FrequencyPlan.h"
#include "settings/ListCodecs.h"
#include "settings/ParameterSchema.h"
#include "settings/ProjectConform.h"
#include "settings/RDSSampleText.h"
#include "settings/Settings.h"
#include "settings/SettingsLogging.h"
#include "settings/ValueRule.h"

#include <QDate>
#include <QDebug>
#include <QRandomGenerator>

#include <algorithm>
#include <array>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

// Older files give the stream-0 group rates as intervals in tenths of a
// second: 600 tenths make a minute.
constexpr double kTenthsPerMinute = 600.0;

// Day 0 of the fixed date of group 4A.
const QDate kDayZero(1900, 3, 1);

constexpr quint16 kFirstSourcePi = 0xD310;
constexpr quint16 kCheckWordComputed = 1024;
constexpr quint8 kEONStartPty = 10;
constexpr quint8 kEONStartTp = 1;

// A value as text: the ini format hands a text with commas back as a list.
QString textOf(const QVariant& value)
{
    if (value.metaType().id() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", "));
    return value.toString();
}

// Reads the keys of one group with the values a missing key takes. A value
// that is not a number reads as 0; fields keep the low bits of their width.
// The group's keys are taken from the store once, as they are when the
// reader is made: a source's seventy-odd fields are then looked up among its
// own keys, not each among every group of the project under the store's lock.
class GroupReader
{
public:
    // group: a top-level group ("rds.3") or one below it ("rds.3/eon").
    GroupReader(const Settings& settings, const QString& group)
    {
        const qsizetype slash = group.indexOf(QLatin1Char('/'));
        keys = settings.rawGroup(slash < 0 ? group : group.left(slash));
        if (slash >= 0)
            prefix = group.mid(slash + 1) + QLatin1Char('/');
    }

    // Whether the group holds no key, in itself or below it.
    bool isEmpty() const
    {
        const auto first = keys.lowerBound(prefix);
        return first == keys.cend() || !first.key().startsWith(prefix);
    }

    bool contains(const QString& key) const
    {
        return keys.contains(prefix.isEmpty() ? key : prefix + key);
    }

    QVariant raw(const QString& key) const
    {
        return keys.value(prefix.isEmpty() ? key : prefix + key);
    }

    // Calls take(key, value) for each key from first up to, not including,
    // last in the sort order.
    template <typename Take>
    void forEachBetween(const QString& first, const QString& last, Take take) const
    {
        const QString end = prefix + last;
        for (auto it = keys.lowerBound(prefix + first); it != keys.cend() && it.key() < end; ++it)
            take(QStringView(it.key()).mid(prefix.size()), it.value());
    }

    // The keys of the group that are decimal numbers, in numeric order, as
    // Settings::rawNumberedKeys() gives them.
    QList<int> numberedKeys() const
    {
        QList<int> numbers;
        for (auto it = keys.lowerBound(prefix); it != keys.cend() && it.key().startsWith(prefix);
             ++it) {
            const QStringView below = QStringView(it.key()).mid(prefix.size());
            bool isNumber = false;
            const int number = below.toInt(&isNumber, 10);
            if (isNumber && number >= 0 && QString::number(number) == below)
                numbers.append(number);
        }
        std::sort(numbers.begin(), numbers.end());
        return numbers;
    }

    QString text(const QString& key, const QString& missing = QString()) const
    {
        const QVariant value = raw(key);
        return value.isValid() ? textOf(value) : missing;
    }

    qint32 toInt(const QString& key, qint32 missing) const
    {
        const QVariant value = raw(key);
        if (!value.isValid())
            return missing;
        bool ok = false;
        const qint32 number = textOf(value).trimmed().toInt(&ok, 10);
        return ok ? number : 0;
    }

    quint32 toUInt(const QString& key, quint32 missing, int base = 10) const
    {
        const QVariant value = raw(key);
        if (!value.isValid())
            return missing;
        bool ok = false;
        const quint32 number = textOf(value).trimmed().toUInt(&ok, base);
        return ok ? number : 0;
    }

    bool toBool(const QString& key, bool missing) const
    {
        const QVariant value = raw(key);
        return value.isValid() ? value.toBool() : missing;
    }

    QByteArray bytes(const QString& key, const QByteArray& missing) const
    {
        const QVariant value = raw(key);
        if (!value.isValid())
            return missing;
        if (value.metaType().id() == QMetaType::QByteArray)
            return value.toByteArray();
        return textOf(value).toUtf8();
    }

private:
    StoreData::Group keys;
    // Where the group lies within its top-level group ("eon/"), if below it.
    QString prefix;
};

// Instance number of a top-level group ("rds.12" -> 12); 0 when the group
// names none in plain decimal form.
int groupNumber(const QString& group)
{
    const qsizetype dot = group.indexOf(QLatin1Char('.'));
    const QString numberText = dot < 0 ? group : group.mid(dot + 1);
    bool ok = false;
    const int number = numberText.toInt(&ok, 10);
    if (!ok || number < 1 || QString::number(number) != numberText)
        return 0;
    return number;
}

// A list row whose fields do not all read within their rules ("30.5" for
// a rate, "zzzz" for a PI): the row stays in its place, so that every row
// keeps its number, and the encoder leaves it off the air.
QString heldText(const char* schemaKey, const QString& text)
{
    return ValueRule::checkItem(ParameterSchema::rule(QLatin1String(schemaKey)), text).verdict ==
                   ValueRule::Verdict::Valid
               ? QString()
               : text;
}

// The rate keys of one group type as a source holds them: "5" (stream 0),
// "gmin/5" and the older "gmin5".
struct RateValues
{
    QVariant stream0;
    QVariant rates;
    QVariant deprecated;
};

// The type a rate key names ("5" of "gmin/5"), written as QString::number
// writes it; -1 for any other key.
int rateTypeOf(QStringView number)
{
    bool ok = false;
    const int type = number.toInt(&ok, 10);
    if (!ok || type < 0 || type >= GroupRate::kGroupCount || QString::number(type) != number)
        return -1;
    return type;
}

// A source's rate keys, found in one walk over the two stretches of its
// sorted keys where they lie (the digits, and "gmin" up to "gmio"), not
// looked up three times for each of the 32 group types.
std::array<RateValues, GroupRate::kGroupCount> rateValuesOf(const GroupReader& r)
{
    std::array<RateValues, GroupRate::kGroupCount> found;
    r.forEachBetween(QStringLiteral("0"), QStringLiteral(":"),
                     [&found](QStringView key, const QVariant& value) {
                         if (const int type = rateTypeOf(key); type >= 0)
                             found[type].stream0 = value;
                     });
    const QString gmin = QStringLiteral("gmin");
    r.forEachBetween(gmin, QStringLiteral("gmio"), [&](QStringView key, const QVariant& value) {
        const QStringView rest = key.mid(gmin.size());
        if (rest.startsWith(QLatin1Char('/'))) {
            if (const int type = rateTypeOf(rest.mid(1)); type >= 0)
                found[type].rates = value;
        } else if (const int type = rateTypeOf(rest); type >= 0) {
            found[type].deprecated = value;
        }
    });
    return found;
}

} // namespace

ProjectReader::ProjectReader(Settings& store, ProjectRecords& records, const FrequencyPlan& plan,
                             ProjectConform& conform)
    : store(store), records(records), plan(plan), conform(conform)
{
}

void ProjectReader::load()
{
    loadChannelsFirst();
    loadRest();
}

// The board values, every channel and the sources the channels name: what
// the boards play. Each group is conformed and read as the whole load does
// it, since neither depends on another group of its family; the channels
// are conformed first, as the sources they name are found from them.
void ProjectReader::loadChannelsFirst()
{
    store.rawStore(QStringLiteral("board/rand"), QRandomGenerator::global()->generate());
    records.clearAudioAndPlaylists();
    eonRowsSent.clear();
    readFirst.clear();
    const QStringList groups = store.rawChildGroups(QString());
    QStringList channels;
    for (const QString& group : groups) {
        const QString family = group.section(QLatin1Char('.'), 0, 0).toLower();
        if (family == QLatin1String("board") || family == QLatin1String("channel"))
            channels.append(group);
    }
    conform.conformGroups(channels, eonRowsSent);
    readFirst.unite(QSet<QString>(channels.cbegin(), channels.cend()));
    loadBoard();

    QSet<int> rds;
    QSet<int> audio;
    for (const QString& group : std::as_const(channels)) {
        const int n = groupNumber(group);
        if (n == 0 || !group.startsWith(QLatin1String("channel."), Qt::CaseInsensitive))
            continue;
        const ChannelConfig channel = ChannelConfig::stored(store, n);
        rds.insert(channel.idrds);
        audio.insert(channel.idaudio);
    }
    loadingGroups = true;
    loadNamed(groups, {{Family::Rds, rds}, {Family::Audio, audio}});
    QSet<int> tmc;
    for (int n : std::as_const(rds))
        tmc.insert(int(records.rdsSource(n).tmcsi));
    QSet<int> playlists;
    for (int n : std::as_const(audio))
        playlists.insert(playlistNamed(records.audioSource(n).file));
    loadNamed(groups, {{Family::Tmc, tmc}, {Family::Playlist, playlists}});
    loadingGroups = false;
    records.linkLoadedSources();
}

void ProjectReader::loadRest()
{
    QStringList rest;
    for (const QString& group : store.rawChildGroups(QString()))
        if (!readFirst.contains(group))
            rest.append(group);
    readFirst.clear();
    conform.conformGroups(rest, eonRowsSent);
    // Each source would otherwise walk every source loaded before it for
    // the EON entries that name it: time growing with the square of the
    // project. The entries are brought in line once, after all are read.
    loadingGroups = true;
    for (const QString& group : std::as_const(rest))
        loadGroup(group);
    loadingGroups = false;
    records.settleLoadedSources();
    eonRowsSent.clear();
    if (gminFlag == 0) {
        gminFlag = 1;
        store.rawStore(QStringLiteral("board/gmin"), 1);
    }
    // The new random key, and the conversion of an older file or the values
    // brought into range, are on disk at once, not at some later write: in
    // one write of the whole file, not one before the reading and one
    // after.
    store.sync();
}

void ProjectReader::loadBoard()
{
    gminFlag = store.rawValue(QStringLiteral("board/gmin")).toInt();
    int band = store.rawValue(QStringLiteral("board/band")).toInt();
    int attn = store.rawValue(QStringLiteral("board/attn")).toInt();
    records.setBandAttn(band, attn);
}

ProjectReader::Family ProjectReader::familyOf(const QString& group)
{
    const QString family = group.toLower();
    if (family.startsWith(QLatin1String("playlist.")))
        return Family::Playlist;
    if (family.startsWith(QLatin1String("audio.")))
        return Family::Audio;
    if (family.startsWith(QLatin1String("rds.")))
        return Family::Rds;
    if (family.startsWith(QLatin1String("tmc.")))
        return Family::Tmc;
    return Family::None;
}

int ProjectReader::playlistNamed(const QString& file)
{
    if (familyOf(file) != Family::Playlist)
        return 0;
    bool ok = false;
    const int number = file.mid(file.indexOf(QLatin1Char('.')) + 1).toInt(&ok);
    return ok ? number : 0;
}

// The groups of the families named whose numbers are named, conformed, then
// read in the order of the file, as the whole load reads them.
void ProjectReader::loadNamed(const QStringList& groups, const QList<Named>& named)
{
    QStringList chosen;
    for (const QString& group : groups) {
        const int n = groupNumber(group);
        if (n == 0)
            continue;
        const Family family = familyOf(group);
        for (const auto& [wanted, numbers] : named)
            if (family == wanted && numbers.contains(n))
                chosen.append(group);
    }
    conform.conformGroups(chosen, eonRowsSent);
    readFirst.unite(QSet<QString>(chosen.cbegin(), chosen.cend()));
    for (const QString& group : std::as_const(chosen))
        loadGroup(group);
}

void ProjectReader::loadGroup(const QString& group)
{
    const int n = groupNumber(group);
    if (n == 0)
        return;
    switch (familyOf(group)) {
    case Family::Playlist:
        loadPlaylist(n);
        break;
    case Family::Audio:
        loadAudio(n);
        break;
    case Family::Rds:
        loadRDS(n);
        break;
    case Family::Tmc:
        loadTMC(n);
        break;
    case Family::None:
        break;
    }
}

void ProjectReader::reloadGroup(const QString& key, const QList<int>& ids)
{
    for (int id : ids) {
        if (key.startsWith(QLatin1String("playlist.")))
            loadPlaylist(id);
        else if (key.startsWith(QLatin1String("audio.")))
            loadAudio(id);
        else if (key.startsWith(QLatin1String("rds.")))
            loadRDS(id);
        else if (key.startsWith(QLatin1String("tmc.")))
            loadTMC(id);
        else
            return;
    }
}

Playlist ProjectReader::loadPlaylist(int n)
{
    if (n < 1)
        return Playlist();
    const QString group = QStringLiteral("playlist.%1").arg(n);
    const GroupReader reader(store, group);
    if (reader.isEmpty()) {
        records.loadedPlaylist(n, std::nullopt);
        return Playlist();
    }
    Playlist playlist;
    playlist.name = reader.text(QStringLiteral("name"), QLatin1Char('P') + group.mid(1));
    for (int number : reader.numberedKeys())
        playlist.items.append(reader.text(QString::number(number)));
    records.loadedPlaylist(n, playlist);
    return playlist;
}

AudioSource ProjectReader::loadAudio(int n)
{
    if (n < 1)
        return AudioSource();
    const QString group = QStringLiteral("audio.%1").arg(n);
    const GroupReader r(store, group);
    if (r.isEmpty()) {
        records.loadedAudio(n, std::nullopt);
        return AudioSource();
    }
    // Read over the record held, and put in place whole once read.
    AudioSource s = records.audioSource(n);
    s.used = r.toBool(QStringLiteral("used"), true);
    s.type = qint32(r.toUInt(QStringLiteral("type"), 0));
    s.name = r.text(QStringLiteral("name"), QStringLiteral("Audio-%1").arg(n));
    s.file = r.text(QStringLiteral("file"));
    s.frq1 = quint16(r.toUInt(QStringLiteral("frq1"), 440));
    s.frq2 = quint16(r.toUInt(QStringLiteral("frq2"), 880));
    s.vol1 = quint16(r.toUInt(QStringLiteral("vol1"), 100));
    s.vol2 = quint16(r.toUInt(QStringLiteral("vol2"), 100));
    s.time = quint16(r.toUInt(QStringLiteral("time"), 10));
    records.loadedAudio(n, s);
    return s;
}

RDSSource ProjectReader::loadRDS(int n)
{
    if (n < 1)
        return RDSSource();
    const QString group = QStringLiteral("rds.%1").arg(n);
    const GroupReader r(store, group);
    if (r.isEmpty()) {
        records.loadedRDS(n, std::nullopt, ProjectRecords::After::Nothing);
        return RDSSource();
    }
    // Read over the record held, and put in place whole once read.
    RDSSource s = records.rdsSource(n);
    // The keys' names are literals, made without an allocation each.
    auto i = [&r](const QString& key, qint32 missing) { return r.toInt(key, missing); };
    auto u = [&r](const QString& key, quint32 missing) { return r.toUInt(key, missing); };
    auto t = [&r](const QString& key, const QString& missing) { return r.text(key, missing); };
    const QString defaultName = QStringLiteral("RDS-%1").arg(n);
    const QByteArray noEncoding = QByteArrayLiteral("0");

    s.used = r.toBool(QStringLiteral("used"), true) ? 1 : 0;
    s.name = t(u"name"_s, defaultName);
    s.lps = t(u"lps"_s, defaultName);
    s.ps = t(u"ps"_s, defaultName);
    s.pi = quint16(r.toUInt(QStringLiteral("pi"), quint16(kFirstSourcePi + uint(n)), 16));
    s.tp = quint8(i(u"tp"_s, 1));
    s.ta = quint8(i(u"ta"_s, 0));
    s.ms = quint8(i(u"ms"_s, 1));
    s.afu = quint8(i(u"afu"_s, 10));
    s.pty = quint8(i(u"pty"_s, 10));
    s.dec = quint8(i(u"dec"_s, 9));
    s.rta = t(u"rta"_s, RDSSampleText::text(RDSSampleText::A));
    s.rtb = t(u"rtb"_s, RDSSampleText::text(RDSSampleText::B));
    s.rtc = t(u"rtc"_s, RDSSampleText::text(RDSSampleText::C));
    s.rtd = t(u"rtd"_s, RDSSampleText::text(RDSSampleText::D));
    s.rpa = quint8(i(u"rpa"_s, 4));
    s.rpb = quint8(i(u"rpb"_s, 0));
    s.rpc = quint8(i(u"rpc"_s, 4));
    s.rpd = quint8(i(u"rpd"_s, 0));
    s.enc = r.bytes(QStringLiteral("enc"), noEncoding);
    s.crt = r.bytes(QStringLiteral("crt"), noEncoding);
    s.clps = r.bytes(QStringLiteral("clps"), noEncoding);
    s.enda = quint8(i(u"enda"_s, 13));
    s.endb = quint8(i(u"endb"_s, 13));
    s.endc = quint8(i(u"endc"_s, 13));
    s.endd = quint8(i(u"endd"_s, 13));
    s.endl = quint8(i(u"endl"_s, 13));
    s.endx = quint8(i(u"endx"_s, 31));
    s.pn1 = t(u"pn1"_s, QString());
    s.pn2 = t(u"pn2"_s, QString());
    s.rp1 = quint8(i(u"rp1"_s, 8));
    s.rp2 = quint8(i(u"rp2"_s, 8));
    s.pss = quint8(i(u"pss"_s, 49));
    s.zone = qint8(i(u"zone"_s, 1));
    s.mins = i(u"mins"_s, 0);
    s.days = u(u"days"_s, quint32(kDayZero.daysTo(QDate::currentDate())));
    s.date = quint8(u(u"date"_s, 0));
    s.err = quint8(i(u"err"_s, 0));
    s.ber = quint8(i(u"ber"_s, 2));
    s.fix = quint8(i(u"fix"_s, 0));
    s.buc1 = quint8(u(u"buc1"_s, 8));
    s.buc2 = quint8(u(u"buc2"_s, 0));
    s.but1 = quint8(u(u"but1"_s, 10));
    s.but2 = quint8(u(u"but2"_s, 0));
    s.eoc1 = quint8(u(u"eoc1"_s, 8));
    s.eoc2 = quint8(u(u"eoc2"_s, 0));
    s.eot1 = quint8(u(u"eot1"_s, 10));
    s.eot2 = quint8(u(u"eot2"_s, 0));
    s.tmcsi = quint32(i(u"tmcsi"_s, 0));
    s.tmgap = quint8(i(u"tmgap"_s, 0));
    s.rtgrp = quint8(i(u"rtgrp"_s, 7));
    s.rtbit = quint16(u(u"rtbit"_s, 0));
    s.rtitm = quint8(u(u"rtitm"_s, 11));
    s.boml = quint8(u(u"boml"_s, 0));
    s.rtxt = quint8(u(u"rtxt"_s, 8));
    s.rtxg = quint8(u(u"rtxg"_s, 0));
    s.ertg = quint8(i(u"ertg"_s, 9));
    s.ertb = quint16(u(u"ertb"_s, 1));
    s.paid = quint16(u(u"paid"_s, 0x4BD7));
    s.eaid = quint16(u(u"eaid"_s, 0x6552));
    s.page = quint8(u(u"page"_s, 0));
    s.slow = quint16(u(u"slow"_s, 224));
    s.pin = quint16(u(u"pin"_s, 0));
    s.mode = quint8(u(u"mode"_s, 1));
    s.fused = r.toBool(QStringLiteral("fused"), false);
    s.files = r.raw(QStringLiteral("files")).toStringList();

    readGroupRates(n, s);

    s.afr.clear();
    const QStringList regional =
        r.text(QStringLiteral("afr")).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Room for exactly the list, not for the list grown one by one.
    s.afr.reserve(regional.size());
    for (const QString& field : regional) {
        bool ok = false;
        const qint32 frequency = field.toInt(&ok, 10);
        if (ok)
            s.afr.append(frequency);
    }
    // A field the encoder cannot send stays in its place, off the air.
    s.afs = afListKeepingHeld(r.text(QStringLiteral("afs")),
                              ParameterSchema::info(QStringLiteral("rds.afs")), s.afr);

    readRadioTextTags(n, s);
    readEONs(n, s);
    readODAs(n, s);
    records.loadedRDS(
        n, s, loadingGroups ? ProjectRecords::After::Nothing : ProjectRecords::After::PublishEON);
    return s;
}

void ProjectReader::readGroupRates(int n, RDSSource& source)
{
    const GroupReader r(store, QStringLiteral("rds.%1").arg(n));
    // Filled beside the record: a source whose rows all stay as they start
    // keeps no table of its own.
    GroupRates::Rows rows{};
    const std::array<RateValues, GroupRate::kGroupCount> found = rateValuesOf(r);
    for (int k = 0; k < GroupRate::kGroupCount; ++k) {
        GroupRate& rate = rows[k];
        const RateValues& values = found[k];
        qint32 stream0 = 0;
        if (values.stream0.isValid()) {
            bool ok = false;
            stream0 = textOf(values.stream0).trimmed().toInt(&ok, 10);
            if (!ok)
                stream0 = 0;
        }
        if (stream0 != 0) {
            if (gminFlag == 0) {
                stream0 = qint32(std::trunc(kTenthsPerMinute / stream0));
                store.rawStore(QStringLiteral("rds.%1/%2").arg(n).arg(k), stream0);
            }
            rate.rate[0] = stream0;
            rate.on = 1;
        }
        QString text = values.rates.isValid() ? textOf(values.rates) : QString();
        if (text.isEmpty()) {
            text = values.deprecated.isValid() ? textOf(values.deprecated) : QString();
            if (text.isEmpty())
                continue;
            qCInfo(lcSettings, "FMS: found only old deprecated gmin%d", k);
        }
        // A row the encoder cannot carry stays in the file and gives the
        // type no rate of its own.
        if (!heldText("rds.gmin.", text).isEmpty())
            continue;
        parseFiveInts(rate, text);
        if (stream0 != 0 && rate.rate[0] != stream0)
            qCInfo(lcSettings, "FMS: stream0 group %d rate %d != %d", k, stream0, rate.rate[0]);
    }
    source.gmin = rows;
}

void ProjectReader::readRadioTextTags(int n, RDSSource& source)
{
    const QString group = QStringLiteral("rds.%1/rttag").arg(n);
    const GroupReader r(store, group);
    source.rttag.clear();
    for (int number : r.numberedKeys()) {
        const QString line = r.text(QString::number(number));
        const qsizetype blank = line.indexOf(QLatin1Char(' '));
        bool ok = false;
        RTag tag;
        tag.heldText = heldText("rds.rttag.", line);
        tag.type = (blank < 0 ? line : line.left(blank)).toInt(&ok, 10);
        if (!ok)
            tag.type = 0;
        tag.text = blank < 0 ? line : line.mid(blank + 1);
        source.rttag.append(tag);
    }
}

void ProjectReader::readEONs(int n, RDSSource& source)
{
    const QString group = QStringLiteral("rds.%1/eon").arg(n);
    const GroupReader r(store, group);
    source.eon.clear();
    const QList<int> numbers = r.numberedKeys();
    // Appended one by one, the rows would grow the list several times and
    // keep room for more than the source holds.
    source.eon.reserve(numbers.size());
    // The page keeps the minus of a list head typed in a row's list, and
    // the file holds it so; the frequency goes out as any other.
    KeyInfo afRule = ParameterSchema::info(QStringLiteral("rds.eon.af"));
    afRule.min = -afRule.max;
    for (int number : numbers) {
        const QString key = QString::number(number);
        EON entry;
        entry.pty = kEONStartPty;
        entry.tp = kEONStartTp;
        const QString text = r.text(key);
        eonFromText(entry, text);
        // A row the check on load found sent as written is not checked again.
        const bool sent = loadingGroups && number < 32 &&
                          (eonRowsSent.value(uint(n)) & (quint32(1) << number)) != 0;
        entry.heldText = sent ? QString() : heldText("rds.eon.", text);
        entry.ps = r.text(key + QLatin1String("/ps"));
        // A field the encoder cannot send stays in its place, off the air.
        entry.af = afListKeepingHeld(r.text(key + QLatin1String("/af")), afRule, {});
        // Once the automatic lists are built, a linked row's list is derived
        // in memory and its stored form may be older.
        if (plan.autoAFOn())
            records.linkedAF(n, source, entry.channel, entry.af);
        source.eon.append(entry);
    }
}

void ProjectReader::readODAs(int n, RDSSource& source)
{
    const QString group = QStringLiteral("rds.%1/oda").arg(n);
    const GroupReader r(store, group);
    source.oda.clear();
    for (int number : r.numberedKeys()) {
        ODARow row;
        row.check.fill(kCheckWordComputed);
        const QString text = r.text(QString::number(number));
        parseThirteenWords(row, text);
        row.heldText = heldText("rds.oda.", text);
        source.oda.append(row);
    }
}

TMCSource ProjectReader::loadTMC(int n)
{
    if (n < 1)
        return TMCSource();
    const QString group = QStringLiteral("tmc.%1").arg(n);
    const GroupReader r(store, group);
    if (r.isEmpty()) {
        records.loadedTMC(n, std::nullopt);
        return TMCSource();
    }
    // Read over the record held, and put in place whole once read.
    TMCSource s = records.tmcSource(n);
    auto u = [&r](const char* key, quint32 missing) {
        return r.toUInt(QLatin1String(key), missing);
    };
    s.used = r.toBool(QStringLiteral("used"), true) ? 1 : 0;
    s.name = r.text(QStringLiteral("name"), QStringLiteral("TMC-%1").arg(n));
    s.flag = quint8(u("flag", 9));
    s.rate = quint8(u("rate", 10));
    s.spn = r.text(QStringLiteral("spn"), s.name);
    s.aid = quint16(u("aid", 0xCD46));
    s.va0 = quint16(u("va0", 0));
    s.va1 = quint16(u("va1", 0));
    s.va2 = quint16(u("va2", 0));
    s.va3 = quint16(u("va3", 0));
    s.rpt = quint8(u("rpt", 3));
    s.enc = quint8(u("enc", 31));

    const QString keys = r.text(QStringLiteral("skt"));
    s.sktHeldText = r.contains(QStringLiteral("skt")) ? heldText("tmc.skt.", keys) : QString();
    if (!r.raw(QStringLiteral("skt")).isValid() || !s.sktHeldText.isEmpty())
        s.skt.fill(0);
    const QStringList words =
        s.sktHeldText.isEmpty() ? keys.split(QLatin1Char(' '), Qt::KeepEmptyParts) : QStringList();
    for (qsizetype w = 0; w < words.size() && w < qsizetype(s.skt.size()); ++w) {
        bool ok = false;
        const quint32 word = words[w].toUInt(&ok, 16);
        s.skt[w] = quint16(ok ? word : 0);
    }

    s.messages.clear();
    for (int m = 0; r.contains(QString::number(m)); ++m) {
        const QString text = r.text(QString::number(m));
        TMCMessage message = tmcMessageFromText(text);
        message.heldText = heldText("tmc.", text);
        s.messages.append(message);
    }
    records.loadedTMC(n, s);
    return s;
}
