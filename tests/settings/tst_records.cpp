// Channel records with their defaults, audio sources and playlists.
#include "KeyRecorder.h"
#include "settings/FMSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Each test runs against a fresh temporary directory and a store on default.fm inside it, so no
// test sees keys or files another one left.
class TestRecords : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void defaultFrequencyPlan_data();
    void defaultFrequencyPlan();
    void emptyProjectChannelDefaults();
    void storedValuesAreReadAndClamped();
    void setChannelConfigWritesOnlyItsKeys();
    void oneFieldReadsAsTheWholeRecord_data();
    void oneFieldReadsAsTheWholeRecord();

    void unknownAudioSourceIsDefault();
    void setAudioCreatesNamedSource();
    void setAudioReusesFirstUnusedSource();
    void setAudioSignalSkipsNegativeArguments();
    void removeAndFileOperations();

    void addPlaylistFiles_data();
    void addPlaylistFiles();
    void shrinkingPlaylistRemovesSurplusKeys();
    void deletePlaylistClearsSourcesThatPlayIt();
    void newPlaylistTakesLowestFreeNumber();
    void nameLists();

private:
    // Every file name resolves inside the temporary directory, so project files vanish with it at
    // cleanup.
    QString path(const QString& name) const { return dir->filePath(name); }

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<FMSettings> store;
};

void TestRecords::init()
{
    // The directory comes first because the store's path lies inside it.
    dir = std::make_unique<QTemporaryDir>();
    store = std::make_unique<FMSettings>(path(QStringLiteral("default.fm")));
}

void TestRecords::cleanup()
{
    // Teardown runs in the reverse order of init: the store is destroyed while its directory still
    // exists.
    store.reset();
    dir.reset();
}

// Rows straddle the point between channels 24 and 25, where the row names put a new board, reach
// into the third board's plan, and end at channel 96, which meets the 108 MHz cap.
void TestRecords::defaultFrequencyPlan_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<double>("mhz");
    QTest::newRow("1") << 1 << 87.5;
    QTest::newRow("2") << 2 << 88.1;
    QTest::newRow("3") << 3 << 89.1;
    QTest::newRow("8") << 8 << 93.5;
    QTest::newRow("24 last of board 1") << 24 << 107.1;
    QTest::newRow("25 first of board 2") << 25 << 87.8;
    QTest::newRow("49 from the third board's plan") << 49 << 88.9;
    QTest::newRow("50") << 50 << 88.7;
    QTest::newRow("53 from the plan, not 91.8") << 53 << 91.0;
    QTest::newRow("69 last of the plan") << 69 << 104.6;
    QTest::newRow("72") << 72 << 107.7;
    QTest::newRow("96 capped at 108") << 96 << 108.0;
}

void TestRecords::defaultFrequencyPlan()
{
    QFETCH(int, channel);
    QFETCH(double, mhz);
    QCOMPARE(store->channel(channel).freq, mhz);
    // QCOMPARE on doubles is fuzzy; this separate bound, with 1e-9 of slack for rounding, checks
    // that no channel exceeds 108 MHz.
    QVERIFY(store->channel(channel).freq <= 108.0 + 1e-9);
}

void TestRecords::emptyProjectChannelDefaults()
{
    // The store has no keys yet, so every field here is a default.
    const ChannelConfig c = store->channel(1);
    QCOMPARE(c.channel, 1);
    QCOMPARE(c.used, false);
    QCOMPARE(c.mute, false);
    QCOMPARE(c.mono, false);
    QCOMPARE(c.freq, 87.5);
    QCOMPARE(int(c.gain), 0);
    QCOMPARE(int(c.volm), 40);
    QCOMPARE(c.devi, 75);
    QCOMPARE(c.emph, 1);
    QCOMPARE(c.rate, 44100);
    QCOMPARE(c.autoRate, false);
    QCOMPARE(c.idaudio, 0);
    QCOMPARE(c.idrds, 0);
}

