// The RDS text files read ahead of the board thread: what a call gets when
// nothing is read yet, after the files change, from a file that does not
// open, and from a file that does not answer at all.
#include "BoardFixture.h"
#include "HeldLogOutput.h"
#include "LogCapture.h"
#include "RdsTestDecoder.h"
#include "board/RdsEncoder.h"
#include "board/RdsFileFeed.h"
#include "board/RdsFileReader.h"
#include "settings/LockCount.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A file of groups whose block D counts from first on.
QByteArray groupLines(int first, int count)
{
    QByteArray text;
    for (int i = 0; i < count; ++i)
        text += QByteArray("D311 0000 0000 ") +
                QByteArray::number(first + i, 16).rightJustified(4, '0') + '\n';
    return text;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Block D of each group taken, -1 for a call that got none.
QList<int> takeBlocksD(RdsFileFeed& feed, int calls)
{
    QList<int> seen;
    for (int i = 0; i < calls; ++i) {
        RdsGroupLine line;
        seen << (feed.take(&line) ? int(line.group.blocks[RdsGroup::D]) : -1);
    }
    return seen;
}

QList<int> range(int first, int count)
{
    QList<int> values;
    for (int i = 0; i < count; ++i)
        values << first + i;
    return values;
}

// Block D of each group the board received on the first RDS stream of slot.
QList<int> blocksDOnBoard(const BoardEmulator& emulator, int slot)
{
    QList<int> seen;
    for (const BoardEmulator::Datagram& d : emulator.receivedOfType(BoardEmulator::RdsStream)) {
        if (d.slot != slot || d.kind != 1)
            continue;
        for (int at = 0; at + RdsEncoder::kGroupBytes <= d.payload.size();
             at += RdsEncoder::kGroupBytes) {
            const auto* group = reinterpret_cast<const quint8*>(d.payload.constData() + at);
            seen << RdsTestDecoder::unpack(group).data[3];
        }
    }
    return seen;
}

// An open that does not return until the test lets it go, as on a hung
// network mount, for one file; any other file opens as usual.
struct HungOpen
{
    explicit HungOpen(const QString& path) : path(QFile::encodeName(path))
    {
        released = release.get_future().share();
    }
    const QByteArray path;
    std::promise<void> release;
    std::shared_future<void> released;
    std::atomic<int> waiting{0};

    static RdsFileFeed::Opener opener(const std::shared_ptr<HungOpen>& hung)
    {
        return [hung](const QByteArray& path) {
            if (path != hung->path)
                return RdsFileFeed::openWithoutWaiting(path);
            ++hung->waiting;
            hung->released.wait();
            return -1;
        };
    }
};

} // namespace

class TestRdsFileFeed : public QObject
{
    Q_OBJECT
private slots:
    void nothingIsReadUntilTheReaderRuns();
    void readingGoesOnWhereTheQueueEnded();
    void restartDropsWhatWasReadAhead();
    void aMissingFileIsLoggedOnceAndTriedAgainLater();
    void aFileThatDoesNotAnswerDoesNotHoldTheEncoder();
    void aPipeWithoutWriterDoesNotStarveAnotherChannel();
    void aFileThatNeverOpensHoldsNoOtherChannel();
    void aFileThatDoesNotAnswerIsLoggedOnce();
    void heldLogOutputHoldsNoTexts();
    void onlyAFeedWithFilesHasAThread();
    void theBoardThreadsSideTakesNoLock();
    void aReaderBehindByManyRestartsGetsTheNewestList();
    void theOwnerDoesNotWaitForAFileThatDoesNotAnswer();
};

void TestRdsFileFeed::nothingIsReadUntilTheReaderRuns()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    QVERIFY(writeFile(path, groupLines(1, 3)));
    RdsFileFeed feed;
    feed.restart({path});
    QCOMPARE(takeBlocksD(feed, 2), QList<int>({-1, -1}));
    QCOMPARE(feed.readAhead(0), RdsFileFeed::kNoCall);
    // A single file plays in a loop.
    QCOMPARE(takeBlocksD(feed, 7), QList<int>({1, 2, 3, 1, 2, 3, 1}));
}

