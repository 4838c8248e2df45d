// The project file reader: every family read from a current file, the values
// of missing keys, the one-time conversion of older files, band and
// attenuation, numbered lists, damaged files, and the round trip of every
// record through the store's own writers.
#include "KeyRecorder.h"
#include "LogCapture.h"
#include "ProjectFileKit.h"

#include "settings/ListCodecs.h"
#include "settings/ParameterSchema.h"
#include "settings/RDSSampleText.h"

#include <QDate>
#include <QDir>
#include <QTest>

#include <functional>

using Field = std::function<QVariant(FMSettings&, int)>;
// The metatype lets a function that picks one value out of the store be a data column, so one test
// body serves every record kind.
Q_DECLARE_METATYPE(Field)

namespace {

// Wraps a getter on an RDS source into a Field that reads source n of the store. The audio and TMC
// wrappers below do the same for their records.
Field rdsField(std::function<QVariant(const RDSSource&)> get)
{
    return [get](FMSettings& store, int n) { return get(store.rdsSource(n)); };
}

Field tmcField(std::function<QVariant(const TMCSource&)> get)
{
    return [get](FMSettings& store, int n) { return get(store.tmcSource(n)); };
}

Field audioField(std::function<QVariant(const AudioSource&)> get)
{
    return [get](FMSettings& store, int n) { return get(store.audioSource(n)); };
}

// The count of days from 1 March 1900 to today, which the rows below expect for the days of a new
// RDS source. The next day, 2 March 1900, would give 1.
int todayDayCount()
{
    return int(QDate(1900, 3, 1).daysTo(QDate::currentDate()));
}

} // namespace

// Each case writes or copies a project file into a fresh folder, opens a store on it and checks
// the records, the values GET answers, the log lines and what reaches the disk.
class TestProjectFile : public QObject
{
    Q_OBJECT

private slots:
    void currentFileLoadsEveryFamily();
    void linkedEONFollowsItsSourceOnLoad();
    void linkedEONFollowsSourcesReadBeforeIt();
    void missingKeysTakeTheFileDefaults_data();
    void missingKeysTakeTheFileDefaults();
    void olderFileIsConvertedOnce();
    void everyLoadWritesAFreshRandAndFlushes();
    void bandAndAttenuationLoadClamped_data();
    void bandAndAttenuationLoadClamped();
    void clampedBandIsPublished();
    void numberedListsReadInNumericOrder();
    void tmcMessagesStopAtTheFirstGap();
    void malformedFileLoadsWhatItCan();
    void valuesAreHeldToTheSchema_data();
    void valuesAreHeldToTheSchema();
    void listRowsTheEncoderCannotCarryAreKeptOffTheAir();
    void heldEonRowBesideALookAlikeStaysHeld_data();
    void heldEonRowBesideALookAlikeStaysHeld();
    void heldRowsKeepTheirTextThroughEdits();
    void singleValueListsThatDoNotReadAreKept_data();
    void singleValueListsThatDoNotReadAreKept();
    void editedKeyWordEndsAHeldKeyTable();
    void eRTAndRTPlusInOneGroupTypeAreParted_data();
    void eRTAndRTPlusInOneGroupTypeAreParted();
    void textTypeWithoutRateIsLogged_data();
    void textTypeWithoutRateIsLogged();
    void groupsWithoutAPlainNumberAreSkipped();
    void reloadGroupRereadsOneFamily();
    void everyRecordSurvivesARoundTrip();
    void unchangedRDSWriteBackLeavesTheProjectClean();
};

void TestProjectFile::currentFileLoadsEveryFamily()
{
    ProjectFolder folder;
    // The fixture is loaded from a copy because a load writes to the file it reads, as the rand
    // case below shows.
    auto store = ProjectFolder::open(folder.copyFixture(QStringLiteral("current.fm")));

    // Audio source 2 plays from "playlist.1", whose name is checked next.
    const AudioSource audio = store->audioSource(2);
    QCOMPARE(audio.name, QStringLiteral("Studio"));
    QCOMPARE(audio.type, int(AudioSource::File));
    QCOMPARE(audio.file, QStringLiteral("playlist.1"));
    QCOMPARE(audio.frq2, quint16(2000));
    QCOMPARE(audio.vol2, quint16(60));
    QCOMPARE(audio.time, quint16(8));

    QCOMPARE(store->playlists().value(1).name, QStringLiteral("Morning"));

    const RDSSource rds = store->rdsSource(1);
    QCOMPARE(rds.name, QStringLiteral("Radio One"));
    QCOMPARE(rds.pi, quint16(0xD311));
    QCOMPARE(rds.ms, quint8(0));
    // The RadioText with a comma must come through the ini quoting whole.
    QCOMPARE(rds.rtc, QStringLiteral("Hello, world"));
    QCOMPARE(rds.enc, QByteArray("UTF-8"));
    QCOMPARE(rds.zone, qint8(-2));
    QCOMPARE(rds.mins, -30);
    QCOMPARE(rds.days, quint32(43000));
    QCOMPARE(rds.fused, true);
    QCOMPARE(rds.files, QStringList({"/logs/a.txt", "/logs/b.txt"}));
    QCOMPARE(rds.afr, QList<qint32>{1000});
    // The AF list writes back as read: the marked 1000 with its minus sign.
    QCOMPARE(pairsToText(rds.afs), QStringLiteral("958 -1000 1023"));
    // The 1000 is regional because afr lists 1000; 958 is not in afr and is not.
    QCOMPARE(rds.afs[1].regional, quint8(1));
    QCOMPARE(rds.afs[0].regional, quint8(0));
    QCOMPARE(rds.gmin[2].on, quint8(1));
    QCOMPARE(rds.gmin[2].rate[0], 20);
    QCOMPARE(rds.gmin[18].rate[0], -5); // 2B, a filler with weight 5
    QCOMPARE(rds.gmin[18].rate[1], 3);
    QCOMPARE(rds.rttag.size(), 2);
    // The second RT+ tag has type 4; tag texts are read in list order.
    QCOMPARE(rds.rttag[1].type, 4);
    QCOMPARE(rds.rttag[1].text, QStringLiteral("The Artist"));
    QCOMPARE(rds.eon.size(), 2);
    QCOMPARE(rds.eon[1].pi, quint16(0xD399));
    QCOMPARE(rds.eon[1].link, quint16(0x1A2));
    QCOMPARE(rds.eon[1].ps, QStringLiteral("OTHER"));
    // An EON entry carries its own AF list, written back in the same form.
    QCOMPARE(pairsToText(rds.eon[1].af), QStringLiteral("904 -958"));
    QCOMPARE(rds.oda.size(), 1);
    QCOMPARE(rds.oda[0].data[0], quint16(0xCD46));
    QCOMPARE(rds.oda[0].check[0], quint16(0x400));
    QCOMPARE(rds.oda[0].active, quint32(1));

    const TMCSource tmc = store->tmcSource(1);
    QCOMPARE(tmc.spn, QStringLiteral("Provider"));
    // va1 and the key words are read as hex.
    QCOMPARE(tmc.va1, quint16(0x400D));
    // Words the file names stay as written, and the words after those it gives read 0.
    QCOMPARE(tmc.skt[2], quint16(0xAB));
    QCOMPARE(tmc.skt[3], quint16(0xFFFF));
    QCOMPARE(tmc.skt[4], quint16(0));
    QCOMPARE(tmc.messages.size(), 2);
    // The second message carries two labels, 7 and 65543.
    QCOMPARE(tmc.messages[1].labels, QList<quint32>({7, 65543}));

    QCOMPARE(store->band(), 1);
    // Band 1 and attenuation -10 are in range and load as written.
    QCOMPARE(store->attenuation(), -10);
    QCOMPARE(store->channel(1).freq, 95.8);
    // Groups nobody reads stay in the file.
    QVERIFY(store->rawContains(QStringLiteral("events.1/repeat")));
    // A load that changes nothing of the user's leaves the project clean.
    QVERIFY(!store->isDirty());
}

void TestProjectFile::linkedEONFollowsItsSourceOnLoad()
{
    // rds.1's EON entry 0 names channel 5, whose RDS source is rds.2.
    ProjectFolder folder;
    auto store = ProjectFolder::open(folder.copyFixture(QStringLiteral("current.fm")));
    // The entry's pi, ps, pty, tp and ta come from the source of the channel it names, not from
    // its own row in the file.
    const EON entry = store->rdsSource(1).eon[0];
    QCOMPARE(entry.channel, quint8(5));
    QCOMPARE(entry.pi, quint16(0xD312));
    QCOMPARE(entry.ps, QStringLiteral("TWO"));
    QCOMPARE(entry.pty, quint8(3));
    QCOMPARE(entry.tp, quint8(0));
    QCOMPARE(entry.ta, quint8(1));
}

// Whichever of two sources the file holds first, each one's EON entry
// carries the other's values after the load.
void TestProjectFile::linkedEONFollowsSourcesReadBeforeIt()
{
    ProjectFolder folder;
    // Channel 1 uses rds.1 and channel 2 uses rds.2. Each source's entry 0 names the other's
    // channel, so one of the two links points at a source the file holds later.
    auto store =
        ProjectFolder::open(folder.write("[channel.1]\nidrds=1\n[channel.2]\nidrds=2\n"
                                         "[rds.1]\nps=ONE\npi=d301\npty=4\neon\\0=2 0 0 0 0 0\n"
                                         "[rds.2]\nps=TWO\npi=d302\npty=7\neon\\0=1 0 0 0 0 0\n"));
    // value(0) gives a default EON when the list is empty, so a missing entry shows as wrong
    // values instead of stopping the run.
    const EON first = store->rdsSource(1).eon.value(0);
    QCOMPARE(first.ps, QStringLiteral("TWO"));
    QCOMPARE(first.pi, quint16(0xD302));
    QCOMPARE(first.pty, quint8(7));
    const EON second = store->rdsSource(2).eon.value(0);
    QCOMPARE(second.ps, QStringLiteral("ONE"));
    QCOMPARE(second.pi, quint16(0xD301));
    QCOMPARE(second.pty, quint8(4));
}

