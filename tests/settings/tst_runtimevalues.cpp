// Run-time values of the store: channel status, play and song tables and RDS
// log records, each announced under its run-time key.
#include "AllocationCounter.h"
#include "HeldStoreLock.h"
#include "KeyRecorder.h"
#include "settings/ChannelKeyTable.h"
#include "settings/FMSettings.h"
#include "settings/RdsLogRecord.h"
#include "settings/RunTimeKeys.h"
#include "settings/SetValue.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <functional>
#include <memory>
#include <thread>

namespace {

constexpr int kWaitMs = 30000;

// A thread of its own, standing for a board thread: what it could not
// publish at once waits in its own queue.
class Publisher
{
public:
    Publisher()
    {
        context.moveToThread(&thread);
        thread.start();
    }
    ~Publisher()
    {
        thread.quit();
        thread.wait();
        context.moveToThread(QThread::currentThread());
    }
    // False when the work did not come back: it waited for a lock.
    bool run(std::function<void()> work)
    {
        auto done = std::make_shared<QSemaphore>();
        QMetaObject::invokeMethod(&context, [work, done] {
            work();
            done->release();
        });
        return done->tryAcquire(1, kWaitMs);
    }

private:
    QThread thread;
    QObject context;
};

SongInfo song(const QString& path, int rate, int kind = 4)
{
    SongInfo info;
    info.path = path;
    info.sampleRate = rate;
    info.kind = kind;
    return info;
}

} // namespace

class TestRuntimeValues : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void channelStatus_data();
    void channelStatus();
    void channelWithoutReportIsAllZero();
    void playInfo_data();
    void playInfo();
    void songTablePublishesOnlyChanges();
    void aBoardsSongsNeverCopyAHeldTable();
    void rdsLogRecord_data();
    void rdsLogRecord();
    void rdsLogReaderRefusesOtherSizes();
    void keysAsClientsWriteThem_data();
    void keysAsClientsWriteThem();
    void boardValuesWakeTheStoresThreadWithoutAnEvent_data();
    void boardValuesWakeTheStoresThreadWithoutAnEvent();
    void keyTableHoldsTheBuiltKeys();
    void rdsLogKeyFollowsTheChannelAndSource();
    void rdsLogNobodyTakesCostsNoAllocation();

private:
    // Posted events arrive in order, so once a marker publication is through,
    // everything published before it has been delivered too.
    void settle()
    {
        store->publish(QStringLiteral("marker"), QVariant());
        QTRY_VERIFY_WITH_TIMEOUT(recorder.keys().contains(QStringLiteral("marker")), 30000);
        recorder.removeAll(QStringLiteral("marker"));
    }

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<FMSettings> store;
    KeyRecorder recorder;
};

void TestRuntimeValues::init()
{
    dir = std::make_unique<QTemporaryDir>();
    store = std::make_unique<FMSettings>(dir->filePath(QStringLiteral("default.fm")));
    recorder.clear();
    store->subscribe(QStringLiteral("*"), &recorder);
}

void TestRuntimeValues::cleanup()
{
    store.reset();
    dir.reset();
    // What a case's store published last may still wait in the queue; the
    // next case's recorder must not hear it.
    QCoreApplication::sendPostedEvents();
}

void TestRuntimeValues::channelStatus_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("channel 0 is refused") << 0 << false;
    QTest::newRow("first channel") << 1 << true;
    QTest::newRow("last channel") << 96 << true;
    QTest::newRow("channel 97 is refused") << 97 << false;
}

void TestRuntimeValues::channelStatus()
{
    QFETCH(int, channel);
    QFETCH(bool, accepted);
    ChannelStatus status;
    status.pcmFill = 4000;
    status.rdsFill = 130;
    status.flags = ChannelStatus::kRdsRateOff | 0x0003;
    status.power = -12.5;
    status.pcmRate = 44080.0;
    status.rdsRate = 74.1;
    store->setChannelStatus(channel, status);
    settle();

    const ChannelStatus read = store->channelInfo(channel);
    if (!accepted) {
        QVERIFY(recorder.keys().isEmpty());
        QCOMPARE(read.pcmFill, quint16(0));
        return;
    }
    QCOMPARE(recorder.keys(), QStringList{QStringLiteral("chstatus.%1").arg(channel)});
    QVERIFY(!recorder.values().first().isValid());
    QCOMPARE(read.pcmFill, status.pcmFill);
    QCOMPARE(read.rdsFill, status.rdsFill);
    QCOMPARE(read.flags, status.flags);
    QCOMPARE(read.power, status.power);
    QCOMPARE(read.pcmRate, status.pcmRate);
    QCOMPARE(read.rdsRate, status.rdsRate);
}