void TestRdsFileFeed::readingGoesOnWhereTheQueueEnded()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("long.txt");
    const int total = RdsFileFeed::kReadAhead * 2 + 10;
    QVERIFY(writeFile(path, groupLines(1, total)));
    RdsFileFeed feed;
    feed.restart({path});
    feed.readAhead(0);
    QCOMPARE(takeBlocksD(feed, RdsFileFeed::kReadAhead + 1), range(1, RdsFileFeed::kReadAhead)
                                                                 << -1);
    feed.readAhead(0);
    QCOMPARE(takeBlocksD(feed, RdsFileFeed::kReadAhead),
             range(RdsFileFeed::kReadAhead + 1, RdsFileFeed::kReadAhead));
}

void TestRdsFileFeed::restartDropsWhatWasReadAhead()
{
    QTemporaryDir dir;
    const QString a = dir.filePath("a.txt");
    const QString b = dir.filePath("b.txt");
    QVERIFY(writeFile(a, groupLines(0x10, 5)));
    QVERIFY(writeFile(b, groupLines(0x20, 5)));
    RdsFileFeed feed;
    feed.restart({a});
    feed.readAhead(0);
    QCOMPARE(takeBlocksD(feed, 2), QList<int>({0x10, 0x11}));
    feed.restart({b});
    QCOMPARE(takeBlocksD(feed, 1), QList<int>({-1}));
    feed.readAhead(0);
    QCOMPARE(takeBlocksD(feed, 2), QList<int>({0x20, 0x21}));
    // The same list again starts at its beginning.
    feed.restart({b});
    feed.readAhead(0);
    QCOMPARE(takeBlocksD(feed, 2), QList<int>({0x20, 0x21}));
    // No files: nothing is read any more.
    feed.restart({});
    QCOMPARE(feed.readAhead(0), RdsFileFeed::kNoCall);
    QCOMPARE(takeBlocksD(feed, 1), QList<int>({-1}));
}

void TestRdsFileFeed::aMissingFileIsLoggedOnceAndTriedAgainLater()
{
    QTemporaryDir dir;
    const QString missing = dir.filePath("later.txt");
    const QString present = dir.filePath("present.txt");
    QVERIFY(writeFile(present, groupLines(7, 1)));
    LogCapture log("enc: ");
    RdsFileFeed feed;

    // Beside a file that opens, the missing one gives an empty call at its
    // turn, each time round, and is logged the first time only.
    feed.restart({present, missing});
    feed.readAhead(0);
    QCOMPARE(takeBlocksD(feed, 6), QList<int>({7, -1, 7, -1, 7, -1}));
    const QStringList once = {QString("enc: open failed [%1]").arg(missing)};
    QCOMPARE(log.texts(), once);

    // Alone, it leaves the queue empty until the retry is due.
    log.clear();
    feed.restart({missing});
    QCOMPARE(feed.readAhead(0), RdsFileFeed::kRetryMs);
    QCOMPARE(feed.readAhead(RdsFileFeed::kRetryMs - 1), RdsFileFeed::kRetryMs);
    QCOMPARE(takeBlocksD(feed, 3), QList<int>({-1, -1, -1}));
    QCOMPARE(feed.readAhead(RdsFileFeed::kRetryMs), 2 * RdsFileFeed::kRetryMs);
    QCOMPARE(log.texts(), once);

    // Once it is there, its groups play from the next due read.
    QVERIFY(writeFile(missing, groupLines(9, 2)));
    QCOMPARE(feed.readAhead(2 * RdsFileFeed::kRetryMs - 1), 2 * RdsFileFeed::kRetryMs);
    QCOMPARE(feed.readAhead(2 * RdsFileFeed::kRetryMs), RdsFileFeed::kNoCall);
    QCOMPARE(takeBlocksD(feed, 3), QList<int>({9, 10, 9}));
    QCOMPARE(log.texts(), once);
}