void TestProjectFile::missingKeysTakeTheFileDefaults_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<int>("number");
    QTest::addColumn<Field>("field");
    QTest::addColumn<QVariant>("expected");

    // audio.4 exists with only "used" in it. Its missing keys take the file's defaults, which
    // differ from the record's own: vol1 100 against 40, time 10 against 6.
    const QByteArray audio4 = "[audio.4]\nused=false\n";
    QTest::newRow("audio name") << audio4 << 4
                                << audioField([](auto& a) { return QVariant(a.name); })
                                << QVariant("Audio-4");
    QTest::newRow("audio used as written")
        << audio4 << 4 << audioField([](auto& a) { return QVariant(a.used); }) << QVariant(false);
    QTest::newRow("audio vol1 100, not 40")
        << audio4 << 4 << audioField([](auto& a) { return QVariant(a.vol1); }) << QVariant(100);
    QTest::newRow("audio time 10, not 6")
        << audio4 << 4 << audioField([](auto& a) { return QVariant(a.time); }) << QVariant(10);
    // Audio 5 has no group at all, so its record keeps the record default of 40.
    QTest::newRow("audio without group: record default")
        << audio4 << 5 << audioField([](auto& a) { return QVariant(a.vol1); }) << QVariant(40);

    const QByteArray rds2 = "[rds.2]\nused=1\n";
    // Wraps getters so each row below names only the field it reads.
    auto rds = [](std::function<QVariant(const RDSSource&)> get) {
        return rdsField(std::move(get));
    };
    QTest::newRow("rds name") << rds2 << 2 << rds([](auto& r) { return QVariant(r.name); })
                              << QVariant("RDS-2");
    QTest::newRow("rds ps") << rds2 << 2 << rds([](auto& r) { return QVariant(r.ps); })
                            << QVariant("RDS-2");
    QTest::newRow("rds lps") << rds2 << 2 << rds([](auto& r) { return QVariant(r.lps); })
                             << QVariant("RDS-2");
    // A missing pi is 0xd312 for source 2, as malformed.fm's source 1 without a number reads
    // 0xd311.
    QTest::newRow("rds pi d312") << rds2 << 2 << rds([](auto& r) { return QVariant(r.pi); })
                                 << QVariant(0xD312);
    QTest::newRow("rds mode 1, not 113")
        << rds2 << 2 << rds([](auto& r) { return QVariant(r.mode); }) << QVariant(1);
    QTest::newRow("rds afu 10, not 0")
        << rds2 << 2 << rds([](auto& r) { return QVariant(r.afu); }) << QVariant(10);
    QTest::newRow("rds endx 31, not 15")
        << rds2 << 2 << rds([](auto& r) { return QVariant(r.endx); }) << QVariant(31);
    // A missing coding reads as the text "0".
    QTest::newRow("rds enc text 0")
        << rds2 << 2 << rds([](auto& r) { return QVariant(r.enc); }) << QVariant(QByteArray("0"));
    // The count is taken when the data is built, just before the row runs.
    QTest::newRow("rds days today")
        << rds2 << 2 << rds([](auto& r) { return QVariant(r.days); }) << QVariant(todayDayCount());
    QTest::newRow("rds rta sample text")
        << rds2 << 2 << rds([](auto& r) { return QVariant(r.rta); })
        << QVariant(RDSSampleText::text(RDSSampleText::A));
    QTest::newRow("rds rtd sample text")
        << rds2 << 2 << rds([](auto& r) { return QVariant(r.rtd); })
        << QVariant(RDSSampleText::text(RDSSampleText::D));
    // "xyz" is no hex number, so pi takes its default.
    QTest::newRow("rds pi not hexadecimal takes the default")
        << QByteArray("[rds.2]\npi=xyz\n") << 2 << rds([](auto& r) { return QVariant(r.pi); })
        << QVariant(0xD312);
    // 0x1d312 is above 16 bits. It is clamped to 0xffff, not cut to d312.
    QTest::newRow("rds pi beyond 16 bits is clamped")
        << QByteArray("[rds.2]\npi=1d312\n") << 2 << rds([](auto& r) { return QVariant(r.pi); })
        << QVariant(0xFFFF);
    QTest::newRow("rds zone signed")
        << QByteArray("[rds.2]\nzone=-5\n") << 2 << rds([](auto& r) { return QVariant(r.zone); })
        << QVariant(-5);
    // Source 3 has no group, so mode is the record default 0x71, the 113 of the row above, not the
    // file's 1.
    QTest::newRow("rds without group: record default")
        << rds2 << 3 << rds([](auto& r) { return QVariant(r.mode); }) << QVariant(0x71);

    const QByteArray tmc3 = "[tmc.3]\nname=Road\n";
    auto tmc = [](std::function<QVariant(const TMCSource&)> get) {
        return tmcField(std::move(get));
    };
    QTest::newRow("tmc used") << tmc3 << 3 << tmc([](auto& t) { return QVariant(t.used); })
                              << QVariant(1);
    QTest::newRow("tmc rate 10, not 15")
        << tmc3 << 3 << tmc([](auto& t) { return QVariant(t.rate); }) << QVariant(10);
    QTest::newRow("tmc va0 0") << tmc3 << 3 << tmc([](auto& t) { return QVariant(t.va0); })
                               << QVariant(0);
    // With no spn in the group, the provider name is the source's own name.
    QTest::newRow("tmc spn is the name")
        << tmc3 << 3 << tmc([](auto& t) { return QVariant(t.spn); }) << QVariant("Road");
    QTest::newRow("tmc without group: unused")
        << tmc3 << 4 << tmc([](auto& t) { return QVariant(t.used); }) << QVariant(0);

    // A playlist without a name key takes one made from its group, "Playlist.3".
    QTest::newRow("playlist name from the group")
        << QByteArray("[playlist.3]\n0=/a.wav\n") << 3
        << Field([](FMSettings& s, int n) { return QVariant(s.playlists().value(n).name); })
        << QVariant("Playlist.3");
}

void TestProjectFile::missingKeysTakeTheFileDefaults()
{
    QFETCH(QByteArray, ini);
    QFETCH(int, number);
    QFETCH(Field, field);
    QFETCH(QVariant, expected);

    ProjectFolder folder;
    auto store = ProjectFolder::open(folder.write(ini));
    // The Field reads record n of the store just opened on the row's file.
    const QVariant actual = field(*store, number);
    // Both sides are compared as text, so a quint16, an int, a bool or a QByteArray of the same
    // value compare alike.
    QCOMPARE(actual.toString(), expected.toString());
}

void TestProjectFile::olderFileIsConvertedOnce()
{
    ProjectFolder folder;
    const QString file = folder.copyFixture(QStringLiteral("older.fm"));
    // ignoreMessage fails the case if the first load does not log this line; the second open after
    // the block is not expected to log it.
    QTest::ignoreMessage(QtInfoMsg, "FMS: found only old deprecated gmin9");
    {
        auto store = ProjectFolder::open(file);
        const RDSSource rds = store->rdsSource(1);
        QCOMPARE(rds.gmin[7].on, quint8(1));
        QCOMPARE(rds.gmin[7].rate[0], 24);
        // rate[0] of group 4 reads -12, with the fraction of the older value cut off toward zero.
        QCOMPARE(rds.gmin[4].rate[0], -12); // truncated toward zero
        QCOMPARE(rds.gmin[9].rate[0], 6);
        QCOMPARE(rds.gmin[9].rate[1], 2);
        // The conversion is on disk while the store is still open.
        QCOMPARE(ProjectFolder::onDisk(file, "rds.1/7").toInt(), 24);
        QCOMPARE(ProjectFolder::onDisk(file, "board/gmin").toInt(), 1);
        QVERIFY(!store->isDirty());
    }
    // The second load reads the converted keys and gives the same rates without converting again.
    auto again = ProjectFolder::open(file);
    QCOMPARE(again->rdsSource(1).gmin[7].rate[0], 24);
    QCOMPARE(again->rdsSource(1).gmin[4].rate[0], -12);
    QCOMPARE(ProjectFolder::onDisk(file, "rds.1/7").toInt(), 24);
}

void TestProjectFile::everyLoadWritesAFreshRandAndFlushes()
{
    ProjectFolder folder;
    const QString file = folder.copyFixture(QStringLiteral("current.fm"));
    QVariant firstRand;
    {
        auto store = ProjectFolder::open(file);
        // A load writes a new rand to the file and flushes it, so the disk already holds what the
        // store holds.
        firstRand = ProjectFolder::onDisk(file, "board/rand");
        QCOMPARE(firstRand, store->rawValue("board/rand"));
        // The load replaced the rand the fixture held instead of keeping it.
        QVERIFY(firstRand.toString() != QLatin1String("4711"));
    }
    auto again = ProjectFolder::open(file);
    // A second load writes a value unlike the first.
    QVERIFY(ProjectFolder::onDisk(file, "board/rand") != firstRand);
}