void TestRuntimeValues::channelWithoutReportIsAllZero()
{
    const ChannelStatus read = store->channelInfo(5);
    QCOMPARE(read.pcmFill, quint16(0));
    QCOMPARE(read.rdsFill, quint16(0));
    QCOMPARE(read.flags, quint16(0));
    QCOMPARE(read.power, 0.0);
    QCOMPARE(read.pcmRate, 0.0);
    QCOMPARE(read.rdsRate, 0.0);
    QVERIFY(store->songInfo(5).path.isEmpty());
}

void TestRuntimeValues::playInfo_data()
{
    QTest::addColumn<QString>("firstPath");
    QTest::addColumn<int>("firstRate");
    QTest::addColumn<QString>("secondPath");
    QTest::addColumn<int>("secondRate");
    QTest::addColumn<QStringList>("secondKeys");
    QTest::addColumn<QVariantList>("secondValues");
    const QString a = QStringLiteral("/music/a.flac");
    const QString b = QStringLiteral("/music/b.flac");
    const QString rate = QStringLiteral("chinfo.3/playrate");
    const QString playing = QStringLiteral("chinfo.3/playing");
    QTest::newRow("same song twice publishes nothing")
        << a << 44100 << a << 44100 << QStringList{} << QVariantList{};
    QTest::newRow("same path, other rate publishes only the rate")
        << a << 44100 << a << 48000 << QStringList{rate} << QVariantList{48000};
    QTest::newRow("other song, same rate publishes only the path")
        << a << 44100 << b << 44100 << QStringList{playing} << QVariantList{b};
    QTest::newRow("empty path removes the song")
        << a << 44100 << QString() << 0 << QStringList{rate, playing} << QVariantList{0, QString()};
}

void TestRuntimeValues::playInfo()
{
    QFETCH(QString, firstPath);
    QFETCH(int, firstRate);
    QFETCH(QString, secondPath);
    QFETCH(int, secondRate);
    QFETCH(QStringList, secondKeys);
    QFETCH(QVariantList, secondValues);

    store->setPlayInfo(3, song(firstPath, firstRate));
    settle();
    QCOMPARE(recorder.keys(), (QStringList{QStringLiteral("chinfo.3/playrate"),
                                           QStringLiteral("chinfo.3/playing")}));
    QCOMPARE(recorder.values().value(0).toInt(), firstRate);
    QCOMPARE(recorder.values().value(1).toString(), firstPath);
    recorder.clear();

    store->setPlayInfo(3, song(secondPath, secondRate));
    settle();
    QCOMPARE(recorder.keys(), secondKeys);
    QCOMPARE(recorder.values().size(), secondValues.size());
    for (int i = 0; i < secondValues.size(); ++i)
        QCOMPARE(recorder.values().at(i).toString(), secondValues.at(i).toString());
    QCOMPARE(store->songInfo(3).path, secondPath);
    QCOMPARE(store->songInfo(3).sampleRate, secondRate);
}

void TestRuntimeValues::songTablePublishesOnlyChanges()
{
    const QList<SongInfo> listed{song(QStringLiteral("/a.ogg"), 44100, 1),
                                 song(QStringLiteral("/b.wav"), 32000, 3)};
    store->setSongInfo(listed);
    settle();
    QCOMPARE(recorder.keys(), QStringList{QStringLiteral("songinfo")});
    QCOMPARE(store->songInfos().size(), 2);

    recorder.clear();
    store->setSongInfo(listed);
    settle();
    QVERIFY(recorder.keys().isEmpty());

    store->setSongInfo({song(QStringLiteral("/b.wav"), 32000, -1)});
    settle();
    QCOMPARE(recorder.keys(), QStringList{QStringLiteral("songinfo")});
    QCOMPARE(store->songInfos().value(QStringLiteral("/b.wav")).kind, -1);
}

