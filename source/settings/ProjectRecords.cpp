/*
 * Keeps the project's audio sources, playlists, RDS and TMC sources and the board band and
 * attenuation in memory behind one read/write lock, and mirrors each edit into the Settings store.
 * Getters hand out copies under the read lock; setters take the write lock, write the store key
 * and then change the record. The loaded functions put one read record in place or take it out,
 * and linkLoadedSources or settleLoadedSources then make every EON row with a channel copy PI, PS,
 * PTY, TP, TA and the AF list from the RDS source that channel names. AF lists for linked rows are
 * built once per channel through a ChannelAFs cache, and the keys they change are gathered as
 * Publications that callers publish or drop.
 */
#include "settings/ProjectRecords.h"

#include "settings/ChannelConfig.h"
#include "settings/ListCodecs.h"
#include "settings/OdaGroupOwner.h"
#include "settings/ParameterSchema.h"
#include "settings/ReadLocker.h"
#include "settings/Settings.h"
#include "settings/SettingsLogging.h"
#include "settings/SourceNumbers.h"
#include "settings/WriteLocker.h"

#include <QDebug>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace {

// Store key of one audio field: audioKey(3, "file") gives "audio.3.file".
QString audioKey(int number, const char* field)
{
    return QStringLiteral("audio.%1.%2").arg(number).arg(QLatin1String(field));
}

// Puts record n in place, or takes it out when there is none.
template <typename Record>
void putInPlace(QMap<int, Record>& records, int n, const std::optional<Record>& record)
{
    // A present record replaces any record already under n. An empty optional means the group gave
    // no record, so a stale one is dropped.
    if (record)
        records.insert(n, *record);
    else
        records.remove(n);
}

// Unlike operator[] in changeRDS and changeTMC, this never inserts a default record. It returns
// whether the change ran.
template <typename Record>
bool changeIfThere(QMap<int, Record>& records, int id,
                   const std::function<void(Record& record)>& change)
{
    const auto it = records.find(id);
    if (it == records.end())
        return false;
    change(*it);
    return true;
}

// QMap iterates in ascending key order, so this is the lowest unused key of at least 1. For keys 0
// (unused), 1 (used) and 2 (unused) it gives 2. The result 0 means there is none.
template <typename Record> int firstUnused(const QMap<int, Record>& records)
{
    for (auto it = records.cbegin(); it != records.cend(); ++it)
        if (!it->used && it.key() >= 1)
            return it.key();
    return 0;
}

// A channel's own frequency from its one key: the passes over every linked
// EON row ask once a row, and a channel's whole record is a dozen lookups.
double storedFrequency(const Settings& store, int number)
{
    // Only the freq field is filled, from the channel's one stored key; the rest of the config
    // stays default.
    ChannelConfig config;
    ChannelConfig::takeField(number, u"freq",
                             store.value(QStringLiteral("channel.%1.freq").arg(number)), config);
    return config.freq;
}

} // namespace

ProjectRecords::ProjectRecords(Settings& store) : store(store) {}

QMap<int, AudioSource> ProjectRecords::audioSources() const
{
    ReadLocker locker(&lock);
    return audioRecords;
}

AudioSource ProjectRecords::audioSource(int number) const
{
    ReadLocker locker(&lock);
    return audioRecords.value(number);
}

// The lowest-numbered unused record is marked used and returned. Only when all are used does a new
// record come from nextSourceNumber, named "Audio-N". An empty path leaves type and file as they
// were, in both cases.
AudioSource ProjectRecords::setAudio(const QString& path)
{
    WriteLocker locker(&lock);
    auto makeFile = [&](int number, AudioSource& source) {
        if (path.isEmpty())
            return;
        source.type = AudioSource::File;
        source.file = path;
        store.setValue(audioKey(number, "type"), int(AudioSource::File));
        store.setValue(audioKey(number, "file"), path);
    };
    for (auto it = audioRecords.begin(); it != audioRecords.end(); ++it) {
        if (it->used)
            continue;
        it->used = true;
        store.setValue(audioKey(it.key(), "used"), 1);
        makeFile(it.key(), *it);
        return *it;
    }
    const int number = nextSourceNumber(audioRecords);
    AudioSource source;
    source.name = QStringLiteral("Audio-%1").arg(number);
    store.setValue(audioKey(number, "name"), source.name);
    store.setValue(audioKey(number, "used"), 1);
    makeFile(number, source);
    audioRecords.insert(number, source);
    return source;
}