void TestProjectFile::bandAndAttenuationLoadClamped_data()
{
    QTest::addColumn<QByteArray>("board");
    QTest::addColumn<int>("band");
    QTest::addColumn<int>("attn");
    QTest::addColumn<double>("freqMin");
    QTest::addColumn<double>("freqMax");

    // Band 1 narrows the schema's frequency range to 76–95.
    QTest::newRow("in range") << QByteArray("band=1\nattn=-10") << 1 << -10 << 76.0 << 95.0;
    // A band or attenuation the board has no setting for takes the default.
    QTest::newRow("above range") << QByteArray("band=7\nattn=-40") << 0 << 0 << 87.5 << 108.0;
    // -31 is the lowest attenuation and loads as written.
    QTest::newRow("lowest attenuation unchanged")
        << QByteArray("band=0\nattn=-31") << 0 << -31 << 87.5 << 108.0;
    QTest::newRow("positive attenuation")
        << QByteArray("band=-3\nattn=3") << 0 << 0 << 87.5 << 108.0;
    // A board group with no band or attenuation keys gives the defaults too.
    QTest::newRow("missing") << QByteArray("rand=1") << 0 << 0 << 87.5 << 108.0;
    QTest::newRow("not numbers") << QByteArray("band=x\nattn=y") << 0 << 0 << 87.5 << 108.0;
}

void TestProjectFile::bandAndAttenuationLoadClamped()
{
    QFETCH(QByteArray, board);
    QFETCH(int, band);
    QFETCH(int, attn);
    QFETCH(double, freqMin);
    QFETCH(double, freqMax);

    ProjectFolder folder;
    // The row's lines go under a "[board]" header.
    const QString file = folder.write("[board]\n" + board + "\n");
    auto store = ProjectFolder::open(file);
    QCOMPARE(store->band(), band);
    QCOMPARE(store->attenuation(), attn);
    // The values in force are written back to the store's keys, so a default shows as 0 there too.
    QCOMPARE(store->rawValue("board/band", 0).toInt(), band);
    QCOMPARE(store->rawValue("board/attn", 0).toInt(), attn);
    // ParameterSchema::info is read with no store, yet its frequency range must follow the band
    // this load settled on: 87.5–108 for band 0, 76–95 for band 1.
    const KeyInfo freq = ParameterSchema::info(QStringLiteral("channel.freq"));
    QCOMPARE(freq.min, freqMin);
    QCOMPARE(freq.max, freqMax);
}

void TestProjectFile::clampedBandIsPublished()
{
    ProjectFolder folder;
    auto store = ProjectFolder::open(folder.write("[board]\nband=1\nattn=-3\n"));
    KeyRecorder recorder;
    // The recorder hears keys under "board" only.
    store->subscribe(QStringLiteral("board"), &recorder);
    int band = 9;
    int attn = -3;
    // band and attn go in by reference. The 9 comes back clamped to 2, the highest band, whereas a
    // band above range in the file took the default 0 at load.
    store->setBandAttn(band, attn);
    // collect gathers the notices delivered since the subscription.
    recorder.collect();
    QCOMPARE(band, 2);
    // Only the band changed, so only "board.band" is published, with the clamped value 2.
    QCOMPARE(recorder.keys(), QStringList{"board.band"});
    QCOMPARE(recorder.values().value(0).toInt(), 2);
    // Setting band and attenuation leaves the project clean.
    QVERIFY(!store->isDirty());
}

void TestProjectFile::numberedListsReadInNumericOrder()
{
    // Every list row is written in text order, where "10" and "11" come before "2".
    QByteArray ini = "[rds.1]\nused=1\n";
    // Text order of the keys is 0, 1, 10, 11, 2, ...: the list must not be.
    for (int m : {0, 1, 10, 11, 2, 3, 4, 5, 6, 7, 8, 9}) {
        // EON row m gets pi 0x1000 + m, written in hex, so row m of the list can be checked by its
        // pi.
        ini += QStringLiteral("eon\\%1=0 %2 1 1 0 0\n").arg(m).arg(0x1000 + m, 0, 16).toLatin1();
        // ODA row m holds one field, m in hex, as its first data word.
        ini += QStringLiteral("oda\\%1=%2\n").arg(m).arg(m, 0, 16).toLatin1();
        ini += QStringLiteral("rttag\\%1=1 tag%1\n").arg(m).toLatin1();
    }
    // The playlist keys come out of order, and "x" is no number and gives no entry.
    ini += "[playlist.1]\n10=/ten.wav\n2=/two.wav\n1=/one.wav\nx=/x.wav\n";
    ProjectFolder folder;
    auto store = ProjectFolder::open(folder.write(ini));

    const RDSSource rds = store->rdsSource(1);
    QCOMPARE(rds.eon.size(), 12);
    QCOMPARE(rds.oda.size(), 12);
    QCOMPARE(rds.rttag.size(), 12);
    for (int m = 0; m < 12; ++m) {
        // Entry m must be row m of the file, not the m-th key in text order.
        QCOMPARE(rds.eon[m].pi, quint16(0x1000 + m));
        QCOMPARE(rds.oda[m].data[0], quint16(m));
        QCOMPARE(rds.rttag[m].text, QStringLiteral("tag%1").arg(m));
    }
    // Files in numeric order 1, 2, 10. "/x.wav" under key "x" is left out.
    QCOMPARE(store->playlist(1), QStringList({"/one.wav", "/two.wav", "/ten.wav"}));
}

void TestProjectFile::tmcMessagesStopAtTheFirstGap()
{
    ProjectFolder folder;
    // Messages 0 and 1 are there, 2 is missing and 3 follows the gap.
    auto store =
        ProjectFolder::open(folder.write("[tmc.1]\n0=1 0 1 1 1\n1=2 0 2 2 1\n3=4 0 4 4 1\n"));
    // Reading stops at the missing 2, so message 3 is not in the list.
    QCOMPARE(store->tmcSource(1).messages.size(), 2);
    // The key past the gap stays in the file though no message reads it.
    QVERIFY(store->rawContains(QStringLiteral("tmc.1/3")));
}

void TestProjectFile::malformedFileLoadsWhatItCan()
{
    ProjectFolder folder;
    auto store = ProjectFolder::open(folder.copyFixture(QStringLiteral("malformed.fm")));

    // The fixture's band and attenuation do not load, and both take the default 0.
    QCOMPARE(store->band(), 0);
    QCOMPARE(store->attenuation(), 0);

    const RDSSource rds = store->rdsSource(1);
    QCOMPARE(rds.name, QStringLiteral("Good Source"));
    QCOMPARE(rds.pi, quint16(0xD311)); // no number: the default
    QCOMPARE(rds.tp, quint8(1));       // no flag: the default
    QCOMPARE(rds.pty, quint8(12));
    QCOMPARE(rds.zone, qint8(1));
    // Only one EON entry reads; keys that do not give a list number make no entry.
    QCOMPARE(rds.eon.size(), 1); // keys beyond 32 bits and "x" are not entries
    QCOMPARE(rds.eon[0].channel, quint8(3));
    QCOMPARE(rds.eon[0].pi, quint16(0xD313));
    QCOMPARE(rds.eon[0].pty, quint8(5));
    QCOMPARE(rds.eon[0].tp, quint8(1));
    // An ODA row in 0A (block B 0xb) is the user's: kept as written, and
    // the encoder keeps it off the air. So is a rate row "1 xx 5", which
    // gives its type no rate.
    QCOMPARE(rds.oda.size(), 1);
    // The data words read as written even though the row is held.
    QCOMPARE(rds.oda[0].data, (std::array<quint16, 4>{0xa, 0xb, 0xc, 0xd}));
    QCOMPARE(store->rawValue(QStringLiteral("rds.1/oda/1")).toString(), QStringLiteral("a b c d"));
    // The rate row that does not read leaves group 7 the default rate, while its text stays in the
    // store as written.
    QCOMPARE(rds.gmin[7], GroupRate());
    QCOMPARE(store->rawValue(QStringLiteral("rds.1/gmin/7")).toString(), QStringLiteral("1 xx 5"));
    QCOMPARE(rds.rttag.size(), 1);
    QCOMPARE(rds.rttag[0].type, 0);
    // The AF fields that do not read stay in their places, off the air.
    QCOMPARE(pairsToText(rds.afs), QStringLiteral("958 abc -1000 99999999999"));
    QCOMPARE(rds.afs.size(), 4);
    // The held entries are "abc" and the eleven-digit number; the -1000 between them reads as
    // 1000.
    QVERIFY(rds.afs[1].held() && rds.afs[3].held());
    QCOMPARE(rds.afs[2].freq, 1000);

    // Source 2's group is cut short in the fixture, yet its ps still reads.
    QCOMPARE(store->rdsSource(2).ps, QStringLiteral("TRUNCATED"));

    const TMCSource tmc = store->tmcSource(1);
    QCOMPARE(tmc.name, QStringLiteral("Traffic"));
    // 41 words, one unreadable: the key table is kept as written, unused.
    QCOMPARE(tmc.skt, (std::array<quint16, 32>{}));
    QVERIFY(tmc.sktHeldText.endsWith(QLatin1String(" 40 zz")));
    // The unreadable message keeps its place, held off the air; the gap
    // before message 5 stays.
    QCOMPARE(tmc.messages.size(), 3);
    QCOMPARE(tmc.messages[0].event, quint16(1500));
    QCOMPARE(tmc.messages[0].location, quint16(0));
    // The held message keeps the text as written, with fields beyond 32 bits and no number in it.
    QCOMPARE(tmc.messages[1].heldText, QStringLiteral("abc def 99999999999 7"));
    // The third place holds a default message.
    QCOMPARE(tmc.messages[2], TMCMessage());

    const AudioSource audio = store->audioSource(3);
    QCOMPARE(audio.name, QStringLiteral("Tone"));
    QCOMPARE(audio.vol1, quint16(0));
    // A frequency above range is clamped to 22000, as the schema clamps on load.
    QCOMPARE(audio.frq1, quint16(22000)); // clamped into its range
}