// The window walks a copy of the song table while board threads report
// songs: the board thread hands its song records to the store's thread,
// which alone changes the table and so pays for the copy the held one
// forces, makes each the channel's playing song and frees it. While the
// store's thread has not taken a channel's songs, the board thread is told
// to send them again later.
void TestRuntimeValues::aBoardsSongsNeverCopyAHeldTable()
{
    constexpr int kSongs = 10000;
    QList<SongInfo> many;
    for (int i = 0; i < kSongs; ++i)
        many.append(song(QStringLiteral("/songs/%1.ogg").arg(i), 44100, 1));
    store->setSongInfo(many);
    settle();
    recorder.clear();
    const QHash<QString, SongInfo> held = store->songInfos();
    QVERIFY(!held.isDetached());

    const auto record = [](quint32 n) {
        return new SongRecord{song(QStringLiteral("/new/%1.wav").arg(n), 48000), {}};
    };
    Publisher board;
    QList<bool> taken;
    SongRecord* refused = nullptr;
    QVERIFY(board.run([&] {
        for (quint32 n = 0; n <= RunTimeValues::kSongMail; ++n) {
            SongRecord* next = record(n);
            taken.append(store->reportSong(7, next));
            if (!taken.last())
                refused = next;
        }
    }));
    // The board thread changed nothing the window shares.
    QVERIFY(!held.isDetached());
    QList<bool> expected(RunTimeValues::kSongMail, true);
    expected.append(false);
    QCOMPARE(taken, expected);
    QVERIFY(refused != nullptr);

    QTRY_COMPARE_WITH_TIMEOUT(store->songInfos().size(),
                              kSongs + qsizetype(RunTimeValues::kSongMail), kWaitMs);
    settle();
    const QString last = QStringLiteral("/new/%1.wav").arg(RunTimeValues::kSongMail - 1);
    QCOMPARE(recorder.keys(),
             (QStringList{QStringLiteral("chinfo.7/playrate"), QStringLiteral("chinfo.7/playing"),
                          QStringLiteral("chinfo.7/playing"), QStringLiteral("chinfo.7/playing"),
                          QStringLiteral("chinfo.7/playing"), QStringLiteral("songinfo")}));
    QCOMPARE(store->songInfo(7).path, last);
    QVERIFY(held.isDetached());
    QCOMPARE(held.size(), kSongs);
    QVERIFY(!store->songInfos().contains(refused->song.path));

    // Room again: the song refused before comes through, and an empty one
    // ends what the channel plays without entering the table.
    QVERIFY(board.run([&] {
        taken = {store->reportSong(7, refused), store->reportSong(7, new SongRecord)};
    }));
    QCOMPARE(taken, (QList<bool>{true, true}));
    QTRY_COMPARE_WITH_TIMEOUT(store->songInfos().size(),
                              kSongs + qsizetype(RunTimeValues::kSongMail) + 1, kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(store->songInfo(7).path, QString(), kWaitMs);
}

void TestRuntimeValues::rdsLogRecord_data()
{
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QByteArray>("timeBytes");
    QTest::newRow("midnight") << QTime(0, 0) << QByteArray::fromHex("00000000");
    QTest::newRow("noon and a quarter second")
        << QTime(12, 0, 0, 250) << QByteArray::fromHex("fa2e9302");
    QTest::newRow("last millisecond of the day")
        << QTime(23, 59, 59, 999) << QByteArray::fromHex("ff5b2605");
}

void TestRuntimeValues::rdsLogRecord()
{
    QFETCH(QTime, time);
    QFETCH(QByteArray, timeBytes);
    const QByteArray group = QByteArray::fromHex("0123456789abcdef0123456789");
    store->addRDSLog(7, 2, time, reinterpret_cast<const uchar*>(group.constData()));
    settle();

    QCOMPARE(recorder.keys(), QStringList{QStringLiteral("chinfo.7/rdslog/2")});
    const QVariant value = recorder.values().first();
    QCOMPARE(value.typeId(), QMetaType::QByteArray);
    const QByteArray record = value.toByteArray();
    QCOMPARE(record.size(), RdsLogRecord::kSize);
    QCOMPARE(record.left(13), group);
    QCOMPARE(record.mid(13), timeBytes);
    QCOMPARE(RdsLogRecord::msecsSinceMidnight(record), time.msecsSinceStartOfDay());
    QCOMPARE(RdsLogRecord::groupBytes(record), group);
}

void TestRuntimeValues::rdsLogReaderRefusesOtherSizes()
{
    store->addRDSLog(1, 1, QTime(1, 0), nullptr);
    settle();
    QVERIFY(recorder.keys().isEmpty());
    for (int size : {0, 13, 16, 18}) {
        const QByteArray bytes(size, '\x01');
        QCOMPARE(RdsLogRecord::msecsSinceMidnight(bytes), -1);
        QVERIFY(RdsLogRecord::groupBytes(bytes).isEmpty());
    }
}

// A remote client registers and reads the run-time keys by these names: the
// table's key is the stored form of the name, and shows as the name again.
void TestRuntimeValues::keysAsClientsWriteThem_data()
{
    QTest::addColumn<QString>("made");
    QTest::addColumn<QString>("name");
    QTest::newRow("status") << RunTimeKeys::channelStatus(96) << QStringLiteral("chstatus.96");
    QTest::newRow("remote RDS") << RunTimeKeys::remoteRds(4) << QStringLiteral("rdsin.4");
    QTest::newRow("distance") << RunTimeKeys::distance(3) << QStringLiteral("chinfo.3.dist");
    QTest::newRow("play position")
        << RunTimeKeys::playPosition(3) << QStringLiteral("chinfo.3.playpos");
    QTest::newRow("song") << RunTimeKeys::playing(12) << QStringLiteral("chinfo.12.playing");
    QTest::newRow("song rate") << RunTimeKeys::playRate(1) << QStringLiteral("chinfo.1.playrate");
    QTest::newRow("RDS log") << RunTimeKeys::rdsLog(7, 2) << QStringLiteral("chinfo.7.rdslog.2");
    QTest::newRow("sent text") << RunTimeKeys::sentText(5) << QStringLiteral("channel.5.rds");
    QTest::newRow("song list") << QString(RunTimeKeys::kSongInfo) << QStringLiteral("songinfo");
    QTest::newRow("every channel's song")
        << RunTimeKeys::ofEveryChannel(RunTimeKeys::kPlaying) << QStringLiteral("chinfo.*.playing");
}

void TestRuntimeValues::keysAsClientsWriteThem()
{
    QFETCH(QString, made);
    QFETCH(QString, name);
    QCOMPARE(made, Settings::normalizeKey(name));
    QCOMPARE(Settings::shownKey(made), name);
}

// A board thread publishes while another thread holds the subscribers: it
// goes on at once, and its values go out later, each one, in order, with
// its next publication or its next tick.
void TestRuntimeValues::boardValuesWakeTheStoresThreadWithoutAnEvent_data()
{
    QTest::addColumn<bool>("page");
    QTest::newRow("a receiver that hears every value") << false;
    QTest::newRow("a page, taking the newest") << true;
}

// The song a board thread reports is announced by the store's thread, woken
// without an event (Qt's queue of posted events takes a mutex that lends no
// priority, and allocates): the board thread publishes nothing itself.
void TestRuntimeValues::boardValuesWakeTheStoresThreadWithoutAnEvent()
{
    QFETCH(bool, page);
    if (page)
        store->takeLatestStateValues(&recorder);
    Publisher board;
    QVERIFY(board.run([&] {
        store->reportSong(3, new SongRecord{song(QStringLiteral("/a.wav"), 44100), {}});
        store->reportSong(4, new SongRecord{song(QStringLiteral("/b.wav"), 48000), {}});
    }));
    QCoreApplication::sendPostedEvents(nullptr, SetValue::kType);
    QCOMPARE(recorder.keys(), QStringList());
    // The songs come by their own wake-up, not by the queue of posted
    // events a marker would take: waited for themselves.
    QTRY_VERIFY_WITH_TIMEOUT(recorder.keys().contains(RunTimeKeys::playing(3)) &&
                                 recorder.keys().contains(RunTimeKeys::playing(4)),
                             30000);
    settle();
    QStringList keys;
    QVariantList values;
    for (int i = 0; i < recorder.keys().size(); ++i) {
        if (recorder.keys()[i] == RunTimeKeys::kSongInfo)
            continue;
        keys << recorder.keys()[i];
        values << recorder.values()[i];
    }
    QCOMPARE(keys, QStringList({RunTimeKeys::playRate(3), RunTimeKeys::playing(3),
                                RunTimeKeys::playRate(4), RunTimeKeys::playing(4)}));
    QCOMPARE(values,
             QVariantList({44100, QStringLiteral("/a.wav"), 48000, QStringLiteral("/b.wav")}));
}

void TestRuntimeValues::keyTableHoldsTheBuiltKeys()
{
    const ChannelKeyTable table(FMSettings::kChannelCount);
    for (int channel = 1; channel <= FMSettings::kChannelCount; ++channel) {
        QCOMPARE(table.channelStatus(channel), RunTimeKeys::channelStatus(channel));
        QCOMPARE(table.playing(channel), RunTimeKeys::playing(channel));
        QCOMPARE(table.playRate(channel), RunTimeKeys::playRate(channel));
    }
    // And the store announces under them.
    ChannelStatus status;
    store->setChannelStatus(FMSettings::kChannelCount, status);
    store->setPlayInfo(FMSettings::kChannelCount, song(QStringLiteral("/a.wav"), 48000));
    settle();
    QCOMPARE(recorder.keys(), QStringList({RunTimeKeys::channelStatus(FMSettings::kChannelCount),
                                           RunTimeKeys::playRate(FMSettings::kChannelCount),
                                           RunTimeKeys::playing(FMSettings::kChannelCount)}));
}

// The log key of each channel's source is made once: a channel that
// changes its source, or another channel of the same source, logs under
// its own key, whichever thread publishes.
void TestRuntimeValues::rdsLogKeyFollowsTheChannelAndSource()
{
    const QByteArray group(RdsLogRecord::kGroupBytes, '\x5a');
    const auto* bytes = reinterpret_cast<const uchar*>(group.constData());
    const QList<std::pair<int, int>> logged = {{3, 2}, {3, 2}, {3, 5}, {4, 5}, {3, 2}, {96, 1}};
    Publisher board;
    QVERIFY(board.run([&] {
        for (const auto& [channel, source] : logged)
            store->addRDSLog(channel, source, QTime(1, 2), bytes);
    }));
    // From this thread after it.
    store->addRDSLog(4, 7, QTime(1, 2), bytes);
    settle();
    QStringList expected;
    for (const auto& [channel, source] : logged)
        expected.append(RunTimeKeys::rdsLog(channel, source));
    expected.append(RunTimeKeys::rdsLog(4, 7));
    QCOMPARE(recorder.keys(), expected);
}

// The window's thread publishes every group the boards send, about a
// thousand a second: with nobody taking a channel's log, its groups after
// the first take nothing from the allocator.
void TestRuntimeValues::rdsLogNobodyTakesCostsNoAllocation()
{
    if (!AllocationCounter::kAvailable)
        QSKIP("counted through the address sanitizer's allocator hooks");
    QVERIFY(AllocationCounter::install());
    store->unsubscribeAll(&recorder);
    QByteArray group(RdsLogRecord::kGroupBytes, '\x5a');
    const auto* bytes = reinterpret_cast<const uchar*>(group.constData());
    store->addRDSLog(9, 3, QTime(1, 2), bytes);
    AllocationCounter counter;
    counter.start();
    for (int ms = 0; ms < 100; ++ms) {
        group[0] = char(ms);
        store->addRDSLog(9, 3, QTime(1, 2, 3, ms), bytes);
    }
    QCOMPARE(counter.stop(), 0);
}

QTEST_GUILESS_MAIN(TestRuntimeValues)
#include "tst_runtimevalues.moc"