// Only the used flag is cleared, in the store and the record; the other keys stay, so setAudio can
// take the record again. Returns false for an unknown number.
bool ProjectRecords::removeAudio(int number)
{
    WriteLocker locker(&lock);
    auto it = audioRecords.find(number);
    if (it == audioRecords.end())
        return false;
    it->used = false;
    store.setValue(audioKey(number, "used"), 0);
    return true;
}

// operator[] makes a default record for an unknown number, so this, like the setters below, always
// returns true.
bool ProjectRecords::setAudioUsed(int number, bool used)
{
    WriteLocker locker(&lock);
    store.setValue(audioKey(number, "used"), used ? 1 : 0);
    audioRecords[number].used = used;
    return true;
}

bool ProjectRecords::setAudioType(int number, int type)
{
    WriteLocker locker(&lock);
    store.setValue(audioKey(number, "type"), type);
    audioRecords[number].type = type;
    return true;
}

bool ProjectRecords::setAudioName(int number, const QString& name)
{
    WriteLocker locker(&lock);
    store.setValue(audioKey(number, "name"), name);
    audioRecords[number].name = name;
    return true;
}

// An empty path removes the file key from the store instead of storing an empty string; the
// record's file becomes empty either way.
bool ProjectRecords::setAudioFile(int number, const QString& path)
{
    WriteLocker locker(&lock);
    if (path.isEmpty())
        store.remove(audioKey(number, "file"), false);
    else
        store.setValue(audioKey(number, "file"), path);
    audioRecords[number].file = path;
    return true;
}

// A negative argument leaves that field as it is. Others are cut to 16 bits before they are
// stored: 70000 becomes 4464. Numbers of zero or less are refused before the lock is taken.
bool ProjectRecords::setAudioSignal(int number, int frq1, int frq2, int vol1, int vol2, int time)
{
    if (number <= 0)
        return false;
    WriteLocker locker(&lock);
    AudioSource& source = audioRecords[number];
    auto apply = [&](int argument, quint16& field, const char* key) {
        if (argument < 0)
            return;
        field = quint16(argument);
        store.setValue(audioKey(number, key), int(field));
    };
    apply(frq1, source.frq1, "frq1");
    apply(frq2, source.frq2, "frq2");
    apply(vol1, source.vol1, "vol1");
    apply(vol2, source.vol2, "vol2");
    apply(time, source.time, "time");
    return true;
}

QMap<int, Playlist> ProjectRecords::playlists() const
{
    ReadLocker locker(&lock);
    return playlistRecords;
}

QStringList ProjectRecords::playlist(int number) const
{
    ReadLocker locker(&lock);
    return playlistRecords.value(number).items;
}

// A row outside 0..size-1 appends. Otherwise the paths go in before that row: items [a, b], row 1,
// paths [x, y] give [a, x, y, b]. Every item, old or new, is then made absolute.
QStringList ProjectRecords::addPlaylistFiles(int number, int row, const QStringList& paths)
{
    QStringList items = playlist(number);
    if (row < 0 || row >= items.size()) {
        items.append(paths);
    } else {
        for (int i = 0; i < paths.size(); ++i)
            items.insert(row + i, paths[i]);
    }
    for (QString& item : items)
        item = QFileInfo(item).absoluteFilePath();
    // The store is written before the write lock is taken; the read of the list above held only
    // the read lock, released on return.
    writePlaylist(QStringLiteral("playlist.%1").arg(number), items);
    WriteLocker locker(&lock);
    playlistRecords[number].items = items;
    return items;
}

// The list passed in is what remains: it replaces the playlist whole, in the store and the record.
QStringList ProjectRecords::removePlaylistFiles(int number, const QStringList& paths)
{
    writePlaylist(QStringLiteral("playlist.%1").arg(number), paths);
    WriteLocker locker(&lock);
    playlistRecords[number].items = paths;
    return paths;
}