// A file is held to the ranges SET keeps: out of range is clamped, no
// number takes the default, each with a log line naming the key; what SET
// would accept is left as it is.
void TestProjectFile::valuesAreHeldToTheSchema_data()
{
    // Each row gives a file, the shown key it tests, the text GET answers, a getter for the record
    // value, that value, and whether one log line names the key.
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("loaded"); // GET after the load
    QTest::addColumn<Field>("field");
    QTest::addColumn<QVariant>("expected"); // the record or channel value
    QTest::addColumn<bool>("logged");

    // These Fields ignore the number: every row uses channel 1 or source 1.
    const Field devi = [](FMSettings& store, int) { return QVariant(store.channel(1).devi); };
    const Field freq = [](FMSettings& store, int) { return QVariant(store.channel(1).freq); };
    const Field used = [](FMSettings& store, int) { return QVariant(int(store.channel(1).used)); };
    const Field gain = [](FMSettings& store, int) { return QVariant(int(store.channel(1).gain)); };
    const Field pi = rdsField([](const RDSSource& r) { return QVariant(r.pi); });
    const Field pty = rdsField([](const RDSSource& r) { return QVariant(r.pty); });
    const Field endx = rdsField([](const RDSSource& r) { return QVariant(r.endx); });
    const Field vol1 = audioField([](const AudioSource& a) { return QVariant(a.vol1); });
    const Field rpt = tmcField([](const TMCSource& t) { return QVariant(t.rpt); });

    QTest::newRow("deviation in range stays")
        << QByteArray("[channel.1]\ndevi=75\n") << "channel.1.devi"
        << "75" << devi << QVariant(75) << false;
    // 131 is one above the top of 130 and is clamped to it, with a log line.
    QTest::newRow("deviation one above the top")
        << QByteArray("[channel.1]\ndevi=131\n") << "channel.1.devi"
        << "130" << devi << QVariant(130) << true;
    QTest::newRow("deviation 1000") << QByteArray("[channel.1]\ndevi=1000\n") << "channel.1.devi"
                                    << "130" << devi << QVariant(130) << true;
    // The largest int must clamp to 130 too, with no overflow on the way.
    QTest::newRow("deviation at the top of int")
        << QByteArray("[channel.1]\ndevi=2147483647\n") << "channel.1.devi"
        << "130" << devi << QVariant(130) << true;
    QTest::newRow("negative deviation") << QByteArray("[channel.1]\ndevi=-5\n") << "channel.1.devi"
                                        << "0" << devi << QVariant(0) << true;
    // "nan" is no number, so deviation takes its default 75.
    QTest::newRow("deviation nan takes the default")
        << QByteArray("[channel.1]\ndevi=nan\n") << "channel.1.devi"
        << "75" << devi << QVariant(75) << true;
    // A carrier is not moved: the channel stays off the air.
    QTest::newRow("frequency 1e308") << QByteArray("[channel.1]\nfreq=1e308\n") << "channel.1.freq"
                                     << "1e+308" << freq << QVariant(1e308) << true;
    // Band 1 covers 76–95, so 98 lies outside it. It is kept without a log line, because the band
    // may change.
    QTest::newRow("frequency outside the band stays: the band may change")
        << QByteArray("[board]\nband=1\n[channel.1]\nfreq=98\n") << "channel.1.freq"
        << "98" << freq << QVariant(98.0) << false;
    // pi above 16 bits clamps to ffff, as in the defaults table.
    QTest::newRow("pi ffffffff") << QByteArray("[rds.1]\npi=ffffffff\n") << "rds.1.pi"
                                 << "ffff" << pi << QVariant(0xFFFF) << true;
    // pty 99 clamps to the top, 31.
    QTest::newRow("pty 99") << QByteArray("[rds.1]\npty=99\n") << "rds.1.pty"
                            << "31" << pty << QVariant(31) << true;
    // 1e308 is no integer, so pty takes its default 10 instead of being clamped.
    QTest::newRow("pty 1e308 is no integer: the default")
        << QByteArray("[rds.1]\npty=1e308\n") << "rds.1.pty"
        << "10" << pty << QVariant(10) << true;
    QTest::newRow("end flags of all five texts stay")
        << QByteArray("[rds.1]\nendx=31\n") << "rds.1.endx"
        << "31" << endx << QVariant(31) << false;
    // GET answers an empty text, since no value is stored while the default is in force; the
    // record holds the default 100.
    QTest::newRow("volume nan") << QByteArray("[audio.1]\nvol1=nan\n") << "audio.1.vol1"
                                << "" << vol1 << QVariant(100) << true;
    // A flag reads only as 0, 1 or a true/false word. 7 and "off" take the default 0.
    QTest::newRow("flag 7 takes the default")
        << QByteArray("[channel.1]\nused=7\n") << "channel.1.used"
        << "0" << used << QVariant(0) << true;
    QTest::newRow("flag off takes the default")
        << QByteArray("[channel.1]\nused=off\n") << "channel.1.used"
        << "0" << used << QVariant(0) << true;
    // "TRUE" reads as a flag whatever its case and is stored as 1, with no log line.
    QTest::newRow("flag true is kept as 1")
        << QByteArray("[channel.1]\nused=TRUE\n") << "channel.1.used"
        << "1" << used << QVariant(1) << false;
    // -30.0 has a fraction part, so it is no integer and gain takes the default 0, not -30.
    QTest::newRow("gain -30.0 is no integer: the default, not full power by accident")
        << QByteArray("[channel.1]\ngain=-30.0\n") << "channel.1.gain"
        << "0" << gain << QVariant(0) << true;
    QTest::newRow("gain -30 stays") << QByteArray("[channel.1]\ngain=-30\n") << "channel.1.gain"
                                    << "-30" << gain << QVariant(-30) << false;
    // 5.5 is no integer, so pty takes its default 10.
    QTest::newRow("pty 5.5 takes the default") << QByteArray("[rds.1]\npty=5.5\n") << "rds.1.pty"
                                               << "10" << pty << QVariant(10) << true;
    // Zero repeats is below range and is raised to 1, with a log line.
    QTest::newRow("TMC repeats 0") << QByteArray("[tmc.1]\nrpt=0\n") << "tmc.1.rpt"
                                   << "1" << rpt << QVariant(1) << true;

    // Getters for the board, the sample rate and the RDS fields of the rows below.
    const Field band = [](FMSettings& store, int) { return QVariant(store.band()); };
    const Field attn = [](FMSettings& store, int) { return QVariant(store.attenuation()); };
    const Field rate = [](FMSettings& store, int) { return QVariant(store.channel(1).rate); };
    const Field crt = rdsField([](const RDSSource& r) { return QVariant(r.crt); });
    const Field ps = rdsField([](const RDSSource& r) { return QVariant(r.ps); });
    const Field fused = rdsField([](const RDSSource& r) { return QVariant(int(r.fused)); });
    const Field rta = rdsField([](const RDSSource& r) { return QVariant(r.rta); });
    const Field rtc = rdsField([](const RDSSource& r) { return QVariant(r.rtc); });
    const Field lps = rdsField([](const RDSSource& r) { return QVariant(r.lps); });
    const Field enc = rdsField([](const RDSSource& r) { return QVariant(r.enc); });
    const Field ertb = rdsField([](const RDSSource& r) { return QVariant(r.ertb); });
    // Only AF entries that are not held are sent, so the held ones are taken out before the list
    // is written as text.
    const Field afsSent = rdsField([](const RDSSource& r) {
        QList<AFEntry> sent = r.afs;
        sent.removeIf([](const AFEntry& entry) { return entry.held(); });
        return QVariant(pairsToText(sent));
    });
    // Band 5 has no setting on the board and takes the default 0.
    QTest::newRow("band 5 takes the default, not Brazil")
        << QByteArray("[board]\nband=5\n") << "board.band"
        << "0" << band << QVariant(0) << true;
    // -40 is below -31 and takes the default 0; it is not clamped to -31.
    QTest::newRow("attenuation -40 takes the default, not -31")
        << QByteArray("[board]\nattn=-40\n") << "board.attn"
        << "0" << attn << QVariant(0) << true;
    // Neither 40000 nor 32001 is taken as a sample rate; both give the default 44100.
    QTest::newRow("sample rate 40000 takes the default")
        << QByteArray("[channel.1]\nrate=40000\n") << "channel.1.rate"
        << "44100" << rate << QVariant(44100) << true;
    QTest::newRow("sample rate 32001 takes the default")
        << QByteArray("[channel.1]\nrate=32001\n") << "channel.1.rate"
        << "44100" << rate << QVariant(44100) << true;
    // 109 and 108.05 are above the 108 top of band 0. They are kept as the carrier and logged,
    // unlike the 98 under band 1 above.
    QTest::newRow("frequency 109 stays, off the air")
        << QByteArray("[channel.1]\nfreq=109\n") << "channel.1.freq"
        << "109" << freq << QVariant(109.0) << true;
    QTest::newRow("frequency 108.05 stays, off the air")
        << QByteArray("[channel.1]\nfreq=108.05\n") << "channel.1.freq"
        << "108.05" << freq << QVariant(108.05) << true;
    // "abc" stays as GET's text, but the channel's frequency is 0.0, no carrier.
    QTest::newRow("frequency abc takes no carrier")
        << QByteArray("[channel.1]\nfreq=abc\n") << "channel.1.freq"
        << "abc" << freq << QVariant(0.0) << true;
    // 9.58e1 reads as 95.8, is stored in that form and is not logged.
    QTest::newRow("frequency 9.58e1 is kept as 95.8")
        << QByteArray("[channel.1]\nfreq=9.58e1\n") << "channel.1.freq"
        << "95.8" << freq << QVariant(95.8) << false;
    // The quoted gain with blanks around it reads as -12, without a log line.
    QTest::newRow("gain with blanks loses them")
        << QByteArray("[channel.1]\ngain=\" -12 \"\n") << "channel.1.gain"
        << "-12" << gain << QVariant(-12) << false;
    // "0xD3FE" reads as hex and is stored in lower case without the prefix.
    QTest::newRow("pi 0xD3FE is kept as d3fe") << QByteArray("[rds.1]\npi=0xD3FE\n") << "rds.1.pi"
                                               << "d3fe" << pi << QVariant(0xD3FE) << false;
    QTest::newRow("log files flag true is kept as 1")
        << QByteArray("[rds.1]\nfused=true\n") << "rds.1.fused"
        << "1" << fused << QVariant(1) << false;
    // A coding name that no codec has takes the default text "0".
    QTest::newRow("unknown coding takes the default")
        << QByteArray("[rds.1]\ncrt=NoSuchCodec\n") << "rds.1.crt"
        << "0" << crt << QVariant(QByteArray("0")) << true;
    // A PS that table E.1 cannot carry is kept as written and logged; the record holds the same
    // text.
    QTest::newRow("PS the table E.1 cannot carry is kept and logged")
        << QByteArray("[rds.1]\nps=\"\xe6\x97\xa5\xe6\x9c\xac\"\n") << "rds.1.ps"
        << QString::fromUtf8("\xe6\x97\xa5\xe6\x9c\xac") << ps
        << QVariant(QString::fromUtf8("\xe6\x97\xa5\xe6\x9c\xac")) << true;
    // Each text is held to its own coding of the source: the PS to crt, eRT
    // to enc, whatever the other says.
    const QString japan = QString::fromUtf8("\xe6\x97\xa5\xe6\x9c\xac");
    // The PS's coding is crt. Here crt can carry the text, so no line is logged, though enc could
    // not carry it.
    QTest::newRow("PS its coding carries is not logged")
        << QByteArray("[rds.1]\ncrt=Shift_JIS\nenc=ISO-8859-1\nps=\"" + japan.toUtf8() + "\"\n")
        << "rds.1.ps" << japan << ps << QVariant(japan) << false;
    // The eRT's coding is enc. Here enc can carry the text, so no line is logged, though crt could
    // not.
    QTest::newRow("eRT its coding carries is not logged")
        << QByteArray("[rds.1]\ncrt=ISO-8859-1\nenc=Shift_JIS\nrtc=\"" + japan.toUtf8() + "\"\n")
        << "rds.1.rtc" << japan << rtc << QVariant(japan) << false;
    // With the codings swapped, enc cannot carry the eRT, so it is logged and still kept.
    QTest::newRow("eRT its coding cannot carry is kept and logged")
        << QByteArray("[rds.1]\ncrt=Shift_JIS\nenc=ISO-8859-1\nrtc=\"" + japan.toUtf8() + "\"\n")
        << "rds.1.rtc" << japan << rtc << QVariant(japan) << true;
    const QString longRt(78, QLatin1Char('R'));
    // 78 characters is more than group 2A carries, which is 64. The text is kept whole and logged.
    QTest::newRow("RadioText longer than 2A carries is kept and logged")
        << QByteArray("[rds.1]\nrta=" + longRt.toLatin1() + "\n") << "rds.1.rta" << longRt << rta
        << QVariant(longRt) << true;
    // 17 "é" characters are two UTF-8 bytes each, 34 bytes for the long PS, which is kept and
    // logged.
    const QString longPs(17, QChar(0xE9));
    QTest::newRow("long PS of 34 bytes is kept and logged")
        << QByteArray("[rds.1]\nlps=" + longPs.toUtf8() + "\n") << "rds.1.lps" << longPs << lps
        << QVariant(longPs) << true;
    // E.1 is not taken as an eRT coding, so enc takes the default "0".
    QTest::newRow("eRT coding E.1 takes the default")
        << QByteArray("[rds.1]\nenc=E.1\n") << "rds.1.enc"
        << "0" << enc << QVariant(QByteArray("0")) << true;
    // "abc" is kept in the list and GET answers it, but only "958 1012" would be sent.
    QTest::newRow("AF field that is no frequency is kept, logged and not sent")
        << QByteArray("[rds.1]\nafs=958 abc 1012\n") << "rds.1.afs"
        << "958 abc 1012" << afsSent << QVariant("958 1012") << true;
    // 30 frequencies, 880 to 1025 in steps of 5, joined by blanks with none at the end.
    QString thirty;
    for (int i = 0; i < 30; ++i)
        thirty += QString::number(880 + 5 * i) + (i < 29 ? " " : "");
    // With afu 5, method A, the list past 24 frequencies is kept whole, sent whole and logged.
    QTest::newRow("AF method A past 24 frequencies is kept and logged")
        << QByteArray("[rds.1]\nafu=5\nafs=" + thirty.toLatin1() + "\n") << "rds.1.afs" << thirty
        << afsSent << QVariant(thirty) << true;
    // A negative head entry under method A is kept and logged; under method B, afu 13, the same
    // list is not logged.
    QTest::newRow("AF method A with a head of method B is kept and logged")
        << QByteArray("[rds.1]\nafu=5\nafs=-958 1000\n") << "rds.1.afs"
        << "-958 1000" << afsSent << QVariant("-958 1000") << true;
    QTest::newRow("AF method B with a head is no fault")
        << QByteArray("[rds.1]\nafu=13\nafs=-958 1000\n") << "rds.1.afs"
        << "-958 1000" << afsSent << QVariant("-958 1000") << false;
    // ertb 3 with an ISO-8859-1 coding loses bit 0, the UTF-8 flag, leaving 2, with a log line.
    QTest::newRow("eRT bits take the UTF-8 flag of their coding")
        << QByteArray("[rds.1]\nenc=ISO-8859-1\nertb=3\n") << "rds.1.ertb"
        << "2" << ertb << QVariant(2) << true;
}