void TestRecords::storedValuesAreReadAndClamped()
{
    {
        // The block closes this QSettings so its values reach the file before FMSettings opens the
        // same path.
        QSettings file(path(QStringLiteral("p.fm")), QSettings::IniFormat);
        // Gain 300 and volume -1 lie outside their ranges; freq and used are stored as text to
        // check conversion on read.
        file.setValue(QStringLiteral("channel.4/gain"), 300);
        file.setValue(QStringLiteral("channel.4/volm"), -1);
        file.setValue(QStringLiteral("channel.4/freq"), QStringLiteral("99.9"));
        file.setValue(QStringLiteral("channel.4/used"), QStringLiteral("true"));
        file.setValue(QStringLiteral("channel.4/idrds"), 3);
        // The stored key "auto" fills the field autoRate.
        file.setValue(QStringLiteral("channel.4/auto"), 1);
    }
    FMSettings project(path(QStringLiteral("p.fm")));
    const ChannelConfig c = project.channel(4);
    QCOMPARE(int(c.gain), 0); // 300 held to -60..0 dB
    QCOMPARE(int(c.volm), 0); // -1 held to 0..100 %
    QCOMPARE(c.freq, 99.9);
    QCOMPARE(c.used, true);
    QCOMPARE(c.idrds, 3);
    QCOMPARE(c.autoRate, true);
    // Clamping on read counts as no change: the project stays clean.
    QVERIFY(!project.isDirty());
}

void TestRecords::oneFieldReadsAsTheWholeRecord_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("stored"); // empty: the key is absent
    for (const char* name : {"used", "mute", "mono", "freq", "gain", "volm", "devi", "emph", "rate",
                             "auto", "idaudio", "idrds"}) {
        // A flag file holds 0 or 1; any other text is not read as one.
        const bool flag = QByteArrayView(name) == "used" || QByteArrayView(name) == "mute" ||
                          QByteArrayView(name) == "mono" || QByteArrayView(name) == "auto";
        // A sample rate the board does not run would not be read at all.
        const bool rate = QByteArrayView(name) == "rate";
        // Gain and volume get the out-of-range 300, so both the single-field path and the
        // whole-record path must clamp it the same way.
        QTest::addRow("%s stored", name) << name << (flag ? "1" : rate ? "32000" : "300");
        // An empty stored text means the key is never written, which tests the default path.
        QTest::addRow("%s absent", name) << name << "";
    }
}

// A strip or a programme told that one key changed takes that key alone from
// the notification (null when the key was removed); it must come out as
// reading the whole record would, defaults included.
void TestRecords::oneFieldReadsAsTheWholeRecord()
{
    QFETCH(QString, name);
    QFETCH(QString, stored);
    {
        QSettings file(path(QStringLiteral("p.fm")), QSettings::IniFormat);
        // A key of another channel keeps the file from being empty even in rows where channel 9
        // stores nothing.
        file.setValue(QStringLiteral("channel.8/used"), 1);
        if (!stored.isEmpty())
            file.setValue(QStringLiteral("channel.9/") + name, stored);
    }
    FMSettings project(path(QStringLiteral("p.fm")));
    ChannelConfig read = project.channel(9);
    // The record read before any change is the expected result for the field under test.
    const ChannelConfig whole = read;
    // Every field of the copy differs from the store's before the read.
    read.used = !read.used;
    read.mute = !read.mute;
    read.mono = !read.mono;
    read.freq += 1.0;
    read.gain = qint8(read.gain + 1);
    read.volm = qint8(read.volm + 1);
    read.devi += 1;
    read.emph += 1;
    read.rate += 1;
    read.autoRate = !read.autoRate;
    read.idaudio += 1;
    // With every field already wrong, takeChannelField must write the field it is given, even its
    // default; leaving it unchanged fails the compare.
    read.idrds += 1;
    // A change is notified with the value the store took.
    const QVariant notified = project.value(QStringLiteral("channel.9/") + name);
    // For an absent key the notified value is an invalid QVariant, which takeChannelField must
    // turn into the field's default.
    QCOMPARE(notified.isValid(), !stored.isEmpty());
    QVERIFY(FMSettings::takeChannelField(9, name, notified, read));
    // Each field is mapped to a double, so one compare covers the flags, integers and frequency
    // alike.
    const auto fieldOf = [&name](const ChannelConfig& c) {
        const QMap<QString, double> fields{
            {"used", c.used}, {"mute", c.mute},     {"mono", c.mono},       {"freq", c.freq},
            {"gain", c.gain}, {"volm", c.volm},     {"devi", c.devi},       {"emph", c.emph},
            {"rate", c.rate}, {"auto", c.autoRate}, {"idaudio", c.idaudio}, {"idrds", c.idrds}};
        return fields.value(name);
    };
    QCOMPARE(fieldOf(read), fieldOf(whole));
    // "name" is not a channel field, so takeChannelField refuses it with false.
    QVERIFY(!FMSettings::takeChannelField(9, QStringLiteral("name"), notified, read));
}

