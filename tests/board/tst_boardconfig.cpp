// What the board thread is told changed between two configurations of a
// programme: which parts it takes anew and which one command a change of
// the channel's record sends; and what it is told when it takes a snapshot
// that carries the changes of one it never took.
#include "board/BoardConfig.h"

#include <QTest>

#include <functional>

using Change = BoardConfig::Change;
using Edit = std::function<void(ProgramConfig&)>;
// Both types are registered so QTest columns and QFETCH can hold them; each difference row carries
// its edit as a callable.
Q_DECLARE_METATYPE(Edit)
Q_DECLARE_METATYPE(BoardConfig::Change)

namespace {

// Every difference row edits a copy of this one configuration, so a row's expected change comes
// from its edit alone. The three other-network entries let rows write entry 2 and append entry 3.
ProgramConfig playing()
{
    ProgramConfig config;
    config.channel.channel = 5;
    config.channel.used = true;
    config.channel.freq = 95.0;
    config.channel.idrds = 1;
    config.channel.idaudio = 1;
    config.hasRds = true;
    config.rds.ps = QStringLiteral("ONE");
    config.rds.eon = {EON(), EON(), EON()};
    config.hasAudio = true;
    return config;
}

} // namespace

class TestBoardConfig : public QObject
{
    Q_OBJECT

private slots:
    void difference_data();
    void difference();
    void mergedChanges_data();
    void mergedChanges();
    void playlistNeverTakenGoesAlong();
};

void TestBoardConfig::difference_data()
{
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<int>("parts");
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("eonEntry");
    using C = Change::Command;
    // The command column is an int, so the enum is cast here. Rows that do not touch the other
    // networks leave the entry at -1, and difference compares it in every row.
    const auto row = [](const char* name, Edit edit, int parts, C command, int entry = -1) {
        QTest::newRow(name) << edit << parts << int(command) << entry;
    };
    row(
        "nothing", [](ProgramConfig&) {}, 0, C::None);
    row(
        "volume", [](ProgramConfig& c) { c.channel.volm = 100; }, Change::Channel, C::Volume);
    // Mute set together with a volume still yields only the volume command, so mute is expected to
    // travel within it.
    row(
        "mute and volume", [](ProgramConfig& c) { c.channel.mute = true, c.channel.volm = 9; },
        Change::Channel, C::Volume);
    row(
        "gain", [](ProgramConfig& c) { c.channel.gain = -6; }, Change::Channel, C::Gain);
    row(
        "rate", [](ProgramConfig& c) { c.channel.rate = 48000; }, Change::Channel, C::Rate);
    row(
        "frequency", [](ProgramConfig& c) { c.channel.freq = 100.0; }, Change::Channel, C::Carrier);
    row(
        "deviation", [](ProgramConfig& c) { c.channel.devi = 50; }, Change::Channel, C::Full);
    // Gain and frequency each have a command of their own; changed together they need the whole
    // record.
    row(
        "gain and frequency", [](ProgramConfig& c) { c.channel.gain = -6, c.channel.freq = 99; },
        Change::Channel, C::Full);
    // The channel part is marked, but no command is expected for this change.
    row(
        "automatic rate", [](ProgramConfig& c) { c.channel.autoRate = true; }, Change::Channel,
        C::None);
    row(
        "another RDS source",
        [](ProgramConfig& c) { c.channel.idrds = 2, c.rds.ps = QStringLiteral("TWO"); },
        Change::Channel | Change::Rds, C::None);
    row(
        "RDS text", [](ProgramConfig& c) { c.rds.ps = QStringLiteral("NEW"); }, Change::Rds,
        C::None);
    // Changing entry 2 reports entry 2; appending a fourth entry reports its index, 3.
    row(
        "other network 2", [](ProgramConfig& c) { c.rds.eon[2].pi = 0xD311; }, Change::Eon, C::None,
        2);
    row(
        "other network added", [](ProgramConfig& c) { c.rds.eon.append(EON()); }, Change::Eon,
        C::None, 3);
    // Text and entry 0 changed together give the RDS part alone with entry -1, so taking RDS anew
    // covers the other network as well.
    row(
        "text and other network",
        [](ProgramConfig& c) { c.rds.ps = QStringLiteral("NEW"), c.rds.eon[0].ta = 1; },
        Change::Rds, C::None);
    row(
        "RDS source gone", [](ProgramConfig& c) { c.hasRds = false, c.rds = RDSSource(); },
        Change::Rds, C::None);
    row(
        "TMC service", [](ProgramConfig& c) { c.tmcId = 2, c.tmc.name = QStringLiteral("T"); },
        Change::Tmc, C::None);
    row(
        "tone", [](ProgramConfig& c) { c.audio.frq1 = 1000; }, Change::Audio, C::None);
    row(
        "playlist's files",
        [](ProgramConfig& c) { c.playlistId = 1, c.files = {QStringLiteral("/a.wav")}; },
        Change::Files, C::None);
}