void TestProjectFile::valuesAreHeldToTheSchema()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, key);
    QFETCH(QString, loaded);
    QFETCH(Field, field);
    QFETCH(QVariant, expected);
    QFETCH(bool, logged);

    ProjectFolder folder;
    // Capture starts before the open so the lines the load writes are caught.
    LogCapture log(QStringLiteral("FMS:"));
    auto store = ProjectFolder::open(folder.write(ini));
    QCOMPARE(store->get(key).toString(), loaded);
    QCOMPARE(field(*store, 1).toString(), expected.toString());
    // normalizeKey turns the shown key into the stored one; "board.band" has no slash after it and
    // is made "board/band" below.
    QString stored = Settings::normalizeKey(key);
    // The board's values sit in the group "board" that no instance names.
    if (!stored.contains(QLatin1Char('/')))
        stored.replace(QLatin1Char('.'), QLatin1Char('/'));
    // Only lines that begin with the stored key are counted.
    const QStringList lines = log.texts(QStringLiteral("FMS: ") + stored);
    QCOMPARE(lines.size(), logged ? 1 : 0);
    // The working copy holds the value in force, or no value when the
    // default is in force, so the next start reads the same.
    store->writeNow();
    // A stored key must be on disk with GET's text. A key with its default in force must be absent
    // from the disk.
    if (store->rawContains(stored))
        QCOMPARE(ProjectFolder::onDisk(folder.path(), stored).toString(), loaded);
    else
        QVERIFY(!ProjectFolder::existsOnDisk(folder.path(), stored));
}

// One bad field in each list kind: the row stays in its place as the file
// has it, with one log line, so the rows after it keep their numbers; its
// record is marked for the encoder to leave off the air, GET answers it as
// the file has it, and the next start reads it the same; a group rate row
// gives its type no rate. An AF outside the bands is kept and logged.
// A row that reads is not read again; one whose number is written
// otherwise ("01", a source "rds.01") is another key, and must not pass for
// the row the encoder cannot carry.
void TestProjectFile::heldEonRowBesideALookAlikeStaysHeld_data()
{
    QTest::addColumn<QByteArray>("ini");
    // "eon\01" is another key than "eon\1", though both name 1 as a number.
    QTest::newRow("row 01 beside row 1")
        << QByteArray("[rds.1]\nused=1\neon\\01=0 d3a0 3 1 0 0\neon\\1=0 zzzz 5 1 0 0\n");
    // "rds.01" is a group apart from "rds.1", though both name source 1 as a number.
    QTest::newRow("source 01 beside source 1")
        << QByteArray("[rds.01]\nused=1\neon\\1=0 d3a0 3 1 0 0\n"
                      "[rds.1]\nused=1\neon\\1=0 zzzz 5 1 0 0\n");
}

void TestProjectFile::heldEonRowBesideALookAlikeStaysHeld()
{
    QFETCH(QByteArray, ini);
    ProjectFolder folder;
    auto store = ProjectFolder::open(folder.write(ini));
    const RDSSource rds = store->rdsSource(1);
    // Only row 1 of source 1 is read: the look-alike is no row of it.
    QCOMPARE(rds.eon.size(), 1);
    // Row 1 keeps its own text, which does not read, as held, and is not replaced by the row that
    // reads.
    QCOMPARE(rds.eon[0].heldText, QStringLiteral("0 zzzz 5 1 0 0"));
}