// Returns false for an unknown number, else whatever the store's setValue returns.
bool ProjectRecords::setPlaylistName(int number, const QString& name)
{
    WriteLocker locker(&lock);
    auto it = playlistRecords.find(number);
    if (it == playlistRecords.end())
        return false;
    it->name = name;
    return store.setValue(QStringLiteral("playlist.%1.name").arg(number), name);
}

// Takes the lowest free number from 1 up; the new playlist lives only in memory and gets no store
// key here.
int ProjectRecords::newPlaylist()
{
    WriteLocker locker(&lock);
    int number = 1;
    while (playlistRecords.contains(number))
        ++number;
    playlistRecords.insert(number, Playlist());
    return number;
}

// Besides the record and its store group, every audio source whose file names this group, compared
// case-insensitively ("Playlist.3" matches "playlist.3"), loses its file in memory and in the
// store.
bool ProjectRecords::deletePlaylist(int number)
{
    WriteLocker locker(&lock);
    if (!playlistRecords.remove(number))
        return false;
    const QString group = QStringLiteral("playlist.%1").arg(number);
    store.rawRemove(group);
    for (auto it = audioRecords.begin(); it != audioRecords.end(); ++it) {
        if (it->file.compare(group, Qt::CaseInsensitive) != 0)
            continue;
        it->file.clear();
        store.setValue(audioKey(it.key(), "file"), QString());
        qCInfo(lcSettings, "FMS: audio.%d lost its playlist", it.key());
    }
    return true;
}

// Rewrites the group: the name survives, every numbered row is dropped, and items are stored as
// rows 0..n-1. A row equal to the old row at the same index goes through rawStore; only a new or
// changed row goes through setValue.
void ProjectRecords::writePlaylist(const QString& group, const QStringList& items)
{
    const QString g = Settings::normalizeKey(group);
    const QString name = store.rawValue(g + QLatin1String("/name")).toString();
    QStringList oldItems;
    for (int number : store.rawNumberedKeys(g))
        oldItems.append(store.rawValue(g + QLatin1Char('/') + QString::number(number)).toString());

    store.rawRemove(g);
    if (!name.isEmpty())
        store.rawStore(g + QLatin1String("/name"), name);
    for (int i = 0; i < items.size(); ++i) {
        const QString key = g + QLatin1Char('/') + QString::number(i);
        if (i < oldItems.size() && oldItems[i] == items[i])
            store.rawStore(key, items[i]);
        else
            store.setValue(key, items[i]);
    }
    // An empty value is published under the first index past the new list, such as ".../3" for
    // three items.
    store.publish(g + QLatin1Char('/') + QString::number(items.size()), QVariant());
}

QMap<int, RDSSource> ProjectRecords::rdsSources() const
{
    ReadLocker locker(&lock);
    return rdsRecords;
}

RDSSource ProjectRecords::rdsSource(int id) const
{
    ReadLocker locker(&lock);
    return rdsRecords.value(id);
}

// Returns an empty string for an unknown source.
QString ProjectRecords::odaGroupOwner(int id, int groupCode) const
{
    ReadLocker locker(&lock);
    const auto it = rdsRecords.constFind(id);
    return it == rdsRecords.cend() ? QString() : odaGroupOwnerLocked(*it, groupCode);
}

// TMC counts as on only when tmcsi is nonzero and names a TMC record that is used. The caller
// holds the lock.
QString ProjectRecords::odaGroupOwnerLocked(const RDSSource& source, int groupCode) const
{
    const auto tmc = tmcRecords.constFind(int(source.tmcsi));
    const bool tmcOn = source.tmcsi != 0 && tmc != tmcRecords.cend() && tmc->used;
    return OdaGroupOwner::of(groupCode, source, tmcOn);
}

QMap<int, TMCSource> ProjectRecords::tmcSources() const
{
    ReadLocker locker(&lock);
    return tmcRecords;
}

TMCSource ProjectRecords::tmcSource(int id) const
{
    ReadLocker locker(&lock);
    return tmcRecords.value(id);
}

int ProjectRecords::band() const
{
    ReadLocker locker(&lock);
    return bandValue;
}

