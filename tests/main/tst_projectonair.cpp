// A project goes on air as soon as its channels and what they play are
// read, before the rest of a large project: the window's start and a
// remote LOAD against the board emulator, with the rest of the project
// held back through the controller's seam while the test listens to the
// board. A file refused on load puts nothing on air.
#include "WindowKit.h"

#include "BoardEmulator.h"
#include "LineClient.h"
#include "RdsTestDecoder.h"

#include "board/BoardConfig.h"
#include "board/FMBoard.h"
#include "board/ProgramConfig.h"
#include "main/ProjectController.h"
#include "remote/FMServer.h"

#include <QSignalSpy>

#include <algorithm>
#include <array>

namespace {

constexpr int kProgrammes = 24;
// Sources no channel names: the rest of the project.
constexpr int kFirstOtherSource = 20;
constexpr int kOtherSources = 300;

// Two channels of the first board: channel 1 sends source 7, whose EON
// row names channel 2, which sends source 9; channel 1 plays a tone. Then
// sources nobody sends. Groups 0A (PS), 2A (RadioText) and 14A (EON) go
// out per minute at the rates given. A fixed day, so that no midnight lies
// between the two reads of a source.
QByteArray projectText(const QByteArray& ps)
{
    QByteArray text = "[board]\ngmin=1\nband=0\nattn=0\n\n"
                      "[channel.1]\nused=1\nfreq=95.800\nidrds=7\nidaudio=3\n\n"
                      "[channel.2]\nused=1\nfreq=101.100\nidrds=9\nidaudio=0\n\n"
                      "[audio.3]\nused=1\ntype=0\nfrq1=1000\nfrq2=1500\nvol1=80\nvol2=80\n\n"
                      "[rds.7]\nused=1\nps=" +
                      ps +
                      "\npi=d3a7\ndays=45000\nafs=958 1012\neon\\0=2 0 5 1 0 0\n"
                      "0=600\n2=60\n14=300\n\n"
                      "[rds.9]\nused=1\nps=NINE\npi=d3a9\ndays=45000\n\n";
    for (int n = kFirstOtherSource; n < kFirstOtherSource + kOtherSources; ++n)
        text += QStringLiteral("[rds.%1]\nused=1\nps=SRC%1\npi=%2\neon\\0=1 0 3 1 0 0\n\n")
                    .arg(n)
                    .arg(0x4000 + n, 0, 16)
                    .toUtf8();
    return text;
}

bool writeFile(const QString& path, const QByteArray& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// What a receiver of the board's first programme has heard so far.
RdsTestDecoder heardOnFirstProgramme(const BoardEmulator& emulator)
{
    RdsTestDecoder decoder;
    for (const BoardEmulator::Datagram& d : emulator.receivedOfType(BoardEmulator::RdsStream)) {
        if (d.slot != 0)
            continue;
        for (const QByteArray& group : BoardEmulator::rdsGroups(d, 0))
            decoder.add(group);
    }
    return decoder;
}

bool soundOnFirstProgramme(const BoardEmulator& emulator)
{
    const QList<BoardEmulator::Datagram> pcm = emulator.receivedOfType(BoardEmulator::PcmStream);
    return std::any_of(pcm.cbegin(), pcm.cend(), [](const BoardEmulator::Datagram& d) {
        return d.slot == 0 && std::any_of(d.samples.cbegin(), d.samples.cend(),
                                          [](qint16 sample) { return sample != 0; });
    });
}

// The first programme sends source 7 whole: its PS and PI, and its EON row
// with the PI and PS of source 9, which channel 2 sends.
bool sendsSourceSeven(const BoardEmulator& emulator, const QByteArray& ps)
{
    const RdsTestDecoder heard = heardOnFirstProgramme(emulator);
    return heard.pi == 0xD3A7 && heard.psSegmentsSeen == 0x0F &&
           heard.ps == ps.leftJustified(8, ' ') && heard.eon.contains(0xD3A9) &&
           heard.eon.value(0xD3A9).ps == QByteArray("NINE    ");
}

using Programmes = std::array<ProgramConfig, kProgrammes>;

Programmes programmesOf(const FMSettings& store)
{
    Programmes read;
    for (int n = 1; n <= kProgrammes; ++n)
        read[size_t(n - 1)] = ProgramConfig::read(store, n);
    return read;
}

// What the window's boards are given of a store read whole, with the
// window's plan of one board.
Programmes programmesOfWholeLoad(const QString& file)
{
    FMSettings whole(file);
    whole.setModulatorCount(1);
    whole.enterWholePlan();
    whole.updateAutoAF(true);
    return programmesOf(whole);
}

// The programmes of before that a board playing them would have to take
// anew to play after; empty when none.
QList<int> changedProgrammes(const Programmes& before, const Programmes& after)
{
    QList<int> changed;
    for (int n = 0; n < kProgrammes; ++n)
        if (BoardConfig::difference(before[size_t(n)], after[size_t(n)]).parts != 0)
            changed.append(n + 1);
    return changed;
}

} // namespace

class TestProjectOnAir : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void channelsGoOnAirBeforeTheRest_data();
    void channelsGoOnAirBeforeTheRest();
    void refusedFileGoesNotOnAir();
};