void TestProjectFile::listRowsTheEncoderCannotCarryAreKeptOffTheAir()
{
    // The held rows: a pi "zzzz" that is no hex, an ODA rate of 30.5, an RT+ tag type of 64, a TMC
    // event of 70000 above 16 bits, and a group rate of 686, one above the 685 the round trip
    // uses.
    const QList<std::pair<QString, QString>> held{
        {"rds.1/eon/1", "0 zzzz 5 1 0 0"},
        {"rds.1/oda/0", "0 5000 cafe 1 400 400 400 400 30.5 0 0 0 1"},
        {"rds.1/rttag/0", "64 Title"},
        {"tmc.1/0", "1 0 70000 12007 1"},
        {"rds.1/gmin/5", "1 686 0 0 0"}};
    ProjectFolder folder;
    LogCapture log(QStringLiteral("FMS:"));
    // Each list has a row that reads beside the held one. "afs=958 870" adds an AF outside the
    // bands.
    auto store =
        ProjectFolder::open(folder.write("[rds.1]\nused=1\n"
                                         "eon\\0=0 d3a0 3 1 0 0\n"
                                         "eon\\1=0 zzzz 5 1 0 0\n"
                                         "eon\\1\\ps=BAD\n"
                                         "eon\\2=0 D3A2 4 1 0 0\n"
                                         "eon\\2\\ps=GOOD\n"
                                         "oda\\0=0 5000 cafe 1 400 400 400 400 30.5 0 0 0 1\n"
                                         "oda\\1=0 6000 cafe 2 400 400 400 400 30 0 0 0 1\n"
                                         "rttag\\0=64 Title\n"
                                         "rttag\\1=4 The Artist\n"
                                         "gmin\\5=1 686 0 0 0\n"
                                         "gmin\\7=1 30 0 0 0\n"
                                         "afs=958 870\n"
                                         "[tmc.1]\nused=1\n"
                                         "0=1 0 70000 12007 1\n"
                                         "1=1 0 101 12007 1\n"));
    // One log line for each held row and one for the AF list, each beginning with its stored key.
    for (const char* key :
         {"rds.1/eon/1", "rds.1/oda/0", "rds.1/rttag/0", "rds.1/gmin/5", "rds.1/afs", "tmc.1/0"})
        QCOMPARE(log.texts(QStringLiteral("FMS: %1 ").arg(QLatin1String(key))).size(), 1);
    for (const auto& [key, text] : held) {
        // shownKey turns the stored key into the dotted key that GET takes.
        QCOMPARE(store->get(Settings::shownKey(key)).toString(), text);
        // The line of a held row ends with "row kept, not sent".
        QVERIFY2(log.texts(QStringLiteral("FMS: %1 ").arg(key))
                     .value(0)
                     .endsWith(QLatin1String("row kept, not sent")),
                 qPrintable(key));
    }

    const RDSSource rds = store->rdsSource(1);
    QCOMPARE(rds.eon.size(), 3);
    QCOMPARE(rds.eon[1].heldText, held[0].second);
    // A held row's sub-keys still read: its ps is "BAD".
    QCOMPARE(rds.eon[1].ps, QStringLiteral("BAD"));
    QCOMPARE(rds.eon[2].pi, quint16(0xD3A2));
    QCOMPARE(rds.eon[2].ps, QStringLiteral("GOOD"));
    // The rows that read answer GET with the text their record writes, not the file's text, so
    // "D3A2" comes back in the form the encoder writes.
    for (int m : {0, 2}) {
        QVERIFY(!rds.eon[m].held());
        QCOMPARE(store->get(QStringLiteral("rds.1.eon.%1").arg(m)).toString(),
                 eonToText(rds.eon[m]));
        QCOMPARE(store->get(QStringLiteral("rds.1.eon.%1.ps").arg(m)).toString(), rds.eon[m].ps);
    }
    QCOMPARE(rds.oda.size(), 2);
    QCOMPARE(rds.oda[0].heldText, held[1].second);
    QVERIFY(!rds.oda[1].held());
    // The fourth data word of "0 6000 cafe 2" reads 2.
    QCOMPARE(rds.oda[1].data[3], quint16(2));
    QCOMPARE(store->get(QStringLiteral("rds.1.oda.1")).toString(), wordsToHex(rds.oda[1]));
    QCOMPARE(rds.rttag.size(), 2);
    QCOMPARE(rds.rttag[0].heldText, held[2].second);
    QVERIFY(!rds.rttag[1].held());
    QCOMPARE(rds.rttag[1].text, QStringLiteral("The Artist"));
    QCOMPARE(store->get(QStringLiteral("rds.1.rttag.1")).toString(),
             QStringLiteral("4 The Artist"));
    // The held group rate gives group 5 the default rate, while GET still answers its text.
    QCOMPARE(rds.gmin[5], GroupRate());
    QCOMPARE(store->get(QStringLiteral("rds.1.gmin.5")).toString(), QStringLiteral("1 686 0 0 0"));
    QCOMPARE(store->get(QStringLiteral("rds.1.gmin.7")).toString(), fiveFieldsToText(rds.gmin[7]));
    // The AF list is kept as written, with 870 in it.
    QCOMPARE(store->get(QStringLiteral("rds.1.afs")).toString(), QStringLiteral("958 870"));

    const TMCSource tmc = store->tmcSource(1);
    QCOMPARE(tmc.messages.size(), 2);
    QCOMPARE(tmc.messages[0].heldText, held[3].second);
    QVERIFY(!tmc.messages[1].held());
    QCOMPARE(tmc.messages[1].event, quint16(101));
    // The message that reads answers GET with the text written from its record.
    QCOMPARE(store->get(QStringLiteral("tmc.1.1")).toString(), tmcMessageToText(tmc.messages[1]));

    // After writing, every held row is on disk as the file had it.
    store->writeNow();
    for (const auto& [key, text] : held)
        QCOMPARE(ProjectFolder::onDisk(folder.path(), key).toString(), text);
}

// Edits around a held row go by the store's numbering: ADD appends after
// it, a DEL before it moves it up with its text, and a write of a whole list
// (as the pages make) keeps it as the file has it, while a held row the user
// edited goes out as edited.
void TestProjectFile::heldRowsKeepTheirTextThroughEdits()
{
    const QString heldEon = QStringLiteral("0 zzzz 5 1 0 0");
    const QString heldOda = QStringLiteral("0 5000 cafe 1 400 400 400 400 30.5 0 0 0 1");
    const QString heldTmc = QStringLiteral("1 0 70000 12007 1");
    ProjectFolder folder;
    auto store = ProjectFolder::open(folder.write("[rds.1]\nused=1\n"
                                                  "eon\\0=0 d3a0 3 1 0 0\n"
                                                  "eon\\1=" +
                                                  heldEon.toLatin1() +
                                                  "\n"
                                                  "oda\\0=" +
                                                  heldOda.toLatin1() +
                                                  "\n"
                                                  "[tmc.1]\nused=1\n0=" +
                                                  heldTmc.toLatin1() + "\n"));
    const QString added = QStringLiteral("0 6000 cafe 2 400 400 400 400 30 0 0 0 1");
    // ADD appends a row after the held one, which stays row 0; 0 means no error.
    QCOMPARE(store->add(QStringLiteral("rds.1.oda"), added), 0);
    QCOMPARE(store->get(QStringLiteral("rds.1.oda.0")).toString(), heldOda);
    QCOMPARE(store->get(QStringLiteral("rds.1.oda.1")).toString(), added);
    QVERIFY(store->rdsSource(1).oda[0].held());
    QVERIFY(!store->rdsSource(1).oda[1].held());
    // Deleting row 0 moves the held row 1 up to 0 with its text.
    QCOMPARE(store->del(QStringLiteral("rds.1.eon.0")), 0);
    QCOMPARE(store->get(QStringLiteral("rds.1.eon.0")).toString(), heldEon);
    QVERIFY(store->rdsSource(1).eon[0].held());

    // The list as the record holds it, with a row added at the end, as a page would write it.
    QList<EON> eon = store->rdsSource(1).eon;
    EON other;
    other.pi = 0xD3A5;
    other.pty = 3;
    other.tp = 1;
    other.ps = QStringLiteral("OTHER");
    eon.append(other);
    QString refusal;
    // On refusal the setter writes its reason to the text given.
    QVERIFY2(store->setEON(1, eon, &refusal), qPrintable(refusal));
    QCOMPARE(store->get(QStringLiteral("rds.1.eon.0")).toString(), heldEon);
    QCOMPARE(store->get(QStringLiteral("rds.1.eon.1")).toString(), eonToText(other));
    // The held row was written back unchanged and stays held.
    QVERIFY(store->rdsSource(1).eon[0].held());

    QList<ODARow> oda = store->rdsSource(1).oda;
    // Writing the list back unchanged keeps the held text.
    QVERIFY(store->setODA(1, oda, &refusal));
    QCOMPARE(store->get(QStringLiteral("rds.1.oda.0")).toString(), heldOda);
    // An edited held row goes out as edited: it is no longer held and GET answers the record's
    // text.
    oda[0].rate[0] = 30;
    QVERIFY2(store->setODA(1, oda, &refusal), qPrintable(refusal));
    const ODARow edited = store->rdsSource(1).oda[0];
    QVERIFY(!edited.held());
    QCOMPARE(store->get(QStringLiteral("rds.1.oda.0")).toString(), wordsToHex(edited));

    TMCMessage message;
    message.duration = 1;
    message.event = 101;
    message.location = 12007;
    message.send = TMCMessage::Yes;
    // Message 1 is new; writing message 0 back as its own record leaves it held with the file's
    // text.
    QVERIFY2(store->setTMCMessage(1, 1, message, &refusal), qPrintable(refusal));
    QVERIFY(store->setTMCMessage(1, 0, store->tmcSource(1).messages[0], &refusal));
    QCOMPARE(store->get(QStringLiteral("tmc.1.0")).toString(), heldTmc);
    QCOMPARE(store->get(QStringLiteral("tmc.1.1")).toString(), tmcMessageToText(message));
    QVERIFY(store->tmcSource(1).messages[0].held());
}