int ProjectRecords::attenuation() const
{
    ReadLocker locker(&lock);
    return attnValue;
}

// Band is clamped to 0..2 and attenuation to -31..0, and the clamped values go back through the
// references. The store is written and published only for a value that differs from the stored
// one; setBandBounds runs every time.
void ProjectRecords::setBandAttn(int& band, int& attn)
{
    WriteLocker locker(&lock);
    band = std::clamp(band, 0, 2);
    attn = std::clamp(attn, -31, 0);
    bandValue = band;
    attnValue = attn;
    if (store.rawValue(QStringLiteral("board/attn")).toInt() != attn) {
        store.rawStore(QStringLiteral("board/attn"), attn);
        store.publish(QStringLiteral("board.attn"), attn);
    }
    if (store.rawValue(QStringLiteral("board/band")).toInt() != band) {
        store.rawStore(QStringLiteral("board/band"), band);
        store.publish(QStringLiteral("board.band"), band);
    }
    ParameterSchema::setBandBounds(band);
}

// The caller holds the lock. A row with channel 0, or whose channel's idrds names no RDS record,
// comes back unchanged.
EON ProjectRecords::linkedEON(EON entry) const
{
    if (entry.channel == 0)
        return entry;
    const int source =
        store.rawValue(QStringLiteral("channel.%1/idrds").arg(entry.channel)).toInt();
    const auto it = rdsRecords.constFind(source);
    if (it == rdsRecords.cend())
        return entry;
    entry.pi = it->pi;
    entry.ps = it->ps;
    entry.pty = it->pty;
    entry.tp = it->tp;
    entry.ta = it->ta;
    linkedAF(rdsRecords, entry.channel, entry.af);
    return entry;
}

int ProjectRecords::sourceOfChannel(int channel) const
{
    return store.rawValue(QStringLiteral("channel.%1/idrds").arg(channel)).toInt();
}

// Looks the channel's source up in the given map, not in the records, so a working copy can be
// used.
bool ProjectRecords::linkedAF(const QMap<int, RDSSource>& sources, int number,
                              QList<AFEntry>& list) const
{
    const auto it = sources.constFind(sourceOfChannel(number));
    return linkedAFOf(it == sources.cend() ? nullptr : &*it, number, list);
}

// For use while source n is loading and not yet in the records: a channel that names n takes the
// loading copy. Any other channel is looked up under the read lock.
bool ProjectRecords::linkedAF(int n, const RDSSource& loading, int number,
                              QList<AFEntry>& list) const
{
    const int source = sourceOfChannel(number);
    if (source == n)
        return linkedAFOf(&loading, number, list);
    ReadLocker locker(&lock);
    const auto it = rdsRecords.constFind(source);
    return linkedAFOf(it == rdsRecords.cend() ? nullptr : &*it, number, list);
}

bool ProjectRecords::linkedAFOf(const RDSSource* sent, int number, QList<AFEntry>& list) const
{
    return linkedAFOf(sent, sent ? sent->af : QList<AFEntry>(), number, list);
}

// Returns false only for channel 0 or no source; then list is left untouched.
bool ProjectRecords::linkedAFOf(const RDSSource* sent, const QList<AFEntry>& automatic, int number,
                                QList<AFEntry>& list) const
{
    if (number == 0 || !sent)
        return false;
    // The automatic part comes first, then the source's own afs entries; held entries are dropped
    // from both.
    list = automatic + sent->afs;
    list.removeIf([](const AFEntry& entry) { return entry.held(); });
    // A receiver needs the other network's own frequency too, also where
    // the automatic list lacks it (its channel not on a board of the plan).
    AFEntry own;
    // Stored frequency times ten, rounded, sign dropped: 98.5 gives 985. It is marked regional
    // when the source's afr holds it, and it is skipped when it is 0 or already in the list.
    own.freq = qint32(std::abs(std::lround(storedFrequency(store, number) * 10)));
    own.regional = sent->afr.contains(own.freq) ? 1 : 0;
    const bool known = std::any_of(list.cbegin(), list.cend(),
                                   [&own](const AFEntry& e) { return e.freq == own.freq; });
    if (own.freq != 0 && !known)
        list.prepend(own);
    return true;
}

