// Audio sources, playlists and the name lists of the source choosers.
#include "settings/FMSettings.h"

#include "settings/ReadLocker.h"
#include "settings/SettingsLogging.h"
#include "settings/SourceNumbers.h"
#include "settings/WriteLocker.h"

#include <QDebug>
#include <QFileInfo>

namespace {

// Builds the dotted key path of one field of an audio source; audioKey(3, "type") gives
// "audio.3.type".
QString audioKey(int number, const char* field)
{
    return QStringLiteral("audio.%1.%2").arg(number).arg(QLatin1String(field));
}

} // namespace

QMap<int, AudioSource> FMSettings::audioSources() const
{
    ReadLocker locker(&recordsLock);
    return audioMap;
}

AudioSource FMSettings::audioSource(int number) const
{
    ReadLocker locker(&recordsLock);
    return audioMap.value(number);
}

// Reuses the first unused record in ascending number order, because QMap iterates sorted, and
// marks it used. Only when none is free does it create a record under nextSourceNumber(audioMap),
// named "Audio-N". An empty path leaves type and file as they were. The caller gets a copy of the
// record.
AudioSource FMSettings::setAudio(const QString& path)
{
    WriteLocker locker(&recordsLock);
    auto makeFile = [&](int number, AudioSource& source) {
        if (path.isEmpty())
            return;
        source.type = AudioSource::File;
        source.file = path;
        setValue(audioKey(number, "type"), int(AudioSource::File));
        setValue(audioKey(number, "file"), path);
    };
    // Returning from inside the loop means at most one unused record is re-enabled per call.
    for (auto it = audioMap.begin(); it != audioMap.end(); ++it) {
        if (it->used)
            continue;
        it->used = true;
        setValue(audioKey(it.key(), "used"), 1);
        makeFile(it.key(), *it);
        return *it;
    }
    const int number = nextSourceNumber(audioMap);
    AudioSource source;
    source.name = QStringLiteral("Audio-%1").arg(number);
    setValue(audioKey(number, "name"), source.name);
    setValue(audioKey(number, "used"), 1);
    makeFile(number, source);
    audioMap.insert(number, source);
    return source;
}

// The record and its number stay; only "used" is cleared, so a later setAudio() can take the same
// number again. Returns false only when no record has this number.
bool FMSettings::removeAudio(int number)
{
    WriteLocker locker(&recordsLock);
    auto it = audioMap.find(number);
    if (it == audioMap.end())
        return false;
    it->used = false;
    setValue(audioKey(number, "used"), 0);
    return true;
}

bool FMSettings::setAudioUsed(int number, bool used)
{
    WriteLocker locker(&recordsLock);
    setValue(audioKey(number, "used"), used ? 1 : 0);
    // operator[] creates a default record when the number is unknown, so these setters return true
    // even for a number no source had.
    audioMap[number].used = used;
    return true;
}

bool FMSettings::setAudioType(int number, int type)
{
    WriteLocker locker(&recordsLock);
    setValue(audioKey(number, "type"), type);
    audioMap[number].type = type;
    return true;
}

bool FMSettings::setAudioName(int number, const QString& name)
{
    WriteLocker locker(&recordsLock);
    setValue(audioKey(number, "name"), name);
    audioMap[number].name = name;
    return true;
}

bool FMSettings::setAudioFile(int number, const QString& path)
{
    WriteLocker locker(&recordsLock);
    // An empty path removes the file key rather than storing an empty string. The record's file
    // becomes empty either way.
    if (path.isEmpty())
        remove(audioKey(number, "file"), false);
    else
        setValue(audioKey(number, "file"), path);
    audioMap[number].file = path;
    return true;
}

bool FMSettings::setAudioSignal(int number, int frq1, int frq2, int vol1, int vol2, int time)
{
    // Numbers 0 and below are refused. Any negative argument leaves its field and key alone, so
    // setAudioSignal(2, 1000, -1, -1, -1, -1) changes only frq1.
    if (number <= 0)
        return false;
    WriteLocker locker(&recordsLock);
    AudioSource& source = audioMap[number];
    auto apply = [&](int argument, quint16& field, const char* key) {
        if (argument < 0)
            return;
        field = quint16(argument);
        setValue(audioKey(number, key), int(field));
    };
    apply(frq1, source.frq1, "frq1");
    apply(frq2, source.frq2, "frq2");
    apply(vol1, source.vol1, "vol1");
    apply(vol2, source.vol2, "vol2");
    apply(time, source.time, "time");
    return true;
}

QMap<int, Playlist> FMSettings::playlists() const
{
    ReadLocker locker(&recordsLock);
    return playlistMap;
}

QStringList FMSettings::playlist(int number) const
{
    ReadLocker locker(&recordsLock);
    return playlistMap.value(number).items;
}