void TestRecords::setChannelConfigWritesOnlyItsKeys()
{
    // The store is empty, so every key under channel.5 afterwards was written by setChannelConfig.
    ChannelConfig c = store->channel(5);
    c.mono = true;
    c.rate = 48000;
    c.freq = 100.0; // not one of the keys the dialog writes
    store->setChannelConfig(5, c);
    const QStringList keys = store->rawChildKeys(QStringLiteral("channel.5"));
    QCOMPARE(QSet<QString>(keys.begin(), keys.end()),
             (QSet<QString>{"mono", "devi", "emph", "rate", "auto"}));
    QCOMPARE(store->channel(5).mono, true);
    QCOMPARE(store->channel(5).rate, 48000);
}

void TestRecords::unknownAudioSourceIsDefault()
{
    // Source 7 was never created, yet it reads as a used sine source with defaults.
    const AudioSource a = store->audioSource(7);
    QCOMPARE(a.used, true);
    QCOMPARE(a.type, 0);
    QCOMPARE(int(a.time), 6);
    QCOMPARE(int(a.frq1), 440);
    QCOMPARE(int(a.frq2), 880);
    QCOMPARE(int(a.vol1), 40);
    QCOMPARE(int(a.vol2), 40);
    QVERIFY(a.file.isEmpty());
    QVERIFY(a.name.isEmpty());
}

void TestRecords::setAudioCreatesNamedSource()
{
    // An empty argument gives type 0 and the name Audio-1; only name and used are written, so
    // every other field keeps reading its default.
    const AudioSource a = store->setAudio(QString());
    QCOMPARE(a.name, QStringLiteral("Audio-1"));
    QCOMPARE(a.type, 0);
    const QStringList keys = store->rawChildKeys(QStringLiteral("audio.1"));
    QCOMPARE(QSet<QString>(keys.begin(), keys.end()), (QSet<QString>{"name", "used"}));
    QCOMPARE(store->audioSource(1).name, QStringLiteral("Audio-1"));
    QVERIFY(store->isDirty());
}

void TestRecords::setAudioReusesFirstUnusedSource()
{
    store->setAudio(QString());
    store->setAudio(QString());
    store->setAudio(QString());
    store->setAudioName(3, QStringLiteral("Jingles"));
    QVERIFY(store->removeAudio(3));
    // Source 3 was removed, so this call takes number 3 again and keeps its name Jingles; the
    // source count stays 3.
    const AudioSource reused = store->setAudio(QStringLiteral("/x.wav"));
    QCOMPARE(reused.name, QStringLiteral("Jingles"));
    QCOMPARE(reused.type, int(AudioSource::File));
    QCOMPARE(reused.file, QStringLiteral("/x.wav"));
    QCOMPARE(store->audioSources().size(), 3);
    // value() takes the dotted form of a key, while rawChildKeys takes the group.
    QCOMPARE(store->value(QStringLiteral("audio.3.file")).toString(), QStringLiteral("/x.wav"));
    // AudioSource::File is stored as the number 2.
    QCOMPARE(store->value(QStringLiteral("audio.3.type")).toInt(), 2);
    QCOMPARE(store->value(QStringLiteral("audio.3.used")).toInt(), 1);
}