void TestProjectOnAir::cleanup()
{
    ProjectController::TestSeam::setRestHook({});
}

void TestProjectOnAir::channelsGoOnAirBeforeTheRest_data()
{
    QTest::addColumn<bool>("remoteLoad");
    QTest::newRow("start") << false;
    QTest::newRow("remote LOAD") << true;
}

void TestProjectOnAir::channelsGoOnAirBeforeTheRest()
{
    QFETCH(bool, remoteLoad);
    BoardEmulator emulator;
    QVERIFY(emulator.start());
    WindowKit kit;
    kit.ini->setValue(QStringLiteral("Board/0"), WindowKit::storedBoard(emulator));
    // Kept as written: the load writes the working copy back.
    const QString original = kit.path(QStringLiteral("original.fm"));
    QVERIFY(writeFile(original, projectText("EARLY")));
    const QString project = remoteLoad ? kit.path(QStringLiteral("large.fm")) : kit.workingCopy();
    QVERIFY(QFile::copy(original, project));
    if (remoteLoad)
        QVERIFY(writeFile(kit.workingCopy(), projectText("BEFORE")));

    bool held = false;
    bool restUnread = false;
    bool onAirMeanwhile = false;
    Programmes early;
    const auto hold = [&](FMSettings& store) {
        held = true;
        restUnread = !store.rdsSources().contains(kFirstOtherSource) &&
                     store.rdsSources().contains(7) && store.rdsSources().contains(9);
        early = programmesOf(store);
        onAirMeanwhile = QTest::qWaitFor(
            [&] { return sendsSourceSeven(emulator, "EARLY") && soundOnFirstProgramme(emulator); },
            WindowKit::kWaitMs);
    };
    if (remoteLoad) {
        FMManager* window = kit.open();
        QVERIFY(QTest::qWaitFor(
            [&] { return window->board(0)->isOnline() && sendsSourceSeven(emulator, "BEFORE"); },
            WindowKit::kWaitMs));
        emulator.clearReceived();
        ProjectController::TestSeam::setRestHook(hold);
        LineClient client;
        QVERIFY(client.connectWhenGreeted(window->server()->listeningPort(), WindowKit::kWaitMs));
        client.send("LOAD " + project.toUtf8() + "\r\n");
        QVERIFY2(
            client.takeStartingWith(QStringLiteral("LOAD ")).startsWith(QStringLiteral("LOAD ok")),
            qPrintable(client.heard.join(QLatin1Char('|'))));
    } else {
        ProjectController::TestSeam::setRestHook(hold);
        kit.open();
    }
    QVERIFY(held);
    QVERIFY2(restUnread, "the rest of the project was read before the boards took it");
    QVERIFY2(onAirMeanwhile, "the board did not hear its channel while the rest was unread");

    // Read whole now: the board plays what a whole load gives it.
    const QSharedPointer<FMSettings> store = kit.window->project();
    QVERIFY(store->rdsSources().contains(kFirstOtherSource + kOtherSources - 1));
    QCOMPARE(changedProgrammes(early, programmesOf(*store)), QList<int>());
    QCOMPARE(changedProgrammes(early, programmesOfWholeLoad(original)), QList<int>());
    QVERIFY(early[0].hasRds && early[0].rds.ps == QLatin1String("EARLY"));
    QCOMPARE(early[0].rds.af, programmesOfWholeLoad(original)[0].rds.af);
    QVERIFY(!early[0].rds.af.isEmpty());
}