// Changes are gathered first and published only after the row has been handled.
void ProjectRecords::followLinkedAF(int id, int row, EON& entry)
{
    Publications changed;
    followLinkedAF(rdsRecords, id, row, entry, changed);
    for (const auto& [key, text] : std::as_const(changed))
        store.publish(key, text);
}

void ProjectRecords::followLinkedAF(const QMap<int, RDSSource>& sources, int id, int row,
                                    EON& entry, Publications& changed) const
{
    ChannelAFs known;
    takeLinkedAF(id, row, entry, channelAF(sources, entry.channel, known), changed);
}

// Memoized per channel in known, so a pass builds each channel's list once. With own, the
// automatic part is own's list for the channel's source instead of that source's af. A channel
// with no source is cached with linked false.
ProjectRecords::ChannelAF& ProjectRecords::channelAF(const QMap<int, RDSSource>& sources,
                                                     int channel, ChannelAFs& known,
                                                     const AFLists* own) const
{
    auto found = known.find(channel);
    if (found == known.end()) {
        ChannelAF af;
        if (own) {
            const auto it = sources.constFind(sourceOfChannel(channel));
            const bool sent = it != sources.cend();
            af.linked = linkedAFOf(sent ? &*it : nullptr,
                                   sent ? own->value(it.key()) : QList<AFEntry>(), channel,
                                   af.list);
        } else {
            af.linked = linkedAF(sources, channel, af.list);
        }
        found = known.insert(channel, af);
    }
    return *found;
}

// The key is per row, while the text is shared by every row of the same channel.
bool ProjectRecords::takeLinkedAF(int id, int row, EON& entry, ChannelAF& af, Publications& changed)
{
    if (!takeLinkedAF(entry, af))
        return false;
    // Only in memory, where the encoders and the RDS page take it: the file
    // gets it when the operator saves the EON table.
    changed.append({QStringLiteral("rds.%1.eon.%2.af").arg(id).arg(row), af.text});
    return true;
}

// Returns false when the channel is not linked, or when the row already has the same frequencies
// in the same order; other fields of AFEntry are not compared. The text is built once per
// ChannelAF, on its first change.
bool ProjectRecords::takeLinkedAF(EON& entry, ChannelAF& af)
{
    if (!af.linked)
        return false;
    const bool same =
        entry.af.size() == af.list.size() &&
        std::equal(af.list.cbegin(), af.list.cend(), entry.af.cbegin(),
                   [](const AFEntry& a, const AFEntry& b) { return a.freq == b.freq; });
    if (same)
        return false;
    entry.af = af.list;
    if (af.text.isNull())
        af.text = pairsToText(af.list);
    return true;
}

// Takes no lock itself; follow calls it under the write lock.
void ProjectRecords::followAllLinkedAFs()
{
    Publications changed;
    followAllLinkedAFs(rdsRecords, changed);
    for (const auto& [key, text] : std::as_const(changed))
        store.publish(key, text);
}

// One cache serves the whole pass over every source's EON rows.
void ProjectRecords::followAllLinkedAFs(QMap<int, RDSSource>& sources, Publications& changed) const
{
    // The rows change, the sources' own lists do not.
    ChannelAFs known;
    for (auto source = sources.begin(); source != sources.end(); ++source) {
        for (int m = 0; m < source->eon.size(); ++m) {
            EON& entry = source->eon[m];
            takeLinkedAF(source.key(), m, entry, channelAF(sources, entry.channel, known), changed);
        }
    }
}

void ProjectRecords::publishEON(int id, const RDSSource& rec)
{
    WriteLocker locker(&lock);
    publishEONLocked(id, rec);
}