void TestBoardConfig::difference()
{
    QFETCH(Edit, edit);
    QFETCH(int, command);
    const ProgramConfig before = playing();
    ProgramConfig after = before;
    edit(after);
    const Change change = BoardConfig::difference(before, after);
    QTEST(int(change.parts), "parts");
    QCOMPARE(int(change.command), command);
    QTEST(change.eonEntry, "eonEntry");
}

void TestBoardConfig::mergedChanges_data()
{
    QTest::addColumn<Change>("older");
    QTest::addColumn<Change>("newer");
    QTest::addColumn<Change>("merged");
    using C = Change::Command;
    // Builds one expected change. parts is narrowed to a byte, and eonEntry and jumpTo default to
    // -1 for rows that carry neither part.
    const auto change = [](int parts, C command = C::None, int eon = -1, int jump = -1) {
        Change c;
        c.parts = quint8(parts);
        c.command = command;
        c.eonEntry = eon;
        c.jumpTo = jump;
        return c;
    };
    QTest::newRow("a change of another part is kept")
        << change(Change::Rds) << change(Change::Channel, C::Gain)
        << change(Change::Rds | Change::Channel, C::Gain);
    // A newer channel change with no command does not wipe out the older gain, which still has to
    // be sent.
    QTest::newRow("gain, then nothing to send: the gain goes out")
        << change(Change::Channel, C::Gain) << change(Change::Channel)
        << change(Change::Channel, C::Gain);
    // Two different commands pending at once fall back to sending the whole record.
    QTest::newRow("gain, then volume: the whole record")
        << change(Change::Channel, C::Gain) << change(Change::Channel, C::Volume)
        << change(Change::Channel, C::Full);
    QTest::newRow("gain twice: one gain")
        << change(Change::Channel, C::Gain) << change(Change::Channel, C::Gain)
        << change(Change::Channel, C::Gain);
    // Older entry 2 and newer entry 1 merge to 1, the lower index of the two.
    QTest::newRow("other networks from the first entry changed")
        << change(Change::Eon, C::None, 2) << change(Change::Eon, C::None, 1)
        << change(Change::Eon, C::None, 1);
    QTest::newRow("a jump is kept") << change(Change::Jump, C::None, -1, 4) << change(Change::Rds)
                                    << change(Change::Jump | Change::Rds, C::None, -1, 4);
    // New files drop the pending jump: both the Jump part and its target go.
    QTest::newRow("a jump within files replaced is void")
        << change(Change::Jump, C::None, -1, 4) << change(Change::Files)
        << change(Change::Files, C::None, -1, -1);
    QTest::newRow("the newer jump wins")
        << change(Change::Jump, C::None, -1, 4) << change(Change::Jump, C::None, -1, 2)
        << change(Change::Jump, C::None, -1, 2);
    QTest::newRow("a new project stays one")
        << change(Change::Project) << change(Change::Channel, C::Volume)
        << change(Change::Project | Change::Channel, C::Volume);
}

void TestBoardConfig::mergedChanges()
{
    QFETCH(Change, older);
    QFETCH(Change, newer);
    QFETCH(Change, merged);
    // older is passed first and newer second. Rows such as the newer jump winning depend on that
    // order.
    const Change change = Change::merged(older, newer);
    QCOMPARE(int(change.parts), int(merged.parts));
    QCOMPARE(int(change.command), int(merged.command));
    // eonEntry and jumpTo are compared only when the merged change carries that part, so other
    // rows may leave them at any value.
    if (merged.has(Change::Eon))
        QCOMPARE(change.eonEntry, merged.eonEntry);
    if (merged.has(Change::Jump))
        QCOMPARE(change.jumpTo, merged.jumpTo);
}

// The files a snapshot never taken gave a decoder go along in the next,
// unless that one has newer files of its own.
void TestBoardConfig::playlistNeverTakenGoesAlong()
{
    // Decoder 0's files exist only in older, and decoder 1's exist in both. After takeChangesOf,
    // decoder 0 gets older's flag and list, while decoder 1 keeps newer's own list.
    BoardConfig older;
    BoardConfig newer;
    older.changes[0].parts = Change::Files;
    older.playlists[0] = std::make_unique<QStringList>(QStringList{QStringLiteral("/a.wav")});
    older.changes[1].parts = Change::Files;
    older.playlists[1] = std::make_unique<QStringList>(QStringList{QStringLiteral("/b.wav")});
    newer.changes[1].parts = Change::Files;
    newer.playlists[1] = std::make_unique<QStringList>(QStringList{QStringLiteral("/c.wav")});
    newer.takeChangesOf(older);
    QVERIFY(newer.changes[0].has(Change::Files));
    // The pointer is checked before the next line dereferences it.
    QVERIFY(newer.playlists[0]);
    QCOMPARE(*newer.playlists[0], QStringList{QStringLiteral("/a.wav")});
    QCOMPARE(*newer.playlists[1], QStringList{QStringLiteral("/c.wav")});
}

// The GUI-less main needs no display; the .moc include builds the meta-object for the Q_OBJECT
// class defined in this file.
QTEST_GUILESS_MAIN(TestBoardConfig)
#include "tst_boardconfig.moc"