void TestRecords::setAudioSignalSkipsNegativeArguments()
{
    store->setAudio(QString());
    // Source 0 is refused.
    QVERIFY(!store->setAudioSignal(0, 1, 1, 1, 1, 1));
    // A -1 leaves its field unchanged and unwritten: frq1 and vol1 keep 440 and 40, while frq2
    // becomes 1000 and time becomes 10.
    QVERIFY(store->setAudioSignal(1, -1, 1000, -1, -1, 10));
    const AudioSource a = store->audioSource(1);
    QCOMPARE(int(a.frq1), 440);
    QCOMPARE(int(a.frq2), 1000);
    QCOMPARE(int(a.vol1), 40);
    QCOMPARE(int(a.time), 10);
    QVERIFY(!store->contains(QStringLiteral("audio.1.frq1")));
    QCOMPARE(store->value(QStringLiteral("audio.1.frq2")).toInt(), 1000);
}

void TestRecords::removeAndFileOperations()
{
    // Source 9 does not exist, so removing it reports false.
    QVERIFY(!store->removeAudio(9));
    store->setAudioFile(2, QStringLiteral("/music/a.flac"));
    QCOMPARE(store->audioSource(2).file, QStringLiteral("/music/a.flac"));
    KeyRecorder recorder;
    store->subscribe(QStringLiteral("*"), &recorder);
    store->setAudioFile(2, QString());
    // Delivers any queued notification, so an empty recorder really means none was sent.
    QCoreApplication::sendPostedEvents();
    QVERIFY(recorder.keys().isEmpty()); // removed without a notification
    QVERIFY(!store->contains(QStringLiteral("audio.2.file")));
    QVERIFY(store->audioSource(2).file.isEmpty());
    store->unsubscribeAll(&recorder);
}

// A row past the end or below zero appends; row 1 inserts before the item at index 1.
void TestRecords::addPlaylistFiles_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("row beyond the end appends") << 99 << QStringList{"/a", "/b", "/c", "/x", "/y"};
    QTest::newRow("negative row appends") << -1 << QStringList{"/a", "/b", "/c", "/x", "/y"};
    QTest::newRow("row 1 inserts before the second")
        << 1 << QStringList{"/a", "/x", "/y", "/b", "/c"};
}

void TestRecords::addPlaylistFiles()
{
    QFETCH(int, row);
    QFETCH(QStringList, expected);
    // This seeds the list with three files and appends them.
    store->addPlaylistFiles(2, -1, {"/a", "/b", "/c"});
    QCOMPARE(store->addPlaylistFiles(2, row, {"/x", "/y"}), expected);
    QCOMPARE(store->playlist(2), expected);
    // Each item is stored under its index as the key in the playlist's group.
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(store->rawValue(QStringLiteral("playlist.2/%1").arg(i)).toString(), expected[i]);
}