// A named pipe without a writer: a plain open of it waits until a writer
// comes. The encoder on the board thread must give its groups all the same.
// (A pipe always looks at its end to the file reading, so it is reopened at
// each call: what it carries is never read.)
void TestRdsFileFeed::aFileThatDoesNotAnswerDoesNotHoldTheEncoder()
{
    QTemporaryDir dir;
    const QString pipe = dir.filePath("pipe.txt");
    QCOMPARE(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    auto reader = std::make_unique<RdsFileReader>();
    auto encoder = std::make_unique<RdsEncoder>(reader.get());
    RDSSource source;
    source.fused = true;
    source.files = {pipe};
    encoder->setSource(source, 95.8);

    std::future<int> groups = std::async(std::launch::async, [&] {
        int made = 0;
        quint8 out[RdsEncoder::kGroupBytes];
        for (int i = 0; i < 200; ++i)
            made += encoder->generate(out) == RdsEncoder::kGroupBytes;
        return made;
    });
    const bool done = groups.wait_for(std::chrono::minutes(1)) == std::future_status::ready;
    QVERIFY2(done, "the encoder waited for the file");
    QCOMPARE(groups.get(), 200);

    // The pipe never held the reader: the next files play.
    const QString plain = dir.filePath("plain.txt");
    QVERIFY(writeFile(plain, "D311 0000 0000 4242\n"));
    source.files = {plain};
    encoder->setSource(source, 95.8);
    bool seen = false;
    for (int i = 0; i < 100000 && !seen; ++i) {
        quint8 out[RdsEncoder::kGroupBytes];
        encoder->generate(out);
        seen = RdsTestDecoder::unpack(out).data[3] == 0x4242;
        if (!seen)
            QTest::qWait(1);
    }
    QVERIFY(seen);
    encoder.reset();
    reader.reset();
}

// One reader serves the files of every channel: a pipe nobody writes as one
// channel's file, read first, must not keep another channel's file from its
// encoder. Counted in groups, not in time.
void TestRdsFileFeed::aPipeWithoutWriterDoesNotStarveAnotherChannel()
{
    QTemporaryDir dir;
    const QString pipe = dir.filePath("pipe.txt");
    QCOMPARE(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString plain = dir.filePath("plain.txt");
    QVERIFY(writeFile(plain, groupLines(0x100, 3)));

    RdsFileReader reader;
    RDSSource source;
    source.fused = true;
    source.files = {pipe};
    RdsEncoder first(&reader);
    first.setSource(source, 95.8);
    source.files = {plain};
    RdsEncoder second(&reader);
    second.setSource(source, 96.4);

    QList<int> seen;
    const auto blockD = [&] {
        quint8 out[RdsEncoder::kGroupBytes];
        first.generate(out);
        second.generate(out);
        const int d = RdsTestDecoder::unpack(out).data[3];
        if (d >= 0x100 && d < 0x103)
            seen << d;
        return seen.size() >= 3;
    };
    QTRY_VERIFY_WITH_TIMEOUT(blockD(), 60000);
    QCOMPARE(seen.mid(0, 3), QList<int>({0x100, 0x101, 0x102}));
}

// A file on a hung mount as the first channel's RDS file: its open never
// returns while the board plays. The second channel's file must reach the
// board all the same, counted in the groups the board received.
void TestRdsFileFeed::aFileThatNeverOpensHoldsNoOtherChannel()
{
    QTemporaryDir dir;
    const QString hungPath = dir.filePath("hung.txt");
    const QString plain = dir.filePath("plain.txt");
    QVERIFY(writeFile(hungPath, groupLines(0x200, 3)));
    QVERIFY(writeFile(plain, groupLines(0x100, 3)));
    auto hung = std::make_shared<HungOpen>(hungPath);
    RdsFileReader::shared().setOpener(HungOpen::opener(hung));
    // Let go of after the board: its reader thread then finds the feed gone.
    const auto release = qScopeGuard([&] {
        RdsFileReader::shared().setOpener({});
        hung->release.set_value();
    });

    BoardFixture f;
    const QByteArray project =
        "[channel.1]\nused=1\nidrds=1\n[channel.2]\nused=1\nidrds=2\n"
        "[rds.1]\nused=1\npi=d311\nfused=true\nfiles=" +
        QFile::encodeName(hungPath) +
        "\n[rds.2]\nused=1\npi=d312\nfused=true\nfiles=" + QFile::encodeName(plain) + "\n";
    QVERIFY(f.bringOnline(f.project(project)));
    QTRY_VERIFY_WITH_TIMEOUT(hung->waiting.load() > 0, 60000);
    const auto played = [&] {
        const QList<int> seen = blocksDOnBoard(*f.emulator, 1);
        const int first = int(seen.indexOf(0x100));
        return first >= 0 && seen.mid(first, 3) == QList<int>({0x100, 0x101, 0x102});
    };
    QTRY_VERIFY_WITH_TIMEOUT(played(), 60000);
    // The hung file gave its channel nothing, and the open still waits.
    QVERIFY(!blocksDOnBoard(*f.emulator, 0).contains(0x200));
    QCOMPARE(hung->waiting.load(), 1);
    f.stopBoard();
}

// The reader's watch is called here with a time the test chooses: the
// open that waits is named once, however often the watch looks, and once
// more when it returns.
void TestRdsFileFeed::aFileThatDoesNotAnswerIsLoggedOnce()
{
    QTemporaryDir dir;
    const QString hungPath = dir.filePath("hung.txt");
    QVERIFY(writeFile(hungPath, groupLines(0x200, 3)));
    auto hung = std::make_shared<HungOpen>(hungPath);
    const LogCapture capture("enc:");
    RdsFileReader reader(HungOpen::opener(hung));
    std::shared_ptr<RdsFileFeed> feed = reader.makeFeed();
    bool released = false;
    const auto release = qScopeGuard([&] {
        if (!released)
            hung->release.set_value();
    });
    feed->restart({hungPath});
    QTRY_VERIFY_WITH_TIMEOUT(hung->waiting.load() > 0, 60000);

    using namespace std::chrono;
    const auto now = [] {
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    };
    const auto later = [&now] { return now() + RdsFileReader::kHungMs + 1000; };
    const QString hungLine = QStringLiteral("enc: no answer for ");
    reader.reportHung(later());
    reader.reportHung(later());
    QCOMPARE(capture.texts(hungLine).size(), 1);
    QVERIFY2(capture.texts(hungLine).constFirst().endsWith("[" + hungPath + "]"),
             qPrintable(capture.texts(hungLine).constFirst()));

    // From now on the watch looks at the present: the reader tries the
    // file again each second, and a look far ahead would find that short
    // reading hung.
    hung->release.set_value();
    released = true;
    const QString again = "enc: answers again [" + hungPath + "]";
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            reader.reportHung(now());
            return capture.texts(again).size() == 1;
        }(),
        60000);
    QCOMPARE(capture.texts(hungLine).size(), 1);
}