// A list of single values with one value that does not read (a key word
// "zz" or above ffff, a regional AF "abc") is kept as the file has it, with
// one log line, and goes back to the file unchanged; the key table is then
// not used (its words stay 0, the encoder takes its own key), of an AF list
// only the values that read are sent.
void TestProjectFile::singleValueListsThatDoNotReadAreKept_data()
{
    // Each row gives a file, its stored key, the text as written, a getter on the record, the
    // record's value and whether one log line is written.
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<Field>("field");
    QTest::addColumn<QVariant>("expected"); // the record's value
    QTest::addColumn<bool>("logged");

    // The held text and the first two key words, so the rows can show whether the table was used.
    const Field keyTable = tmcField([](const TMCSource& t) {
        return QVariant(
            QStringList{t.sktHeldText, QString::number(t.skt[0]), QString::number(t.skt[1])});
    });
    // The regional frequencies the record holds, as text.
    const Field regional = rdsField([](const RDSSource& r) {
        QStringList numbers;
        for (qint32 frequency : r.afr)
            numbers.append(QString::number(frequency));
        return QVariant(numbers);
    });
    // "zz" is no hex word, so the table is held and its words read 0.
    QTest::newRow("key word zz") << QByteArray("[tmc.1]\nused=1\nskt=1 2 zz\n") << "tmc.1/skt"
                                 << "1 2 zz" << keyTable
                                 << QVariant(QStringList{"1 2 zz", "0", "0"}) << true;
    // 10000 is above ffff, so the table is held too.
    QTest::newRow("key word above ffff")
        << QByteArray("[tmc.1]\nused=1\nskt=1 10000 3\n") << "tmc.1/skt"
        << "1 10000 3" << keyTable << QVariant(QStringList{"1 10000 3", "0", "0"}) << true;
    // A table that reads whole is used: "1 ab" gives words 1 and 171, and the held text is empty.
    QTest::newRow("key table read whole")
        << QByteArray("[tmc.1]\nused=1\nskt=1 ab\n") << "tmc.1/skt"
        << "1 ab" << keyTable << QVariant(QStringList{"", "1", "171"}) << false;
    // "abc" does not read, so the regional list holds only 1000, though the whole text is kept and
    // logged.
    QTest::newRow("regional AF abc")
        << QByteArray("[rds.1]\nused=1\nafr=abc 1000\n") << "rds.1/afr"
        << "abc 1000" << regional << QVariant(QStringList{"1000"}) << true;
}

void TestProjectFile::singleValueListsThatDoNotReadAreKept()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, key);
    QFETCH(QString, text);
    QFETCH(Field, field);
    QFETCH(QVariant, expected);
    QFETCH(bool, logged);

    ProjectFolder folder;
    LogCapture log(QStringLiteral("FMS:"));
    auto store = ProjectFolder::open(folder.write(ini));
    // GET answers the text as written in either case.
    QCOMPARE(store->get(Settings::shownKey(key)).toString(), text);
    QCOMPARE(field(*store, 1), expected);
    QCOMPARE(log.texts(QStringLiteral("FMS: %1 ").arg(key)).size(), logged ? 1 : 0);
    store->writeNow();
    // What the next start reads is the text as written.
    QCOMPARE(ProjectFolder::onDisk(folder.path(), key).toString(), text);
}

// A key word typed on the page or set by number ends the table the file
// held: it is used as it now reads.
void TestProjectFile::editedKeyWordEndsAHeldKeyTable()
{
    ProjectFolder folder;
    auto store = ProjectFolder::open(folder.write("[tmc.1]\nused=1\nskt=1 2 zz\n"));
    QCOMPARE(store->tmcSource(1).sktHeldText, QStringLiteral("1 2 zz"));
    // Setting one word ends the held table.
    QVERIFY(store->setTMCWord(1, 1, 0x1234));
    const TMCSource tmc = store->tmcSource(1);
    QVERIFY(tmc.sktHeldText.isEmpty());
    QCOMPARE(tmc.skt[1], quint16(0x1234));
    // Word 0 is 0, not the 1 the held text had: the table is used as it now reads.
    QCOMPARE(tmc.skt[0], quint16(0));
    // The table written back starts "0 1234 0".
    QVERIFY(
        store->get(QStringLiteral("tmc.1.skt")).toString().startsWith(QLatin1String("0 1234 0")));
}

// eRT and RT+ named in one group type: as SET refuses the second of them,
// the value that makes them meet takes its default, with one log line that
// says where each goes out; GET answers what the encoder's record holds.
void TestProjectFile::eRTAndRTPlusInOneGroupTypeAreParted_data()
{
    // Each row gives the rds.1 lines, the eRT and RT+ group types expected after the load, and the
    // key of the one log line.
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<int>("ertg");
    QTest::addColumn<int>("rtgrp");
    QTest::addColumn<QString>("logged"); // the key of the log line, empty for none

    // eRT's default is 9 and RT+'s is 7. When the two meet, the one not at its default goes back
    // to it; with neither at its default, eRT does.
    QTest::newRow("eRT in RT+'s default group") << QByteArray("ertg=7\n") << 9 << 7 << "ertg";
    QTest::newRow("RT+ in eRT's default group") << QByteArray("rtgrp=9\n") << 9 << 7 << "rtgrp";
    // Both set to 11: eRT goes back to 9, and RT+ stays in 11.
    QTest::newRow("both in 11A: eRT takes its default")
        << QByteArray("ertg=11\nrtgrp=11\n") << 9 << 11 << "ertg";
    // eRT in 9 is its default already, so RT+ goes back to 7.
    QTest::newRow("both in 9A: RT+ takes its default")
        << QByteArray("ertg=9\nrtgrp=9\n") << 9 << 7 << "rtgrp";
    // Apart, both stay as written with no log line.
    QTest::newRow("apart stay as they are") << QByteArray("ertg=12\nrtgrp=13\n") << 12 << 13 << "";
}

void TestProjectFile::eRTAndRTPlusInOneGroupTypeAreParted()
{
    QFETCH(QByteArray, ini);
    QFETCH(int, ertg);
    QFETCH(int, rtgrp);
    QFETCH(QString, logged);

    ProjectFolder folder;
    LogCapture log(QStringLiteral("FMS:"));
    // The row's lines go under an rds.1 group that is in use.
    auto store = ProjectFolder::open(folder.write("[rds.1]\nused=1\n" + ini));
    const RDSSource rds = store->rdsSource(1);
    QCOMPARE(int(rds.ertg), ertg);
    QCOMPARE(int(rds.rtgrp), rtgrp);
    QCOMPARE(store->get(QStringLiteral("rds.1.ertg")).toInt(), ertg);
    QCOMPARE(store->get(QStringLiteral("rds.1.rtgrp")).toInt(), rtgrp);

    // Only lines about keys of rds.1 are taken.
    const QStringList lines = log.texts(QStringLiteral("FMS: rds.1/"));
    if (logged.isEmpty()) {
        QCOMPARE(lines, QStringList());
        return;
    }
    QCOMPARE(lines.size(), 1);
    // The line begins with the key that was set back and ends with where each text then goes out.
    QVERIFY2(lines[0].startsWith(QStringLiteral("FMS: rds.1/%1 ").arg(logged)),
             qPrintable(lines[0]));
    QVERIFY2(
        lines[0].endsWith(QStringLiteral("eRT goes out in %1A, RT+ in %2A").arg(ertg).arg(rtgrp)),
        qPrintable(lines[0]));
    // The next start reads the same: the value that broke the rule is gone.
    store->writeNow();
    // The value that was set back is gone from the disk.
    QVERIFY(!ProjectFolder::existsOnDisk(folder.path(), QStringLiteral("rds.1/") + logged));
}

// eRT or RT+ on in a type the rate table gives no groups goes out nowhere
// (a file's type that took its default, say): the load says so once.
void TestProjectFile::textTypeWithoutRateIsLogged_data()
{
    // Each row gives the rds.1 lines and the text of the one line expected, empty for none.
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("logged");
    const QByteArray ertRate = "rtxt=66\ngmin\\12=1 30 0 0 0\n";
    // ertg 28 is out of range and goes to 9A. The file gives rates only for 12A, so eRT goes out
    // nowhere.
    QTest::newRow("eRT in 28 takes 9A, which has no rate")
        << QByteArray("ertg=28\n" + ertRate) << "eRT goes out in 9A";
    // In 12A, eRT has its rate, and nothing is logged.
    QTest::newRow("eRT in 12A with its rate") << QByteArray("ertg=12\n" + ertRate) << "";
    // RT+ set in 7A without a rate there is logged.
    QTest::newRow("RT+ announced in 7A without a rate")
        << QByteArray("rtxt=128\nrtgrp=7\n") << "RT+ goes out in 7A";
    // This rtxt does not turn eRT on, so its lack of a rate is not logged.
    QTest::newRow("eRT off in 9A without a rate") << QByteArray("rtxt=8\n") << "";
}

void TestProjectFile::textTypeWithoutRateIsLogged()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, logged);
    ProjectFolder folder;
    // The colon after "rds.1" keeps the source's own lines and leaves out lines about its keys,
    // which have a slash there.
    LogCapture log(QStringLiteral("FMS: rds.1:"));
    auto store = ProjectFolder::open(folder.write("[rds.1]\nused=1\n" + ini));
    const QStringList lines = log.texts();
    if (logged.isEmpty()) {
        QCOMPARE(lines, QStringList());
        return;
    }
    QCOMPARE(lines.size(), 1);
    // The line names where the text goes out and says it is not sent.
    QCOMPARE(lines[0], QStringLiteral("FMS: rds.1: %1, which has no rate: not sent").arg(logged));
}