// The caller holds the write lock. Every row whose channel names id takes rec's fields and then
// the channel's AF list; the followLinkedAF call publishes its AF key itself.
void ProjectRecords::publishEONLocked(int id, const RDSSource& rec)
{
    for (auto source = rdsRecords.begin(); source != rdsRecords.end(); ++source) {
        for (int m = 0; m < source->eon.size(); ++m) {
            EON& entry = source->eon[m];
            if (entry.channel == 0)
                continue;
            const QString idrdsKey = QStringLiteral("channel.%1/idrds").arg(entry.channel);
            if (store.rawValue(idrdsKey).toInt() != id)
                continue;
            // before holds the AF list too, so an AF change alone also publishes the row.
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
            store.publish(QStringLiteral("rds.%1.eon.%2").arg(source.key()).arg(m),
                          eonToText(entry));
        }
    }
}

// Links every row of every source in one pass, as publishEONLocked does for one source. The
// gathered publications are dropped, so the changes stay in memory only.
void ProjectRecords::linkAllEONsLocked()
{
    // The RDS source of each channel and the AF list its linked rows take,
    // looked up once per channel.
    QHash<int, int> sourceOfChannel;
    ChannelAFs afOfChannel;
    for (auto source = rdsRecords.begin(); source != rdsRecords.end(); ++source) {
        for (int m = 0; m < source->eon.size(); ++m) {
            EON& entry = source->eon[m];
            if (entry.channel == 0)
                continue;
            // A channel's idrds is read from the store once and cached for later rows on the same
            // channel.
            auto id = sourceOfChannel.constFind(entry.channel);
            if (id == sourceOfChannel.cend())
                id = sourceOfChannel.insert(
                    entry.channel,
                    store.rawValue(QStringLiteral("channel.%1/idrds").arg(entry.channel)).toInt());
            const auto linked = rdsRecords.constFind(*id);
            if (linked == rdsRecords.cend())
                continue;
            entry.pi = linked->pi;
            entry.ps = linked->ps;
            entry.pty = linked->pty;
            entry.tp = linked->tp;
            entry.ta = linked->ta;
            Publications unheard;
            takeLinkedAF(source.key(), m, entry, channelAF(rdsRecords, entry.channel, afOfChannel),
                         unheard);
        }
    }
}

// Warns about each readable ODA row whose group type OdaGroupOwner gives to another owner.
void ProjectRecords::logOdaRowsInTakenTypes() const
{
    for (auto it = rdsRecords.cbegin(); it != rdsRecords.cend(); ++it) {
        for (qsizetype m = 0; m < it->oda.size(); ++m) {
            // A row that does not read whole was logged as it was read.
            if (it->oda[m].held())
                continue;
            const QString owner = odaGroupOwnerLocked(*it, OdaGroupOwner::groupCode(it->oda[m]));
            if (!owner.isEmpty())
                qCWarning(lcSettings,
                          "FMS: rds.%d/oda/%d = \"%s\": group type already carries %s, row kept, "
                          "not sent",
                          it.key(), int(m), qPrintable(wordsToHex(it->oda[m])), qPrintable(owner));
        }
    }
}

void ProjectRecords::logTextTypesWithoutRate() const
{
    // rtxt: &2 sends eRT, &64 announces it in 3A, &128 announces RT+.
    constexpr quint8 kErtOn = 2 | 64;
    constexpr quint8 kRtPlusOn = 128;
    for (auto it = rdsRecords.cbegin(); it != rdsRecords.cend(); ++it) {
        const std::pair<int, bool> parts[] = {{it->ertg, (it->rtxt & kErtOn) != 0},
                                              {it->rtgrp, (it->rtxt & kRtPlusOn) != 0}};
        for (const auto& [type, on] : parts) {
            // The bound check keeps the gmin index in range; types at or past kGroupCount are not
            // checked.
            if (on && type < GroupRate::kGroupCount &&
                !OdaGroupOwner::hasRate(it->gmin[size_t(type)]))
                qCWarning(lcSettings,
                          "FMS: rds.%d: %s goes out in %dA, which has no rate: not sent", it.key(),
                          type == it->ertg ? "eRT" : "RT+", type);
        }
    }
}

// tmcsi 0 means no TMC, so it is never warned about.
void ProjectRecords::logUnknownTmcSources() const
{
    for (auto it = rdsRecords.cbegin(); it != rdsRecords.cend(); ++it) {
        if (it->tmcsi != 0 && !tmcRecords.contains(int(it->tmcsi)))
            qCWarning(lcSettings, "FMS: rds.%d/tmcsi = %u names no TMC source, no TMC sent",
                      it.key(), uint(it->tmcsi));
    }
}