// Standard error that nobody reads: the reading thread's line for the file
// that fails goes out later, and the next file's groups come meanwhile.
void TestRdsFileFeed::heldLogOutputHoldsNoTexts()
{
    QTemporaryDir dir;
    const QString missing = dir.filePath("missing.txt");
    const QString present = dir.filePath("present.txt");
    QVERIFY(writeFile(present, groupLines(0x300, 2)));
    const LogCapture capture("enc:");
    HeldLogOutput output([] { return HeldLogOutput::currentThreadName() == "RdsFiles"; });
    RdsFileReader reader;
    // A line held in the reading thread would keep the reader from its end.
    const auto letGo = qScopeGuard([&output] { output.release(); });
    std::shared_ptr<RdsFileFeed> feed = reader.makeFeed();
    feed->restart({missing, present});

    QList<int> seen;
    const auto played = [&] {
        RdsGroupLine line;
        while (feed->take(&line))
            seen << int(line.group.blocks[RdsGroup::D]);
        return seen.contains(0x300) && seen.contains(0x301);
    };
    QTRY_VERIFY_WITH_TIMEOUT(played(), 60000);
    const QString failed = "enc: open failed [" + missing + "]";
    QTRY_COMPARE_WITH_TIMEOUT(capture.texts(failed).size(), 1, 60000);
    QCOMPARE(output.waiting(), 0);
}

// Most channels use no RDS file: their encoders' feeds get no thread. A
// feed gets one once its list names a file, and keeps it.
void TestRdsFileFeed::onlyAFeedWithFilesHasAThread()
{
    QTemporaryDir dir;
    const QString plain = dir.filePath("plain.txt");
    QVERIFY(writeFile(plain, groupLines(0x400, 2)));
    RdsFileReader reader;
    std::vector<std::shared_ptr<RdsFileFeed>> feeds;
    for (int i = 0; i < 3; ++i)
        feeds.push_back(reader.makeFeed());
    feeds[0]->restart({});
    feeds[1]->restart({plain});
    QList<int> seen;
    const auto played = [&] {
        RdsGroupLine line;
        while (feeds[1]->take(&line))
            seen << int(line.group.blocks[RdsGroup::D]);
        return seen.contains(0x400) && seen.contains(0x401);
    };
    QTRY_VERIFY_WITH_TIMEOUT(played(), 60000);
    QCOMPARE(reader.readingThreads(), 1);
    // The other feeds never gave a group: nobody read for them.
    RdsGroupLine line;
    QVERIFY(!feeds[0]->take(&line));
    QVERIFY(!feeds[2]->take(&line));
}