void TestRecords::shrinkingPlaylistRemovesSurplusKeys()
{
    // A relative path is stored made absolute against the current directory.
    const QString relative = QStringLiteral("song.flac");
    const QStringList five{"/m/1.flac", "/m/2.flac", "/m/3.flac", "/m/4.flac", relative};
    store->addPlaylistFiles(1, -1, five);
    QCOMPARE(store->playlist(1).last(), QDir::current().absoluteFilePath(relative));
    store->newPlaylist();
    store->setPlaylistName(1, QStringLiteral("Morning"));

    KeyRecorder recorder;
    store->subscribe(QStringLiteral("playlist.1"), &recorder);
    const QStringList three{"/m/1.flac", "/m/3.flac", "/m/4.flac"};
    // The old list is 1, 2, 3, 4, song and the new one is 1, 3, 4: index 0 is unchanged, indexes 1
    // and 2 take new files, and keys 3 and 4 are removed, with 3 published as the end.
    store->removePlaylistFiles(1, three);
    QCoreApplication::sendPostedEvents();

    // Only the numbered keys shrink; the playlist's name survives.
    QCOMPARE(store->rawNumberedKeys(QStringLiteral("playlist.1")), (QList<int>{0, 1, 2}));
    QCOMPARE(store->rawValue(QStringLiteral("playlist.1/name")).toString(),
             QStringLiteral("Morning"));
    QCOMPARE(store->playlist(1), three);
    // Items 1 and 2 changed and were notified; the end of the list is published.
    QCOMPARE(recorder.keys(), (QStringList{"playlist.1/1", "playlist.1/2", "playlist.1/3"}));
    QVERIFY(!recorder.values().last().isValid());
    store->unsubscribeAll(&recorder);

    // The file on disk holds the short list too.
    store->sync();
    QSettings file(path(QStringLiteral("default.fm")), QSettings::IniFormat);
    file.beginGroup(QStringLiteral("playlist.1"));
    QCOMPARE(file.childKeys().size(), 4); // name, 0, 1, 2
}

void TestRecords::deletePlaylistClearsSourcesThatPlayIt()
{
    // A source's file matches a playlist in any letter case, so deleting playlist 2 clears sources
    // 1 and 2 but not 3.
    store->setAudio(QStringLiteral("Playlist.2"));
    store->setAudio(QStringLiteral("playlist.2"));
    store->setAudio(QStringLiteral("playlist.3"));
    store->addPlaylistFiles(2, -1, {"/a"});
    QVERIFY(store->deletePlaylist(2));
    // The playlist is already gone, so a second delete fails.
    QVERIFY(!store->deletePlaylist(2));
    QVERIFY(store->audioSource(1).file.isEmpty());
    QVERIFY(store->audioSource(2).file.isEmpty());
    QCOMPARE(store->audioSource(3).file, QStringLiteral("playlist.3"));
    QCOMPARE(store->value(QStringLiteral("audio.1.file")).toString(), QString());
    QVERIFY(store->rawChildKeys(QStringLiteral("playlist.2")).isEmpty());
    QVERIFY(store->playlist(2).isEmpty());
}

void TestRecords::newPlaylistTakesLowestFreeNumber()
{
    QCOMPARE(store->newPlaylist(), 1);
    QCOMPARE(store->newPlaylist(), 2);
    QCOMPARE(store->newPlaylist(), 3);
    QCOMPARE(store->newPlaylist(), 4);
    QVERIFY(store->deletePlaylist(3));
    // Deleting 3 frees that number, and the next playlist takes the lowest free number, 3, not 5.
    QCOMPARE(store->newPlaylist(), 3);
    // Playlist 9 does not exist, so renaming it fails.
    QVERIFY(!store->setPlaylistName(9, QStringLiteral("none")));
}

void TestRecords::nameLists()
{
    store->setAudio(QString());
    store->setAudio(QString());
    store->removeAudio(1);
    const QMap<int, QString> names = store->audioSourceNames();
    // The names include an entry 0 that no setAudio created, and source 1, once removed, drops
    // out.
    QCOMPARE(names.keys(), (QList<int>{0, 2}));
    QCOMPARE(names.value(2), QStringLiteral("Audio-2"));
    QCOMPARE(FMSettings::audioTypeNames(), (QStringList{"Sinus", "Rampe", "Datei"}));
    // In an empty project the RDS names hold only entry 0, while the TMC names are empty.
    QCOMPARE(store->rdsSourceNames().keys(), QList<int>{0});
    QVERIFY(store->tmcSourceNames().isEmpty());
}

// A QCoreApplication without a GUI is enough, and it lets the posted notifications be delivered.
QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