void TestProjectFile::groupsWithoutAPlainNumberAreSkipped()
{
    ProjectFolder folder;
    auto store = ProjectFolder::open(folder.copyFixture(QStringLiteral("malformed.fm")));
    // Groups without a plain number are skipped. The source at the top of the int range loads.
    const QList<int> numbers = store->rdsSources().keys();
    QCOMPARE(numbers, QList<int>({1, 2, 2147483647}));
    // A source at the top of the int range leaves "new" a free number.
    QCOMPARE(store->newRDS(), 3);
    QCOMPARE(store->rdsSource(3).name, QStringLiteral("RDS-3"));
}

void TestProjectFile::reloadGroupRereadsOneFamily()
{
    ProjectFolder folder;
    auto store = ProjectFolder::open(folder.copyFixture(QStringLiteral("current.fm")));
    // Raw writes change the file's values without rereading the records.
    store->rawStore(QStringLiteral("rds.1/ps"), QStringLiteral("CHANGED"));
    store->rawStore(QStringLiteral("rds.2/ps"), QStringLiteral("CHANGED"));
    store->rawStore(QStringLiteral("tmc.1/name"), QStringLiteral("Renamed"));

    // Rereading channel 1 does not reread the RDS source, which keeps "RADIO1".
    store->reloadGroup(QStringLiteral("channel.1"), {1});
    QCOMPARE(store->rdsSource(1).ps, QStringLiteral("RADIO1"));

    // Rereading rds.1 takes source 1's raw value; source 2 keeps "TWO", though its raw value also
    // changed.
    store->reloadGroup(QStringLiteral("rds.1.ps"), {1});
    QCOMPARE(store->rdsSource(1).ps, QStringLiteral("CHANGED"));
    QCOMPARE(store->rdsSource(2).ps, QStringLiteral("TWO"));

    // Rereading tmc.1 takes the raw name.
    store->reloadGroup(QStringLiteral("tmc.1"), {1});
    QCOMPARE(store->tmcSource(1).name, QStringLiteral("Renamed"));

    store->rawRemove(QStringLiteral("audio.2"));
    // A group removed before the reread leaves no record.
    store->reloadGroup(QStringLiteral("audio.2"), {2});
    QVERIFY(!store->audioSources().contains(2));
}

void TestProjectFile::everyRecordSurvivesARoundTrip()
{
    ProjectFolder folder;
    // The store opens on the folder's project path; every record below is made through the store.
    const QString file = folder.path();
    QMap<int, AudioSource> audio;
    QMap<int, Playlist> playlists;
    QMap<int, RDSSource> rds;
    QMap<int, TMCSource> tmc;
    {
        auto store = ProjectFolder::open(file);
        store->setValue(QStringLiteral("channel.3.freq"), 101.3);
        store->setValue(QStringLiteral("channel.3.gain"), -12);
        // Channel 3 uses rds.2, which EON entry 1 below names.
        store->setValue(QStringLiteral("channel.3.idrds"), 2);

        store->setAudio(QStringLiteral("/music/x.flac"));
        store->setAudioSignal(1, 500, 600, 70, 80, 12);
        // "new" writes only name and used of an audio source; its tone values
        // would read back as the file's missing-key values (100 %, 10 s).
        store->setAudio(QString());
        store->setAudioSignal(2, 440, 880, 40, 40, 6);
        // Source 2 is removed after its tone was set.
        store->removeAudio(2);

        const int list = store->newPlaylist();
        // -1 places the files at the end of the new playlist.
        store->addPlaylistFiles(list, -1, {QStringLiteral("/m/1.wav"), QStringLiteral("/m/2.ogg")});
        store->setPlaylistName(list, QStringLiteral("Evening"));

        // Numbers start at 1 in this project, which has no RDS source yet.
        QCOMPARE(store->newRDS(), 1);
        QCOMPARE(store->newRDS(), 2);
        RDSSource record = store->rdsSource(1);
        record.ps = QStringLiteral("ROUND");
        record.lps = QStringLiteral("Round trip, with commas");
        record.pi = 0x0ab1;
        record.rta = RDSSampleText::text(RDSSampleText::B);
        record.rtb = QStringLiteral("@starts with at");
        record.zone = -3;
        record.mins = -90;
        record.days = 45000;
        record.enc = "UTF-16BE";
        record.ertb = 0; // as the RDS page writes it: bit 0 is the UTF-8 flag
        record.fused = true;
        record.files = {QStringLiteral("/logs/one.txt")};
        record.rttag = {{1, QStringLiteral("Title")}, {4, QStringLiteral("Artist name")}};
        record.tmcsi = 1;
        // The whole record is written at once, then its name and lists by their own setters.
        store->setRDS(1, record);
        store->setRDSName(1, QStringLiteral("First"));
        store->setAFr(1, 1000);
        QList<AFEntry> afs = afListFromText(QStringLiteral("958 -1000 1023"));
        store->setAFs(1, afs);
        // Entry 0 has its own values; entry 1 only names channel 3 and so links to rds.2.
        QList<EON> eons(2);
        eons[0].pi = 0xD399;
        eons[0].ps = QStringLiteral("OTHER");
        eons[0].pty = 7;
        eons[0].link = 0x12;
        eons[0].af = afListFromText(QStringLiteral("904 -958"));
        eons[1].channel = 3; // uses rds.2
        store->setEON(1, eons);
        QList<ODARow> odas(1);
        odas[0].data = {0xCD46, 0x5001, 2, 3};
        odas[0].check = {1024, 5, 1024, 7};
        odas[0].rate = {2, -4, 0, 1};
        odas[0].active = 1;
        // Rates are in decimal and include a negative one.
        store->setODA(1, odas);
        // Group 4 is off but carries a rate, which must also come back.
        std::array<GroupRate, GroupRate::kGroupCount> rates{};
        rates[2] = {1, {20, 0, 5, 0}};
        rates[18] = {1, {-5, 3, 0, 0}};
        rates[4] = {0, {0, 10, 0, 0}};
        store->setGroupRates(1, rates);
        // rds.2 is removed after entry 1 of rds.1 names it; the records are taken after that.
        store->removeRDS(2);

        store->newTMC();
        store->newTMC(); // source 2 stays as "new" made it
        TMCSource source = store->tmcSource(1);
        source.flag = 0x2D;
        source.rate = 20;
        source.aid = 0x1234;
        source.va0 = 0x0051;
        source.va1 = 0x4123;
        source.va2 = 0x80E1;
        source.va3 = 0xC001;
        source.rpt = 5;
        source.enc = 7;
        source.spn = QStringLiteral("Provider");
        store->setTMCFile(1, source);
        store->setTMCWord(1, 0, 0xBEEF);
        // 31 is the last of the 32 key words.
        store->setTMCWord(1, 31, 0x1);
        store->setTMCMessage(1, 0, tmcMessageFromText(QStringLiteral("1 0 1500 12345 1")));
        store->setTMCMessage(1, 1, tmcMessageFromText(QStringLiteral("2 3 20 30 2 65543 7")));

        // The records are copied while the store is open, then the store closes at the brace; the
        // reopen reads only what reached the file.
        audio = store->audioSources();
        playlists = store->playlists();
        rds = store->rdsSources();
        tmc = store->tmcSources();
    }
    auto reopened = ProjectFolder::open(file);
    QCOMPARE(reopened->channel(3).freq, 101.3);
    QCOMPARE(reopened->channel(3).gain, qint8(-12));
    QCOMPARE(reopened->audioSources(), audio);
    QCOMPARE(reopened->playlists(), playlists);
    QCOMPARE(reopened->rdsSources().keys(), rds.keys());
    for (int id : rds.keys()) {
        const RDSSource read = reopened->rdsSource(id);
        // The lists are compared one by one first so a failure names the list that differs before
        // the whole record is compared.
        QCOMPARE(read.eon, rds[id].eon);
        QCOMPARE(read.oda, rds[id].oda);
        QCOMPARE(read.rttag, rds[id].rttag);
        QCOMPARE(read.afs, rds[id].afs);
        QCOMPARE(read.gmin, rds[id].gmin);
        QVERIFY2(read == rds[id], qPrintable(QStringLiteral("rds.%1 differs").arg(id)));
    }
    QCOMPARE(reopened->tmcSources().keys(), tmc.keys());
    // Each TMC source must read back equal, keys and all.
    for (int id : tmc.keys())
        QVERIFY2(reopened->tmcSource(id) == tmc[id],
                 qPrintable(QStringLiteral("tmc.%1 differs").arg(id)));
}

void TestProjectFile::unchangedRDSWriteBackLeavesTheProjectClean()
{
    ProjectFolder folder;
    const QString file = folder.path();
    {
        // A source with a tag, two log files and a coding is made and written, then the store
        // closes.
        auto store = ProjectFolder::open(file);
        store->newRDS();
        RDSSource record = store->rdsSource(1);
        record.rttag = {{1, QStringLiteral("Title")}};
        record.files = {QStringLiteral("/a.txt"), QStringLiteral("/b.txt")};
        record.enc = "UTF-8";
        store->setRDS(1, record);
    }
    auto store = ProjectFolder::open(file);
    KeyRecorder recorder;
    store->subscribe(QStringLiteral("rds"), &recorder);
    // Writing the record just read back changes nothing: nothing is published and the project
    // stays clean.
    QVERIFY(store->setRDS(1, store->rdsSource(1)));
    recorder.collect();
    QVERIFY(!store->isDirty());
    QCOMPARE(recorder.keys(), QStringList());

    RDSSource changed = store->rdsSource(1);
    changed.ps = QStringLiteral("NEW");
    // One changed field publishes only its own key and marks the project changed.
    store->setRDS(1, changed);
    recorder.collect();
    QVERIFY(store->isDirty());
    QCOMPARE(recorder.keys(), QStringList{"rds.1/ps"});
}

QTEST_GUILESS_MAIN(TestProjectFile)
#include "tst_projectfile.moc"
