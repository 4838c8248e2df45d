#include "settings/ProjectRecords.h"

#include "settings/FMSettings.h"
#include "settings/ListCodecs.h"
#include "settings/OdaGroupOwner.h"
#include "settings/ParameterSchema.h"
#include "settings/ReadLocker.h"
#include "settings/SettingsLogging.h"
#include "settings/SourceNumbers.h"
#include "settings/WriteLocker.h"

#include <QDebug>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace {

QString audioKey(int number, const char* field)
{
    return QStringLiteral("audio.%1.%2").arg(number).arg(QLatin1String(field));
}

// What a linked EON row takes from its channel: the RDS source it sends and
// its own frequency (x10). A pass over every source looks each channel up
// once, not once per row: a channel's record is a dozen lookups in the store.
struct ChannelLink
{
    int source = 0;
    qint32 freq = 0;
};
using ChannelLinks = QHash<int, ChannelLink>;

ChannelLink channelLinkOf(const FMSettings& store, int number)
{
    ChannelLink link;
    link.source = store.rawValue(QStringLiteral("channel.%1/idrds").arg(number)).toInt();
    link.freq = qint32(std::abs(std::lround(store.channel(number).freq * 10)));
    return link;
}

const ChannelLink& channelLinkOf(const FMSettings& store, int number, ChannelLinks& known)
{
    auto it = known.find(number);
    if (it == known.end())
        it = known.insert(number, channelLinkOf(store, number));
    return *it;
}

// The AF list of the network channel number carries (see
// ProjectRecords::linkedAF).
bool linkedAFOf(const QMap<int, RDSSource>& sources, int number, const ChannelLink& link,
                QList<AFEntry>& list)
{
    const auto it = sources.constFind(link.source);
    if (number == 0 || it == sources.cend())
        return false;
    list = it->af + it->afs;
    // A receiver needs the other network's own frequency too, also where
    // the automatic list lacks it (its channel not on a board of the plan).
    AFEntry own;
    own.freq = link.freq;
    own.regional = it->afr.contains(own.freq) ? 1 : 0;
    const bool known = std::any_of(list.cbegin(), list.cend(),
                                   [&own](const AFEntry& e) { return e.freq == own.freq; });
    if (own.freq != 0 && !known)
        list.prepend(own);
    return true;
}

// See ProjectRecords::followLinkedAF.
void followLinkOf(const QMap<int, RDSSource>& sources, int id, int row, EON& entry,
                  const ChannelLink& link, ProjectRecords::Publications& changed)
{
    QList<AFEntry> list;
    if (!linkedAFOf(sources, entry.channel, link, list))
        return;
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

} // namespace

ProjectRecords::ProjectRecords(FMSettings& store) : store(store) {}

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
    writePlaylist(QStringLiteral("playlist.%1").arg(number), items);
    WriteLocker locker(&lock);
    playlistRecords[number].items = items;
    return items;
}

QStringList ProjectRecords::removePlaylistFiles(int number, const QStringList& paths)
{
    writePlaylist(QStringLiteral("playlist.%1").arg(number), paths);
    WriteLocker locker(&lock);
    playlistRecords[number].items = paths;
    return paths;
}

bool ProjectRecords::setPlaylistName(int number, const QString& name)
{
    WriteLocker locker(&lock);
    auto it = playlistRecords.find(number);
    if (it == playlistRecords.end())
        return false;
    it->name = name;
    return store.setValue(QStringLiteral("playlist.%1.name").arg(number), name);
}

int ProjectRecords::newPlaylist()
{
    WriteLocker locker(&lock);
    int number = 1;
    while (playlistRecords.contains(number))
        ++number;
    playlistRecords.insert(number, Playlist());
    return number;
}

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

QString ProjectRecords::odaGroupOwner(int id, int groupCode) const
{
    ReadLocker locker(&lock);
    const auto it = rdsRecords.constFind(id);
    return it == rdsRecords.cend() ? QString() : odaGroupOwnerLocked(*it, groupCode);
}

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
    linkedAF(entry.channel, entry.af);
    return entry;
}

bool ProjectRecords::linkedAF(int number, QList<AFEntry>& list) const
{
    return linkedAF(rdsRecords, number, list);
}

bool ProjectRecords::linkedAF(const QMap<int, RDSSource>& sources, int number,
                              QList<AFEntry>& list) const
{
    return linkedAFOf(sources, number, channelLinkOf(store, number), list);
}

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
    followLinkOf(sources, id, row, entry, channelLinkOf(store, entry.channel), changed);
}

void ProjectRecords::followAllLinkedAFs()
{
    Publications changed;
    followAllLinkedAFs(rdsRecords, changed);
    for (const auto& [key, text] : std::as_const(changed))
        store.publish(key, text);
}

void ProjectRecords::followAllLinkedAFs(QMap<int, RDSSource>& sources, Publications& changed) const
{
    ChannelLinks links;
    for (auto source = sources.begin(); source != sources.end(); ++source) {
        for (int m = 0; m < source->eon.size(); ++m) {
            EON& entry = source->eon[m];
            if (entry.channel != 0)
                followLinkOf(sources, source.key(), m, entry,
                             channelLinkOf(store, entry.channel, links), changed);
        }
    }
}

void ProjectRecords::publishEON(int id, const RDSSource& rec)
{
    WriteLocker locker(&lock);
    publishEONLocked(id, rec);
}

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

void ProjectRecords::publishAllEONsLocked()
{
    // The RDS source and frequency of each channel, looked up once per channel.
    ChannelLinks links;
    for (auto source = rdsRecords.begin(); source != rdsRecords.end(); ++source) {
        for (int m = 0; m < source->eon.size(); ++m) {
            EON& entry = source->eon[m];
            if (entry.channel == 0)
                continue;
            const ChannelLink& link = channelLinkOf(store, entry.channel, links);
            const auto linked = rdsRecords.constFind(link.source);
            if (linked == rdsRecords.cend())
                continue;
            entry.pi = linked->pi;
            entry.ps = linked->ps;
            entry.pty = linked->pty;
            entry.tp = linked->tp;
            entry.ta = linked->ta;
            Publications changed;
            followLinkOf(rdsRecords, source.key(), m, entry, link, changed);
            for (const auto& [key, text] : std::as_const(changed))
                store.publish(key, text);
            store.publish(QStringLiteral("rds.%1.eon.%2").arg(source.key()).arg(m),
                          eonToText(entry));
        }
    }
}

void ProjectRecords::logOdaRowsInTakenTypes() const
{
    for (auto it = rdsRecords.cbegin(); it != rdsRecords.cend(); ++it) {
        for (qsizetype m = 0; m < it->oda.size(); ++m) {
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
            if (on && type < GroupRate::kGroupCount &&
                !OdaGroupOwner::hasRate(it->gmin[size_t(type)]))
                qCWarning(lcSettings,
                          "FMS: rds.%d: %s goes out in %dA, which has no rate: not sent", it.key(),
                          type == it->ertg ? "eRT" : "RT+", type);
        }
    }
}

void ProjectRecords::logUnknownTmcSources() const
{
    for (auto it = rdsRecords.cbegin(); it != rdsRecords.cend(); ++it) {
        if (it->tmcsi != 0 && !tmcRecords.contains(int(it->tmcsi)))
            qCWarning(lcSettings, "FMS: rds.%d/tmcsi = %u names no TMC source, no TMC sent",
                      it.key(), uint(it->tmcsi));
    }
}