// Key 0 is left out here; usedRDSNames leaves out every key below 1, and usedTMCNames leaves out
// none.
QMap<int, QString> ProjectRecords::usedAudioNames() const
{
    ReadLocker locker(&lock);
    QMap<int, QString> names;
    for (auto it = audioRecords.cbegin(); it != audioRecords.cend(); ++it)
        if (it->used && it.key() != 0)
            names.insert(it.key(), it->name);
    return names;
}

QMap<int, QString> ProjectRecords::usedRDSNames() const
{
    ReadLocker locker(&lock);
    QMap<int, QString> names;
    for (auto it = rdsRecords.cbegin(); it != rdsRecords.cend(); ++it)
        if (it->used && it.key() >= 1)
            names.insert(it.key(), it->name);
    return names;
}

QMap<int, QString> ProjectRecords::usedTMCNames() const
{
    ReadLocker locker(&lock);
    QMap<int, QString> names;
    for (auto it = tmcRecords.cbegin(); it != tmcRecords.cend(); ++it)
        if (it->used)
            names.insert(it.key(), it->name);
    return names;
}

// A copy of the record, or nullopt for an unknown id.
std::optional<RDSSource> ProjectRecords::findRDS(int id) const
{
    ReadLocker locker(&lock);
    const auto it = rdsRecords.constFind(id);
    return it == rdsRecords.cend() ? std::nullopt : std::optional<RDSSource>(*it);
}

std::optional<TMCSource> ProjectRecords::findTMC(int id) const
{
    ReadLocker locker(&lock);
    const auto it = tmcRecords.constFind(id);
    return it == tmcRecords.cend() ? std::nullopt : std::optional<TMCSource>(*it);
}

bool ProjectRecords::hasTMC(int id) const
{
    ReadLocker locker(&lock);
    return tmcRecords.contains(id);
}

// operator[] inserts a default record for an unknown id, and known tells the change whether it
// existed. follow runs under the same lock.
void ProjectRecords::changeRDS(int id,
                               const std::function<void(RDSSource& record, bool known)>& change,
                               After after)
{
    WriteLocker locker(&lock);
    const bool known = rdsRecords.contains(id);
    change(rdsRecords[id], known);
    follow(id, after);
}

// PublishEON updates and publishes the rows linked to id, FollowLinkedAFs rebuilds every linked AF
// list, and any other value does nothing. The caller holds the write lock.
void ProjectRecords::follow(int id, After after)
{
    if (after == After::PublishEON)
        publishEONLocked(id, rdsRecords[id]);
    else if (after == After::FollowLinkedAFs)
        followAllLinkedAFs();
}

bool ProjectRecords::changeKnownRDS(int id, const std::function<void(RDSSource& record)>& change)
{
    WriteLocker locker(&lock);
    return changeIfThere(rdsRecords, id, change);
}

void ProjectRecords::changeTMC(int id,
                               const std::function<void(TMCSource& record, bool known)>& change)
{
    WriteLocker locker(&lock);
    const bool known = tmcRecords.contains(id);
    change(tmcRecords[id], known);
}

bool ProjectRecords::changeKnownTMC(int id, const std::function<void(TMCSource& record)>& change)
{
    WriteLocker locker(&lock);
    return changeIfThere(tmcRecords, id, change);
}

int ProjectRecords::firstUnusedRDS() const
{
    ReadLocker locker(&lock);
    return firstUnused(rdsRecords);
}

int ProjectRecords::firstUnusedTMC() const
{
    ReadLocker locker(&lock);
    return firstUnused(tmcRecords);
}

int ProjectRecords::nextRDSNumber() const
{
    ReadLocker locker(&lock);
    return nextSourceNumber(rdsRecords);
}

int ProjectRecords::nextTMCNumber() const
{
    ReadLocker locker(&lock);
    return nextSourceNumber(tmcRecords);
}