QStringList FMSettings::addPlaylistFiles(int number, int row, const QStringList& paths)
{
    // The current list is read under its own read lock. The write lock is taken again only after
    // the file is written.
    QStringList items = playlist(number);
    // A row outside 0..size-1 appends the paths. Otherwise they are inserted in order at row:
    // items [a, b], row 1, paths [x, y] give [a, x, y, b].
    if (row < 0 || row >= items.size()) {
        items.append(paths);
    } else {
        for (int i = 0; i < paths.size(); ++i)
            items.insert(row + i, paths[i]);
    }
    // Every item is made absolute, the old ones as well as the new.
    for (QString& item : items)
        item = QFileInfo(item).absoluteFilePath();
    writePlaylist(QStringLiteral("playlist.%1").arg(number), items);
    WriteLocker locker(&recordsLock);
    playlistMap[number].items = items;
    return items;
}

QStringList FMSettings::removePlaylistFiles(int number, const QStringList& paths)
{
    // paths is taken as the whole new list, not as the files to drop. The caller passes what
    // remains.
    writePlaylist(QStringLiteral("playlist.%1").arg(number), paths);
    WriteLocker locker(&recordsLock);
    playlistMap[number].items = paths;
    return paths;
}

bool FMSettings::setPlaylistName(int number, const QString& name)
{
    WriteLocker locker(&recordsLock);
    auto it = playlistMap.find(number);
    if (it == playlistMap.end())
        return false;
    it->name = name;
    return setValue(QStringLiteral("playlist.%1.name").arg(number), name);
}

// Picks the lowest free number from 1 ({1, 2, 4} gives 3). The playlist exists only in memory
// until a name or items are written.
int FMSettings::newPlaylist()
{
    WriteLocker locker(&recordsLock);
    int number = 1;
    while (playlistMap.contains(number))
        ++number;
    playlistMap.insert(number, Playlist());
    return number;
}

bool FMSettings::deletePlaylist(int number)
{
    WriteLocker locker(&recordsLock);
    if (!playlistMap.remove(number))
        return false;
    const QString group = QStringLiteral("playlist.%1").arg(number);
    rawRemove(group);
    // Audio sources that name this playlist group in their file, compared case-insensitively, lose
    // that reference. Their file key is stored empty rather than removed.
    for (auto it = audioMap.begin(); it != audioMap.end(); ++it) {
        if (it->file.compare(group, Qt::CaseInsensitive) != 0)
            continue;
        it->file.clear();
        setValue(audioKey(it.key(), "file"), QString());
        qCInfo(lcSettings, "FMS: audio.%d lost its playlist", it.key());
    }
    return true;
}

// Rewrites the group from scratch, keeping its name. An item equal to the old one at the same
// position is stored raw, without notification. Only changed positions go through setValue().
void FMSettings::writePlaylist(const QString& group, const QStringList& items)
{
    const QString g = normalizeKey(group);
    const QString name = rawValue(g + QLatin1String("/name")).toString();
    QStringList oldItems;
    for (int number : rawNumberedKeys(g))
        oldItems.append(rawValue(g + QLatin1Char('/') + QString::number(number)).toString());

    rawRemove(g);
    if (!name.isEmpty())
        rawStore(g + QLatin1String("/name"), name);
    for (int i = 0; i < items.size(); ++i) {
        const QString key = g + QLatin1Char('/') + QString::number(i);
        if (i < oldItems.size() && oldItems[i] == items[i])
            rawStore(key, items[i]);
        else
            setValue(key, items[i]);
    }
    // A null value at index items.size() marks where the list now ends. Shrinking from 5 to 3
    // items publishes g/3 only.
    publish(g + QLatin1Char('/') + QString::number(items.size()), QVariant());
}

QMap<int, QString> FMSettings::audioSourceNames() const
{
    ReadLocker locker(&recordsLock);
    // Entry 0 is the "none" choice of the chooser. A stored source 0 is never listed under its own
    // name.
    QMap<int, QString> names{{0, tr("<kein>")}};
    for (auto it = audioMap.cbegin(); it != audioMap.cend(); ++it)
        if (it->used && it.key() != 0)
            names.insert(it.key(), it->name);
    return names;
}

QMap<int, QString> FMSettings::rdsSourceNames() const
{
    ReadLocker locker(&recordsLock);
    QMap<int, QString> names{{0, tr("<kein>")}};
    for (auto it = rdsMap.cbegin(); it != rdsMap.cend(); ++it)
        if (it->used && it.key() >= 1)
            names.insert(it.key(), it->name);
    return names;
}

QMap<int, QString> FMSettings::tmcSourceNames() const
{
    ReadLocker locker(&recordsLock);
    QMap<int, QString> names;
    for (auto it = tmcMap.cbegin(); it != tmcMap.cend(); ++it)
        if (it->used)
            names.insert(it.key(), it->name);
    return names;
}

QStringList FMSettings::audioTypeNames()
{
    return {tr("Sinus"), tr("Rampe"), tr("Datei")};
}