// The board thread takes groups and restarts the list while the reader's
// thread reads: the board thread's side takes no lock (an ordinary thread
// holding it would hold the board's tick), here counted as this thread's
// Mutex takes.
void TestRdsFileFeed::theBoardThreadsSideTakesNoLock()
{
    QTemporaryDir dir;
    const QString file = dir.filePath("a.txt");
    QVERIFY(writeFile(file, groupLines(0x100, 10)));
    RdsFileReader reader;
    const std::shared_ptr<RdsFileFeed> feed = reader.makeFeed();
    // Spins as the fill tick does: no event loop of this thread runs.
    const auto takeUntil = [&feed](int blockD) {
        const QDeadlineTimer deadline(60000);
        while (!deadline.hasExpired()) {
            RdsGroupLine line;
            if (!feed->take(&line))
                std::this_thread::yield();
            else if (line.group.blocks[RdsGroup::D] == blockD)
                return true;
        }
        return false;
    };
    const quint64 before = LockCount::taken.load();
    feed->restart({file});
    // Round the file several times: the queue runs low and wakes the reader.
    for (int round = 0; round < 2 * RdsFileFeed::kReadAhead / 10; ++round)
        QVERIFY(takeUntil(0x109));
    // Once more from its beginning.
    feed->restart({file});
    QVERIFY(takeUntil(0x105));
    feed->restart({});
    QCOMPARE(LockCount::taken.load() - before, 0u);
}

// A reader that did not look while the list changed more often than its
// ring of restarts holds gets the newest list; the groups it read for an
// older one never play.
void TestRdsFileFeed::aReaderBehindByManyRestartsGetsTheNewestList()
{
    QTemporaryDir dir;
    QStringList files;
    for (quint32 i = 0; i < RdsFileFeed::kRestarts + 2; ++i) {
        files << dir.filePath(QStringLiteral("%1.txt").arg(i));
        QVERIFY(writeFile(files.last(), groupLines(0x100 * int(i + 1), 3)));
    }
    RdsFileFeed feed;
    for (const QString& file : files)
        feed.restart({file});
    QList<int> seen;
    for (int round = 0; round < 3; ++round) {
        feed.readAhead(0);
        seen << takeBlocksD(feed, 1);
    }
    const int newest = 0x100 * int(files.size());
    QCOMPARE(seen, QList<int>({-1, newest, newest + 1}));
}

// A reader that is not the program's (a test's, a tool's) is let go of
// while one of its threads waits in an open that does not return: its
// owner goes on, and the thread ends once the open returns.
void TestRdsFileFeed::theOwnerDoesNotWaitForAFileThatDoesNotAnswer()
{
    QTemporaryDir dir;
    const QString hungPath = dir.filePath("hung.txt");
    QVERIFY(writeFile(hungPath, groupLines(0x200, 3)));
    auto hung = std::make_shared<HungOpen>(hungPath);
    bool released = false;
    const auto release = qScopeGuard([&] {
        if (!released)
            hung->release.set_value();
    });
    auto reader = std::make_unique<RdsFileReader>(HungOpen::opener(hung));
    std::shared_ptr<RdsFileFeed> feed = reader->makeFeed();
    feed->restart({hungPath});
    QTRY_VERIFY_WITH_TIMEOUT(hung->waiting.load() > 0, 60000);

    std::future<void> owner = std::async(std::launch::async, [&] {
        feed.reset();
        reader.reset();
    });
    const bool done = owner.wait_for(std::chrono::minutes(1)) == std::future_status::ready;
    // Else the owner would wait on here for good.
    hung->release.set_value();
    released = true;
    owner.wait();
    QVERIFY2(done, "the reader's owner waited for a file that does not answer");
}

QTEST_GUILESS_MAIN(TestRdsFileFeed)
#include "tst_rdsfilefeed.moc"