// The number of TMC keys below id, which is the row id has or would take in key order: keys 1, 4
// and 7 with id 5 give 2.
int ProjectRecords::tmcRow(int id) const
{
    ReadLocker locker(&lock);
    return int(std::distance(tmcRecords.cbegin(), tmcRecords.lowerBound(id)));
}

QList<EON> ProjectRecords::linkedEONs(QList<EON> rows) const
{
    ReadLocker locker(&lock);
    for (EON& row : rows)
        row = linkedEON(row);
    return rows;
}

// Row 0 of source 2 gives "rds.2.eon.0.af".
QString ProjectRecords::RowAF::key() const
{
    return QStringLiteral("rds.%1.eon.%2.af").arg(id).arg(row);
}

// Works on copies and changes nothing. It lists each row whose AF list would change, plus one list
// and text per channel, for takeAFLists to apply.
ProjectRecords::RowAFs ProjectRecords::linkedAFChanges(const QMap<int, RDSSource>& sources,
                                                       const AFLists* own) const
{
    RowAFs rows;
    ChannelAFs known;
    for (auto source = sources.cbegin(); source != sources.cend(); ++source) {
        for (int m = 0; m < source->eon.size(); ++m) {
            EON entry = source->eon.at(m);
            ChannelAF& af = channelAF(sources, entry.channel, known, own);
            if (!takeLinkedAF(entry, af))
                continue;
            rows.rows.append({source.key(), m, entry.channel});
            if (!rows.lists.contains(entry.channel))
                rows.lists.insert(entry.channel, {af.list, af.text});
        }
    }
    return rows;
}

// Only the records that change are reached for writing: the board threads
// may hold copies of the records, and a write to a shared map copies it
// whole.
void ProjectRecords::takeAFLists(const AFLists* own, const RowAFs& rows)
{
    WriteLocker locker(&lock);
    // With own, each source's af that differs from own's list for that source is replaced.
    if (own) {
        QList<int> changedOwn;
        for (auto it = rdsRecords.cbegin(); it != rdsRecords.cend(); ++it)
            if (it->af != own->value(it.key()))
                changedOwn.append(it.key());
        for (int id : std::as_const(changedOwn))
            rdsRecords[id].af = own->value(id);
    }
    for (const RowAF& row : rows.rows) {
        const auto stored = std::as_const(rdsRecords).constFind(row.id);
        // A row is skipped when its source is gone, the row is out of range, or its channel is no
        // longer the one recorded.
        if (stored == rdsRecords.cend() || row.row >= stored->eon.size() ||
            stored->eon.at(row.row).channel != row.channel)
            continue;
        rdsRecords[row.id].eon[row.row].af = rows.lists.value(row.channel).list;
    }
}

// Clears only the in-memory records; the store is not touched.
void ProjectRecords::clearAudioAndPlaylists()
{
    WriteLocker locker(&lock);
    audioRecords.clear();
    playlistRecords.clear();
}

void ProjectRecords::loadedPlaylist(int n, const std::optional<Playlist>& playlist)
{
    WriteLocker locker(&lock);
    putInPlace(playlistRecords, n, playlist);
}

void ProjectRecords::loadedAudio(int n, const std::optional<AudioSource>& source)
{
    WriteLocker locker(&lock);
    putInPlace(audioRecords, n, source);
}

// follow runs only when a record was put in place, not when one was removed.
void ProjectRecords::loadedRDS(int n, const std::optional<RDSSource>& source, After after)
{
    WriteLocker locker(&lock);
    putInPlace(rdsRecords, n, source);
    if (source)
        follow(n, after);
}

void ProjectRecords::loadedTMC(int n, const std::optional<TMCSource>& source)
{
    WriteLocker locker(&lock);
    putInPlace(tmcRecords, n, source);
}

void ProjectRecords::linkLoadedSources()
{
    WriteLocker locker(&lock);
    linkAllEONsLocked();
}

// Links like linkLoadedSources, then logs TMC numbers that name nothing, ODA rows in taken group
// types, and eRT or RT+ types without a rate.
void ProjectRecords::settleLoadedSources()
{
    WriteLocker locker(&lock);
    linkAllEONsLocked();
    logUnknownTmcSources();
    logOdaRowsInTakenTypes();
    logTextTypesWithoutRate();
}