// A project the check refuses is never read: nothing of it reaches a board,
// which goes on with what it had.
void TestProjectOnAir::refusedFileGoesNotOnAir()
{
    BoardEmulator emulator;
    QVERIFY(emulator.start());
    WindowKit kit;
    kit.ini->setValue(QStringLiteral("Board/0"), WindowKit::storedBoard(emulator));
    QVERIFY(writeFile(kit.workingCopy(), projectText("BEFORE")));
    // A group no project has, after everything the boards would play.
    const QString broken = kit.path(QStringLiteral("broken.fm"));
    QVERIFY(writeFile(broken, projectText("BROKEN") + "[Foreign]\nx=1\n"));
    FMManager* window = kit.open();
    QVERIFY(QTest::qWaitFor(
        [&] { return window->board(0)->isOnline() && sendsSourceSeven(emulator, "BEFORE"); },
        WindowKit::kWaitMs));
    auto* files = window->findChild<ProjectController*>();
    QVERIFY(files);
    QSignalSpy channelsRead(files, &ProjectController::channelsRead);
    const QSharedPointer<FMSettings> before = window->project();
    emulator.clearReceived();

    LineClient client;
    QVERIFY(client.connectWhenGreeted(window->server()->listeningPort(), WindowKit::kWaitMs));
    client.send("LOAD " + broken.toUtf8() + "\r\n");
    QVERIFY(
        client.takeStartingWith(QStringLiteral("LOAD ")).startsWith(QStringLiteral("LOAD error")));
    QCOMPARE(channelsRead.count(), 0);
    QCOMPARE(window->project(), before);
    // A change made after the refusal reaches the board: anything the
    // refused file had put on air would have come before it.
    client.send("SET rds.7.ps AFTER\r\n");
    QVERIFY(client.takeStartingWith(QStringLiteral("SET ")).startsWith(QStringLiteral("SET ok")));
    QVERIFY(QTest::qWaitFor(
        [&] {
            const RdsTestDecoder heard = heardOnFirstProgramme(emulator);
            return heard.pi == 0xD3A7 && heard.ps == QByteArray("AFTER   ");
        },
        WindowKit::kWaitMs));
    // PS segments as group 0A and 0B carry them: address in block B, two
    // characters in block D.
    const QByteArray refused = "BROKEN  ";
    for (const BoardEmulator::Datagram& d : emulator.receivedOfType(BoardEmulator::RdsStream)) {
        for (const QByteArray& group : BoardEmulator::rdsGroups(d, 0)) {
            const RdsTestDecoder::Blocks blocks = RdsTestDecoder::unpack(group);
            if (!blocks.valid() || blocks.type() != 0)
                continue;
            const int address = blocks.data[1] & 0x3;
            const QByteArray characters{char(blocks.data[3] >> 8), char(blocks.data[3] & 0xFF)};
            QVERIFY2(address == 3 || characters != refused.mid(2 * address, 2),
                     characters.constData());
        }
    }
}

QTEST_MAIN(TestProjectOnAir)
#include "tst_projectonair.moc"
