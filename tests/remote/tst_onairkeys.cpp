// Every key family through the control server: what SET and ADD confirm is
// what GET answers, what the board emulator receives or the independent RDS
// decoder reads, and what the saved project loads again. A refused command
// changes nothing: not the file, not GET, not the board.
#include "../board/BoardFixture.h"
#include "EncodedGroups.h"
#include "RdsTestDecoder.h"
#include "board/BandTable.h"
#include "board/BoardCommand.h"
#include "board/RdsEncoder.h"
#include "remote/FMServer.h"
#include "settings/RDSSampleText.h"

#include "LineClient.h"
#include "LogCapture.h"

#include <QTest>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// Every check that reads the board keeps only commands whose target is this channel; it is the
// `[channel.5]` section of kProject, the one channel that project marks used.
constexpr int kChannel = 5;
// decoded() encodes this many groups for one check, and textGroups() four times as many, 4800.
constexpr int kGroups = 1200;
// Set after a refused command: once the board has this volume, it has had
// every command built before it.
constexpr int kMarkerVolume = 77;
// KXWB carrier words count in 2^24 steps of 33.75 MHz from the oscillator.
constexpr double kKxwbStepsPerMHz = 16777216.0 / 33.75;

using Emu = BoardEmulator;

// eRT in 9A, RT+ in 7A; 3A announces both and TMC; 0A, 8A and 14A have
// rates, eRT and RT+ theirs; an ODA row sends data in 5A.
const QByteArray kProject = "[board]\nband=0\nattn=-10\n"
                            "[channel.5]\nused=1\nfreq=95.0\nvolm=40\ngain=-5\nidrds=1\n"
                            "[audio.1]\nused=1\ntype=0\nfrq1=440\n"
                            "[playlist.1]\nname=Morning\n0=/music/a.wav\n"
                            "[rds.1]\nused=1\npi=d311\nps=START\nmode=1\nrtxt=200\nertg=9\n"
                            "rtgrp=7\ntmcsi=1\n"
                            "eon\\0=0 d3a0 3 1 0 0\n"
                            "oda\\0=d311 5000 4142 4344 400 400 400 400 30 0 0 0 1\n"
                            "gmin\\0=1 60 0 0 0\ngmin\\3=1 60 0 0 0\ngmin\\7=1 20 0 0 0\n"
                            "gmin\\8=1 60 0 0 0\ngmin\\9=1 30 0 0 0\ngmin\\14=1 60 0 0 0\n"
                            "[rds.2]\nused=1\npi=d312\nrtgrp=13\n"
                            "[tmc.1]\nused=1\nflag=9\nrpt=1\n0=1 0 101 12007 1\n";

// What a row expects of the air: the board's commands, the decoded groups,
// or the records the encoder and the board take.
struct Air
{
    // The fixture whose emulator receives() and carrierAt() read. boardSetTo() also reads it, and
    // the reload check passes a fresh offline fixture here.
    BoardFixture& board;
    // The settings the row changed. groups(), texts() and record() read from this, so after the
    // reload they check the loaded copy rather than the live store.
    FMSettings& store;
    // lastItem() and boardSetTo() look only at commands with a larger sequence, so a command sent
    // before the row can never satisfy a check. The reload check passes 0, which admits every
    // command.
    quint32 sequence; // the newest command before the row's
};
using Check = std::function<void(Air&)>;

// Takes the highest sequence among the Command datagrams the emulator has received. It is taken
// after settle(), so that a row's checks can start just past it.
quint32 lastSequence(const BoardEmulator& emulator)
{
    // With no commands received the result is 0, which is the same bound the reload check uses.
    quint32 last = 0;
    for (const Emu::Datagram& d : emulator.receivedOfType(Emu::Command))
        last = std::max(last, d.sequence);
    return last;
}

// Finds the item for `tag` in the newest command to `target` that is newer than `after` and
// carries that tag. It answers an empty array when no command qualifies, and QTRY_COMPARE keeps
// retrying until the expected item shows up.
QByteArray lastItem(const BoardEmulator& emulator, int target, quint16 tag, quint32 after)
{
    QByteArray item;
    quint32 newest = 0;
    for (const Emu::Datagram& d : emulator.receivedOfType(Emu::Command)) {
        // `>=` lets a later datagram in receive order win over an earlier one with the same
        // sequence. Since `after` is at least 0, any match has a sequence above `newest`'s
        // starting value.
        if (d.target == target && d.sequence > after && d.sequence >= newest &&
            d.tags().contains(tag)) {
            newest = d.sequence;
            item = d.item(tag);
        }
    }
    return item;
}

// Gives big-endian bytes, high byte first: 0x1234 becomes 0x12 then 0x34. This matches the
// two-byte gain and volume items the board commands carry.
QByteArray word16(quint16 value)
{
    QByteArray bytes;
    bytes.append(char(value >> 8)).append(char(value & 0xFF));
    return bytes;
}

// Encodes source 1 of the store for 95.0 MHz, the frequency kProject gives channel 5, and feeds
// kGroups groups to the independent decoder.
RdsTestDecoder decoded(const FMSettings& store)
{
    return encodedGroups(store, 1, 95.0, kGroups);
}

// The programme's item of a tag, once the board has it.
Check receives(quint16 tag, const QByteArray& item)
{
    // Captures tag and item by value because the lambda runs after the data row's locals are gone.
    // It retries until the newest matching item after air.sequence equals `item`, or kWaitMs
    // passes.
    return [=](Air& air) {
        QTRY_COMPARE_WITH_TIMEOUT(lastItem(*air.board.emulator, kChannel, tag, air.sequence), item,
                                  kWaitMs);
    };
}

// Reads the newest carrier item to the channel. Bytes 1 to 3 hold a signed 24-bit step count and
// byte 4 picks the oscillator. The frequency is that oscillator's value in band 0 plus steps /
// kKxwbStepsPerMHz. About 497103 steps make 1 MHz, so a word of 0 lands exactly on the oscillator.
Check carrierAt(double mhz)
{
    return [=](Air& air) {
        const auto carrier = [&] {
            const QByteArray item =
                lastItem(*air.board.emulator, kChannel, BoardCommand::kCarrier, air.sequence);
            // No carrier yet, or a short item, reads as 0.0 MHz. That fails the tolerance test, so
            // QTRY goes on waiting instead of reading past the bytes.
            if (item.size() < 5)
                return 0.0;
            // Each byte goes through quint8 before it is widened; a plain char would sign-extend
            // and spoil the upper bits of the word.
            const quint32 raw = (quint32(quint8(item[1])) << 16) | (quint32(quint8(item[2])) << 8) |
                                quint32(quint8(item[3]));
            // Bit 23 is the sign: 0xFFFFFF gives -1 and 0x800000 gives -8388608, while 0x7FFFFF
            // stays positive.
            const qint32 word = (raw & 0x800000) ? qint32(raw) - 0x1000000 : qint32(raw);
            // Carrier rows never change the band, and kProject sets band=0, so band 0's
            // oscillators are the right ones here.
            const BandTable band = BandTable::forBand(0);
            // A zero in byte 4 selects lo0; any other value selects lo1.
            return (item[4] == 0 ? band.lo0 : band.lo1) + word / kKxwbStepsPerMHz;
        };
        // The tolerance is 0.001 MHz, 1 kHz. One step is about 2 Hz (33.75 MHz / 2^24), so
        // rounding to whole steps stays well inside it.
        QTRY_VERIFY_WITH_TIMEOUT(std::fabs(carrier() - mhz) < 0.001, kWaitMs);
    };
}

// The board's own datagrams carry the band's oscillator words and the
// attenuation, as built for that band and attenuation.
Check boardSetTo(int band, int attn)
{
    // Collects the datagrams to the board's own target that are newer than the row's sequence. The
    // last two of them must equal, past the header, the two datagrams bandConfig builds for KXWB
    // with this band and attenuation.
    return [=](Air& air) {
        const auto matches = [&] {
            QList<Emu::Datagram> own;
            for (const Emu::Datagram& d : air.board.emulator->receivedOfType(Emu::Command)) {
                if (d.target == BoardCommand::kBoardTarget && d.sequence > air.sequence)
                    own.append(d);
            }
            // Fewer than two new board datagrams means the change has not fully arrived, so the
            // check answers false and QTRY retries.
            if (own.size() < 2)
                return false;
            const Emu::Datagram& last = own.last();
            // The on-air flag for the expected build is taken from the last datagram the board
            // received, so the comparison holds whether or not the board is on air.
            const bool onAir = last.item(BoardCommand::kOnAir).startsWith('\x01');
            const BoardCommand::BandConfig expected =
                BoardCommand::bandConfig(BoardType::KXWB, onAir, attn, band, 0);
            // The first kHeaderSize bytes are left out on both sides; only the payload after the
            // header must match.
            const qsizetype header = BoardCommand::kHeaderSize;
            // If bandConfig were to build other than two datagrams, the check fails rather than
            // comparing against the wrong pair.
            return expected.count == 2 &&
                   own[own.size() - 2].bytes.mid(header) ==
                       expected.datagrams[0].view().sliced(header).toByteArray() &&
                   last.bytes.mid(header) ==
                       expected.datagrams[1].view().sliced(header).toByteArray();
        };
        QTRY_VERIFY_WITH_TIMEOUT(matches(), kWaitMs);
        // Only once the board matches are the store's band and attenuation checked, so a store
        // change that never reached the board fails in the wait above.
        QCOMPARE(air.store.band(), band);
        QCOMPARE(air.store.attenuation(), attn);
    };
}

// Decodes the store afresh each time it runs, so the reload check, which hands in the loaded
// store, decodes the loaded project.
Check groups(const std::function<void(const RdsTestDecoder&)>& check)
{
    return [=](Air& air) { check(decoded(air.store)); };
}

// Used for changes that are checked in the store's records rather than on air: audio, playlists
// and some RDS fields.
Check record(const std::function<void(FMSettings&)>& check)
{
    return [=](Air& air) { check(air.store); };
}

// The groups of the source with the types of its texts given a rate and
// eRT switched on: what a channel sends of those texts once its rate table
// carries them.
RdsTestDecoder textGroups(const FMSettings& store)
{
    // A copy of source 1, so these changes reach only this decoder, and never the store or the
    // saved file.
    RDSSource source = store.rdsSource(1);
    for (int type : {2, 9, 15}) {
        source.gmin[size_t(type)].on = 1;
        source.gmin[size_t(type)].rate[0] = 60;
    }
    source.rtxt |= 0x02;
    RdsEncoder encoder;
    encoder.setSource(source, 95.0);
    RdsTestDecoder decoder;
    // 4 * kGroups, that is 4800 groups, are encoded one by one. Each group is generated into a
    // 13-byte buffer and handed straight to the decoder.
    for (int i = 0; i < 4 * kGroups; ++i) {
        quint8 out[13];
        encoder.generate(out);
        decoder.add(out);
    }
    return decoder;
}

// Like groups(), but it decodes textGroups(), so text rows see their text types given a rate and
// eRT on, whatever kProject's rate table holds.
Check texts(const std::function<void(const RdsTestDecoder&)>& check)
{
    return [=](Air& air) { check(textGroups(air.store)); };
}

// The provider name as the tuning groups of 8A carry it.
QByteArray providerName(const RdsTestDecoder& decoder)
{
    // Starts from eight zero bytes. Only tuning groups of type 8 with variant 4 or 5 fill it:
    // variant 4 fills bytes 0 to 3 and variant 5 fills bytes 4 to 7, each from blocks C and D with
    // the high byte first. A later group overwrites an earlier one, and bytes no group fills stay
    // zero.
    QByteArray name(8, '\0');
    for (const RdsTestDecoder::Blocks& g : decoder.all) {
        if (g.index() != 8)
            continue;
        const RdsTestDecoder::TmcGroup tmc = RdsTestDecoder::tmcGroup(g);
        if (!tmc.tuning || (tmc.variant != 4 && tmc.variant != 5))
            continue;
        const int at = tmc.variant == 4 ? 0 : 4;
        name[at] = char(g.data[2] >> 8);
        name[at + 1] = char(g.data[2] & 0xFF);
        name[at + 2] = char(g.data[3] >> 8);
        name[at + 3] = char(g.data[3] & 0xFF);
    }
    return name;
}

// Collects the event codes of single-group messages in type 8, skipping tuning groups. Multi-group
// messages add nothing here.
QSet<int> tmcEvents(const RdsTestDecoder& decoder)
{
    QSet<int> events;
    for (const RdsTestDecoder::Blocks& g : decoder.all) {
        if (g.index() != 8)
            continue;
        const RdsTestDecoder::TmcGroup tmc = RdsTestDecoder::tmcGroup(g);
        if (!tmc.tuning && tmc.single)
            events.insert(tmc.event);
    }
    return events;
}

// The groups the board emulator has received on stream 0, as the
// independent decoder reads them.
RdsTestDecoder receivedGroups(const BoardEmulator& emulator)
{
    // Decodes, in arrival order, every group carried on stream 0 of the RDS stream datagrams the
    // emulator received. This is what reached the board, as opposed to what the encoder makes in
    // decoded().
    RdsTestDecoder decoder;
    for (const Emu::Datagram& d : emulator.receivedOfType(Emu::RdsStream)) {
        for (const QByteArray& group : Emu::rdsGroups(d, 0))
            decoder.add(group);
    }
    return decoder;
}

// The group type (0..15, version A or B) of every group the board emulator
// has received on stream 0, in the order of arrival.
QList<int> receivedTypes(const BoardEmulator& emulator)
{
    // Groups that do not unpack as valid are listed as -1 rather than dropped. This keeps one
    // entry per received group, so counts and index positions in newOdaRowNeverStarvesTheChannel
    // count every group.
    QList<int> types;
    for (const Emu::Datagram& d : emulator.receivedOfType(Emu::RdsStream)) {
        for (const QByteArray& group : Emu::rdsGroups(d, 0)) {
            const RdsTestDecoder::Blocks g = RdsTestDecoder::unpack(group);
            types.append(g.valid() ? g.type() : -1);
        }
    }
    return types;
}

// A line sent and what the server answered to it, up to the VER sent after it.
QStringList exchanged(LineClient& client, const QByteArray& line)
{
    // VER is sent right behind the line, and the info line it answers marks the end. Everything
    // before it is the answer to `line`. An empty line sends only VER, which drains what is
    // already pending.
    client.send(line + "\r\nVER\r\n");
    return client.takeUntil(FMServer::infoLine());
}

// Reads a new client's greeting and takes back the registrations it came
// with, so that only the answers to its own lines reach it.
void dropRegistrations(LineClient& client, const FMServer& server)
{
    // The greeting is read up to its info line first. The empty exchange then takes whatever else
    // came in, and each registration the server holds is undone with UNR. Otherwise notices for
    // those keys could mix with the answers the tests compare.
    client.takeUntil(FMServer::infoLine());
    exchanged(client, QByteArray());
    for (const QString& key : server.registrations())
        exchanged(client, "UNR " + key.toUtf8());
}

// One expected line against one received line must match exactly. In every other case, each
// expected line must appear among the received ones and extra lines are allowed, as when GET of a
// whole group answers many keys. On failure the received lines are printed joined by `|`.
void answers(const QStringList& got, const QStringList& expected)
{
    if (expected.size() == 1 && got.size() == 1) {
        QCOMPARE(got, expected);
        return;
    }
    for (const QString& line : expected)
        QVERIFY2(got.contains(line), qPrintable(got.join(QLatin1Char('|'))));
}

// Writes the store first, so the file holds every accepted change. The result of writeNow() is not
// checked, and a file that cannot be opened reads as empty.
QByteArray fileText(FMSettings& store, const QString& path)
{
    store.writeNow();
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Runs against a board emulator through BoardFixture. Each test builds its own fixture from
// kProject or an edited copy of it.
class TestOnAirKeys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void confirmedIsOnAir_data();
    // Runs once for each row of confirmedIsOnAir_data. Each row has a fresh fixture, store and
    // server, so no row sees another's changes.
    void confirmedIsOnAir();
    void fileRowsOffTheAirAreKept();
    void fileRowsThatDoNotReadStayInPlace();
    void fileShortTextsPastTheirBytesGoOutCut();
    void newOdaRowNeverStarvesTheChannel();

private:
    // Lives for the whole test object, and HOME points into it for every test, so the server's
    // settings folder is created there.
    QTemporaryDir home;
};

// Runs once before any test, so each server created later finds HOME already set.
void TestOnAirKeys::initTestCase()
{
    // The server's settings folder is made under the home directory.
    qputenv("HOME", home.path().toUtf8());
}

void TestOnAirKeys::confirmedIsOnAir_data()
{
    // Columns: the line or lines sent, the exact answer to the last line, a GET line, the lines
    // that GET must answer, and the check of what reaches the air.
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QStringList>("reply");
    QTest::addColumn<QByteArray>("get");
    // The lines GET answers; a list is read through its group, whose
    // answer holds these lines among the others.
    QTest::addColumn<QStringList>("answer");
    QTest::addColumn<Check>("air"); // empty for a refused command
    using C = BoardCommand;
    // A default-constructed std::function is empty. confirmedIsOnAir tests it to choose the
    // refused branch: file unchanged, and no programme or band command sent.
    const Check refused;
    // Filled with the bounds, low then high: range.arg(-60).arg(0) reads "SET error: data out of
    // range [-60..0]".
    const QString range = QStringLiteral("SET error: data out of range [%1..%2]");

    // channel: what the programme's commands carry
    QTest::newRow("gain -12") << QByteArray("SET channel.5.gain -12")
                              << QStringList{"SET ok: channel.5.gain = -12"}
                              << QByteArray("GET channel.5.gain")
                              << QStringList{"channel.5.gain -12"}
                              << receives(C::kGain, word16(C::gain(-12)));
    // A leading plus sign is accepted, and the value is echoed normalised, without the sign.
    QTest::newRow("gain +0 is answered 0")
        << QByteArray("SET channel.5.gain +0") << QStringList{"SET ok: channel.5.gain = 0"}
        << QByteArray("GET channel.5.gain") << QStringList{"channel.5.gain 0"}
        << receives(C::kGain, word16(C::gain(0)));
    // -61 is one below the bound of -60. GET still answers kProject's gain of -5.
    QTest::newRow("gain -61") << QByteArray("SET channel.5.gain -61")
                              << QStringList{range.arg(-60).arg(0)}
                              << QByteArray("GET channel.5.gain")
                              << QStringList{"channel.5.gain -5"} << refused;
    // Both channels 4 and 5 are set by the range, and GET reads them back through a comma list.
    // The air check sees only channel 5, the kChannel target.
    QTest::newRow("gain over a range of channels")
        << QByteArray("SET channel.4-5.gain -3") << QStringList{"SET ok: channel.4-5.gain = -3"}
        << QByteArray("GET channel.4,5.gain")
        << QStringList{"channel.4.gain -3", "channel.5.gain -3"}
        << receives(C::kGain, word16(C::gain(-3)));
    // "-1" is not read as the range 0 to 1, so the whole key is unknown. Channel 1 is not in
    // kProject, and GET answers 87.5 for it.
    QTest::newRow("range -1 is no range 0-1")
        << QByteArray("SET channel.-1.freq 95") << QStringList{"SET error: key is unknown"}
        << QByteArray("GET channel.1.freq") << QStringList{"channel.1.freq 87.5"} << refused;
    // Channel 95 still answers GET, so the refusal is of a range running past the last channel,
    // not of its first member.
    QTest::newRow("range reaching past the channels")
        << QByteArray("SET channel.95-97.gain -2") << QStringList{"SET error: key is unknown"}
        << QByteArray("GET channel.95.gain") << QStringList{"channel.95.gain 0"} << refused;
    // The mantissa 9.58 times 10^1 gives 95.8. The carrier check then reads 95.8 MHz back from the
    // board's carrier word.
    QTest::newRow("frequency with an exponent")
        << QByteArray("SET channel.5.freq 9.58e1") << QStringList{"SET ok: channel.5.freq = 95.8"}
        << QByteArray("GET channel.5.freq") << QStringList{"channel.5.freq 95.8"}
        << carrierAt(95.8);
    QTest::newRow("frequency without a leading digit")
        << QByteArray("SET channel.5.freq .958e2") << QStringList{"SET ok: channel.5.freq = 95.8"}
        << QByteArray("GET channel.5.freq") << QStringList{"channel.5.freq 95.8"}
        << carrierAt(95.8);
    // 108 is the band's upper bound and is accepted. The next row shows that 108.05 is past it.
    QTest::newRow("frequency at the band's top")
        << QByteArray("SET channel.5.freq 108") << QStringList{"SET ok: channel.5.freq = 108"}
        << QByteArray("GET channel.5.freq") << QStringList{"channel.5.freq 108"}
        << carrierAt(108.0);
    QTest::newRow("frequency 108.05")
        << QByteArray("SET channel.5.freq 108.05") << QStringList{range.arg(87.5).arg(108)}
        << QByteArray("GET channel.5.freq") << QStringList{"channel.5.freq 95"} << refused;
    // The rate item is one code byte followed by four zero bytes.
    QTest::newRow("sample rate 48000")
        << QByteArray("SET channel.5.rate 48000") << QStringList{"SET ok: channel.5.rate = 48000"}
        << QByteArray("GET channel.5.rate") << QStringList{"channel.5.rate 48000"}
        << receives(C::kRate, QByteArray(1, char(C::rateCode(48000))) + QByteArray(4, '\0'));
    const QString rates =
        QStringLiteral("SET error: sample rate not one the board runs [32000 44100 48000]");
    // kProject sets no rate, and GET answers 44100 for channel 5. The error lists the three rates
    // accepted.
    QTest::newRow("sample rate 40000")
        << QByteArray("SET channel.5.rate 40000") << QStringList{rates}
        << QByteArray("GET channel.5.rate") << QStringList{"channel.5.rate 44100"} << refused;
    // 32001 is one above an accepted rate and is refused like any other rate outside the list.
    QTest::newRow("sample rate 32001")
        << QByteArray("SET channel.5.rate 32001") << QStringList{rates}
        << QByteArray("GET channel.5.rate") << QStringList{"channel.5.rate 44100"} << refused;

    // board: the board's own datagrams
    QTest::newRow("band 1") << QByteArray("SET board.band 1")
                            << QStringList{"SET ok: board.band = 1"} << QByteArray("GET board.band")
                            << QStringList{"board.band 1"} << boardSetTo(1, -10);
    // Bands run 0 to 2. Both this row and the -1 row leave kProject's band 0.
    QTest::newRow("band 5") << QByteArray("SET board.band 5") << QStringList{range.arg(0).arg(2)}
                            << QByteArray("GET board.band") << QStringList{"board.band 0"}
                            << refused;
    QTest::newRow("band -1") << QByteArray("SET board.band -1") << QStringList{range.arg(0).arg(2)}
                             << QByteArray("GET board.band") << QStringList{"board.band 0"}
                             << refused;
    // -31 is the lowest attenuation accepted. -40 below it and 5 above 0 are refused with the same
    // range.
    QTest::newRow("attenuation -31")
        << QByteArray("SET board.attn -31") << QStringList{"SET ok: board.attn = -31"}
        << QByteArray("GET board.attn") << QStringList{"board.attn -31"} << boardSetTo(0, -31);
    QTest::newRow("attenuation -40")
        << QByteArray("SET board.attn -40") << QStringList{range.arg(-31).arg(0)}
        << QByteArray("GET board.attn") << QStringList{"board.attn -10"} << refused;
    QTest::newRow("attenuation 5")
        << QByteArray("SET board.attn 5") << QStringList{range.arg(-31).arg(0)}
        << QByteArray("GET board.attn") << QStringList{"board.attn -10"} << refused;

    // audio and playlist: the records the decoder thread takes
    QTest::newRow("tone 1000 Hz") << QByteArray("SET audio.1.frq1 1000")
                                  << QStringList{"SET ok: audio.1.frq1 = 1000"}
                                  << QByteArray("GET audio.1.frq1")
                                  << QStringList{"audio.1.frq1 1000"} << record([](FMSettings& s) {
                                         QCOMPARE(s.audioSource(1).frq1, quint16(1000));
                                     });
    // Audio frequencies are refused in exponent form with the range error, although channel
    // frequencies take exponents. The stored 440 stays.
    QTest::newRow("tone 1e3 Hz") << QByteArray("SET audio.1.frq1 1e3")
                                 << QStringList{range.arg(10).arg(22000)}
                                 << QByteArray("GET audio.1.frq1")
                                 << QStringList{"audio.1.frq1 440"} << refused;
    // kProject's playlist has item 0, so the added file becomes item 1.
    QTest::newRow("playlist file")
        << QByteArray("ADD playlist.1 /music/b.wav") << QStringList{"ADD ok: playlist.1"}
        << QByteArray("GET playlist.1") << QStringList{"playlist.1.1 /music/b.wav"}
        << record([](FMSettings& s) {
               QCOMPARE(s.playlists().value(1).items.value(1), QStringLiteral("/music/b.wav"));
           });

    // rds: the groups an independent decoder reads
    QTest::newRow("PS") << QByteArray("SET rds.1.ps Radio")
                        << QStringList{"SET ok: rds.1.ps = Radio"} << QByteArray("GET rds.1.ps")
                        << QStringList{"rds.1.ps Radio"} << groups([](const RdsTestDecoder& d) {
                               QCOMPARE(d.ps, QByteArray("Radio   "));
                           });
    // UTF-8 text whose characters E.1 lacks is refused, and PS stays START.
    QTest::newRow("PS the table E.1 cannot carry")
        << QByteArray("SET rds.1.ps \xe6\x97\xa5\xe6\x9c\xac")
        << QStringList{"SET error: text has characters the coding E.1 cannot carry"}
        << QByteArray("GET rds.1.ps") << QStringList{"rds.1.ps START"} << refused;
    // A coding name the encoder does not know is refused for both the RadioText coding and the eRT
    // coding. GET answers 0 for each.
    QTest::newRow("unknown RadioText coding")
        << QByteArray("SET rds.1.crt NoSuchCodec")
        << QStringList{"SET error: no character coding the encoder knows"}
        << QByteArray("GET rds.1.crt") << QStringList{"rds.1.crt 0"} << refused;
    QTest::newRow("unknown eRT codec")
        << QByteArray("SET rds.1.enc NoSuchCodec")
        << QStringList{"SET error: no character coding the encoder knows"}
        << QByteArray("GET rds.1.enc") << QStringList{"rds.1.enc 0"} << refused;
    // The codec name is stored as given and answered back under the same name.
    QTest::newRow("eRT codec UTF-16BE")
        << QByteArray("SET rds.1.enc UTF-16BE") << QStringList{"SET ok: rds.1.enc = UTF-16BE"}
        << QByteArray("GET rds.1.enc") << QStringList{"rds.1.enc UTF-16BE"}
        << record([](FMSettings& s) { QCOMPARE(s.rdsSource(1).enc, QByteArray("UTF-16BE")); });
    // The "0x" prefix and the upper case are accepted, and the PI is answered in lower-case hex
    // without a prefix.
    QTest::newRow("PI with a prefix")
        << QByteArray("SET rds.1.pi 0xD3FE") << QStringList{"SET ok: rds.1.pi = d3fe"}
        << QByteArray("GET rds.1.pi") << QStringList{"rds.1.pi d3fe"}
        << groups([](const RdsTestDecoder& d) { QCOMPARE(d.pi, quint16(0xD3FE)); });
    QTest::newRow("PI with a sign")
        << QByteArray("SET rds.1.pi +d3fd") << QStringList{"SET ok: rds.1.pi = d3fd"}
        << QByteArray("GET rds.1.pi") << QStringList{"rds.1.pi d3fd"}
        << groups([](const RdsTestDecoder& d) { QCOMPARE(d.pi, quint16(0xD3FD)); });
    // Hex 10000 is one past ffff, the largest PI.
    QTest::newRow("PI 10000") << QByteArray("SET rds.1.pi 10000")
                              << QStringList{"SET error: data out of range [0..ffff]"}
                              << QByteArray("GET rds.1.pi") << QStringList{"rds.1.pi d311"}
                              << refused;
    // The decoder's ODA tables are keyed at twice the group number here: 24 for 12A, 18 for 9A, 10
    // for 5A. 0x6552 is the AID eRT announces.
    QTest::newRow("eRT in 12A") << QByteArray("SET rds.1.ertg 12")
                                << QStringList{"SET ok: rds.1.ertg = 12"}
                                << QByteArray("GET rds.1.ertg") << QStringList{"rds.1.ertg 12"}
                                << groups([](const RdsTestDecoder& d) {
                                       QCOMPARE(d.odaAids.value(24), quint16(0x6552));
                                   });
    // kProject puts RT+ in 7A, so eRT may not move there. In the next row, RT+ may not move into
    // eRT's 9A.
    QTest::newRow("eRT in the group type of RT+")
        << QByteArray("SET rds.1.ertg 7")
        << QStringList{"SET error: group type already carries RT+"} << QByteArray("GET rds.1.ertg")
        << QStringList{"rds.1.ertg 9"} << refused;
    QTest::newRow("RT+ in the group type of eRT")
        << QByteArray("SET rds.1.rtgrp 9")
        << QStringList{"SET error: group type already carries eRT"} << QByteArray("GET rds.1.rtgrp")
        << QStringList{"rds.1.rtgrp 7"} << refused;
    // ODA rows: the group types eRT, RT+ and TMC fill are theirs.
    const QStringList odaRow{"rds.1.oda.0 d311 5000 4142 4344 400 400 400 400 30 0 0 0 1"};
    // kProject puts eRT in 9A. This row and the two after it refuse an added row in any type that
    // eRT, RT+ or TMC fills.
    QTest::newRow("ODA row in the group type of eRT")
        << QByteArray("ADD rds.1.oda. d311 9000 4142 4344 400 400 400 400 60 0 0 0 1")
        << QStringList{"ADD error: rds.1.oda. group type already carries eRT"}
        << QByteArray("GET rds.1") << odaRow << refused;
    QTest::newRow("ODA row in the group type of RT+")
        << QByteArray("ADD rds.1.oda. d311 7000 4142 4344 400 400 400 400 60 0 0 0 1")
        << QStringList{"ADD error: rds.1.oda. group type already carries RT+"}
        << QByteArray("GET rds.1") << odaRow << refused;
    QTest::newRow("ODA row in 8A, which TMC fills")
        << QByteArray("ADD rds.1.oda. d311 8000 4142 4344 400 400 400 400 60 0 0 0 1")
        << QStringList{"ADD error: rds.1.oda. group type already carries TMC"}
        << QByteArray("GET rds.1") << odaRow << refused;
    // SET on the existing row is refused just like ADD, and the row keeps its 5A.
    QTest::newRow("ODA row set into the group type of eRT")
        << QByteArray("SET rds.1.oda.0 d311 9000 4142 4344 400 400 400 400 30 0 0 0 1")
        << QStringList{"SET error: group type already carries eRT"} << QByteArray("GET rds.1")
        << odaRow << refused;
    // The check looks for a type-12 group whose blocks C and D carry the row's two data words.
    QTest::newRow("ODA row in 12A, which nothing fills")
        << QByteArray("ADD rds.1.oda. d311 c000 5758 595a 400 400 400 400 30 0 0 0 1")
        << QStringList{"ADD ok: rds.1.oda."} << QByteArray("GET rds.1")
        << QStringList{"rds.1.oda.1 d311 c000 5758 595a 400 400 400 400 30 0 0 0 1"}
        << groups([](const RdsTestDecoder& d) {
               const bool sent =
                   std::any_of(d.all.cbegin(), d.all.cend(), [](const RdsTestDecoder::Blocks& g) {
                       return g.index() == 12 && g.data[2] == 0x5758 && g.data[3] == 0x595A;
                   });
               QVERIFY(sent);
           });
    // The announcement in 3A and the kProject row that sends in 5A both go out, and eRT's own
    // announcement is not displaced.
    QTest::newRow("3A row announcing the application of 5A")
        << QByteArray("ADD rds.1.oda. d311 300a 0 7a5c 400 400 400 400 20 0 0 0 1")
        << QStringList{"ADD ok: rds.1.oda."} << QByteArray("GET rds.1")
        << QStringList{"rds.1.oda.1 d311 300a 0 7a5c 400 400 400 400 20 0 0 0 1"}
        << groups([](const RdsTestDecoder& d) {
               QCOMPARE(d.odaAids.value(10), quint16(0x7A5C));
               QVERIFY(d.counts.value(5) > 0);
               QCOMPARE(d.odaAids.value(18), quint16(0x6552)); // eRT's own 3A goes on
           });
    // eRT and RT+ moved to a type without a rate take their rate along.
    QTest::newRow("eRT moved to 13A takes its rate")
        << QByteArray("SET rds.1.ertg 13") << QStringList{"SET ok: rds.1.ertg = 13"}
        << QByteArray("GET rds.1") << QStringList{"rds.1.ertg 13", "rds.1.gmin.13 1 30 0 0 0"}
        << groups([](const RdsTestDecoder& d) {
               QCOMPARE(d.odaAids.value(26), quint16(0x6552));
               QVERIFY(d.counts.value(13) > 0);
               QCOMPARE(d.counts.value(9), 0);
           });
    // RT+ takes 7A's rate of 20, and type 7 stops.
    QTest::newRow("RT+ moved to 11A takes its rate")
        << QByteArray("SET rds.1.rtgrp 11") << QStringList{"SET ok: rds.1.rtgrp = 11"}
        << QByteArray("GET rds.1") << QStringList{"rds.1.rtgrp 11", "rds.1.gmin.11 1 20 0 0 0"}
        << groups([](const RdsTestDecoder& d) {
               QCOMPARE(d.odaAids.value(22), quint16(0x4BD7));
               QVERIFY(d.counts.value(11) > 0);
               QCOMPARE(d.counts.value(7), 0);
           });
    // kProject's ODA row sends in 5A, so eRT may not move there.
    QTest::newRow("eRT in the group type of an ODA row")
        << QByteArray("SET rds.1.ertg 5")
        << QStringList{"SET error: group type already carries an ODA row"}
        << QByteArray("GET rds.1.ertg") << QStringList{"rds.1.ertg 9"} << refused;
    // The paging code has five bits: 31 is the largest accepted value, and 32 is refused with
    // [0..31].
    QTest::newRow("paging code 31")
        << QByteArray("SET rds.1.page 31") << QStringList{"SET ok: rds.1.page = 31"}
        << QByteArray("GET rds.1.page") << QStringList{"rds.1.page 31"}
        << record([](FMSettings& s) { QCOMPARE(int(s.rdsSource(1).page), 31); });
    QTest::newRow("paging code 32, past its five bits")
        << QByteArray("SET rds.1.page 32") << QStringList{range.arg(0).arg(31)}
        << QByteArray("GET rds.1.page") << QStringList{"rds.1.page 0"} << refused;
    // "true" is accepted, and it is stored and echoed as 1.
    QTest::newRow("log files on as true")
        << QByteArray("SET rds.1.fused true") << QStringList{"SET ok: rds.1.fused = 1"}
        << QByteArray("GET rds.1.fused") << QStringList{"rds.1.fused 1"}
        << record([](FMSettings& s) { QVERIFY(s.rdsSource(1).fused); });
    // The sign on the rate is dropped in the answer. Type 14 already had a rate in kProject, and
    // this checks it still goes out.
    QTest::newRow("group rates with signs")
        << QByteArray("SET rds.1.gmin.14 1 +30 0 0 0")
        << QStringList{"SET ok: rds.1.gmin.14 = 1 30 0 0 0"} << QByteArray("GET rds.1")
        << QStringList{"rds.1.gmin.14 1 30 0 0 0"}
        << groups([](const RdsTestDecoder& d) { QVERIFY(d.counts.value(14) > 0); });
    // kProject has EON row 0, so this one becomes row 1. Its PI is answered in lower case, and the
    // decoder finds PTY 6 under PI 0xD3A2.
    QTest::newRow("EON row") << QByteArray("ADD rds.1.eon. 0 D3A2 6 1 0 0")
                             << QStringList{"ADD ok: rds.1.eon."} << QByteArray("GET rds.1")
                             << QStringList{"rds.1.eon.1 0 d3a2 6 1 0 0"}
                             << groups([](const RdsTestDecoder& d) {
                                    QCOMPARE(d.eon.value(0xD3A2).pty, 6);
                                });
    // The error names the field by number and name, and kProject's row 0 stays as it was.
    QTest::newRow("EON row with PI zzzz")
        << QByteArray("ADD rds.1.eon. 0 zzzz 6 1 0 0")
        << QStringList{"ADD error: rds.1.eon. field 2 (PI): data out of range [0..ffff]"}
        << QByteArray("GET rds.1") << QStringList{"rds.1.eon.0 0 d3a0 3 1 0 0"} << refused;

    // texts: what SET confirms goes out whole
    const QString text64 = QString(64, QLatin1Char('R'));
    // At exactly 64 characters the whole RadioText goes out. texts() decodes with the text types
    // given a rate.
    QTest::newRow("RadioText of 64 characters")
        << ("SET rds.1.rta " + text64.toUtf8()) << QStringList{"SET ok: rds.1.rta = " + text64}
        << QByteArray("GET rds.1.rta") << QStringList{"rds.1.rta " + text64}
        << texts([=](const RdsTestDecoder& d) { QCOMPARE(d.rt, text64.toLatin1()); });
    // kProject sets no rta, so GET answers the sample text A; refused rows expect it still there.
    const QString sampleA = QStringLiteral("rds.1.rta ") + RDSSampleText::text(RDSSampleText::A);
    QTest::newRow("RadioText of 78 characters")
        << ("SET rds.1.rta " + QByteArray(78, 'R')) << QStringList{range.arg(0).arg(64)}
        << QByteArray("GET rds.1.rta") << QStringList{sampleA} << refused;
    // With the first line in place, the limit drops to 32 characters and 33 is refused.
    QTest::newRow("RadioText of 33 characters in 2B")
        << QByteArray("SET rds.1.rtxg 1\nSET rds.1.rta " + QByteArray(33, 'R'))
        << QStringList{range.arg(0).arg(32)} << QByteArray("GET rds.1.rta") << QStringList{sampleA}
        << refused;
    // In the reverse order, the stored 40 characters would not fit 32, so it is the rtxg change
    // that is refused.
    QTest::newRow("2B only would cut RadioText A")
        << QByteArray("SET rds.1.rta " + QByteArray(40, 'R') + "\nSET rds.1.rtxg 1")
        << QStringList{"SET error: rds.1.rta would be cut: data out of range [0..32]"}
        << QByteArray("GET rds.1.rtxg") << QStringList{"rds.1.rtxg 0"} << refused;
    // é takes two bytes in UTF-8, so 16 of them are 32 bytes, exactly the limit of the long PS.
    const QByteArray e16 = QString(16, QChar(0xE9)).toUtf8();
    QTest::newRow("long PS of 16 x e acute")
        << ("SET rds.1.lps " + e16) << QStringList{"SET ok: rds.1.lps = " + QString::fromUtf8(e16)}
        << QByteArray("GET rds.1.lps") << QStringList{"rds.1.lps " + QString::fromUtf8(e16)}
        << texts([=](const RdsTestDecoder& d) { QCOMPARE(d.longPs, e16); });
    // 17 × é are 34 bytes, two past 32, so the row is refused although it has fewer than 32
    // characters.
    QTest::newRow("long PS of 17 x e acute, 34 bytes")
        << ("SET rds.1.lps " + QString(17, QChar(0xE9)).toUtf8())
        << QStringList{range.arg(0).arg(32)} << QByteArray("GET rds.1.lps")
        << QStringList{"rds.1.lps RDS-1"} << refused;
    QTest::newRow("long PS of 40 characters")
        << ("SET rds.1.lps " + QByteArray(40, 'L')) << QStringList{range.arg(0).arg(32)}
        << QByteArray("GET rds.1.lps") << QStringList{"rds.1.lps RDS-1"} << refused;
    // Each character is three bytes in UTF-8: 42 of them make 126 bytes, inside the 128-byte
    // limit. Only the first 126 bytes of the sent text are compared.
    const QByteArray sun42 = QString(42, QChar(0x65E5)).toUtf8();
    QTest::newRow("eRT of 42 x sun, 126 bytes")
        << ("SET rds.1.rtc " + sun42)
        << QStringList{"SET ok: rds.1.rtc = " + QString::fromUtf8(sun42)}
        << QByteArray("GET rds.1.rtc") << QStringList{"rds.1.rtc " + QString::fromUtf8(sun42)}
        << texts([=](const RdsTestDecoder& d) {
               QCOMPARE(d.sentText(9, 0x1F, 4).left(sun42.size()), sun42);
           });
    // One more character makes 129 bytes, one past 128. GET still answers the sample text C.
    QTest::newRow("eRT of 43 x sun, 129 bytes")
        << ("SET rds.1.rtc " + QString(43, QChar(0x65E5)).toUtf8())
        << QStringList{range.arg(0).arg(128)} << QByteArray("GET rds.1.rtc")
        << QStringList{"rds.1.rtc " + RDSSampleText::text(RDSSampleText::C)} << refused;
    QTest::newRow("eRT of 141 characters")
        << ("SET rds.1.rtc " + QByteArray(141, 'E')) << QStringList{range.arg(0).arg(128)}
        << QByteArray("GET rds.1.rtc")
        << QStringList{"rds.1.rtc " + RDSSampleText::text(RDSSampleText::C)} << refused;
    // Without scrolling the PS holds 8 characters. The next row accepts ten once pss is 8.
    QTest::newRow("PS of ten letters without scrolling")
        << QByteArray("SET rds.1.ps ABCDEFGHIJ") << QStringList{range.arg(0).arg(8)}
        << QByteArray("GET rds.1.ps") << QStringList{"rds.1.ps START"} << refused;
    QTest::newRow("PS of ten letters scrolling")
        << QByteArray("SET rds.1.pss 8\nSET rds.1.ps ABCDEFGHIJ")
        << QStringList{"SET ok: rds.1.ps = ABCDEFGHIJ"} << QByteArray("GET rds.1.ps")
        << QStringList{"rds.1.ps ABCDEFGHIJ"}
        << record([](FMSettings& s) { QCOMPARE(s.rdsSource(1).ps, QStringLiteral("ABCDEFGHIJ")); });
    // Eight bytes in UTF-8, where a character takes two: four whole, or
    // refused with the room.
    const QByteArray e4 = QString(4, QChar(0xE9)).toUtf8();
    const QByteArray e5 = QString(5, QChar(0xE9)).toUtf8();
    // The coding is set first so that the PS is measured in UTF-8 bytes. The decoder reads the 8
    // bytes with no padding.
    QTest::newRow("PS of 4 x e acute in UTF-8, 8 bytes")
        << ("SET rds.1.crt UTF-8\nSET rds.1.ps " + e4)
        << QStringList{"SET ok: rds.1.ps = " + QString::fromUtf8(e4)} << QByteArray("GET rds.1.ps")
        << QStringList{"rds.1.ps " + QString::fromUtf8(e4)}
        << groups([=](const RdsTestDecoder& d) { QCOMPARE(d.ps, e4); });
    QTest::newRow("PS of 5 x e acute in UTF-8, 10 bytes")
        << ("SET rds.1.crt UTF-8\nSET rds.1.ps " + e5) << QStringList{range.arg(0).arg(8)}
        << QByteArray("GET rds.1.ps") << QStringList{"rds.1.ps START"} << refused;
    QTest::newRow("PTYN of 5 x e acute in UTF-8, 10 bytes")
        << ("SET rds.1.crt UTF-8\nSET rds.1.pn1 " + e5) << QStringList{range.arg(0).arg(8)}
        << QByteArray("GET rds.1.pn1") << QStringList{"rds.1.pn1 "} << refused;
    // The refusal leaves no new key behind: kProject's EON row 0 has no PS, and GET still finds
    // none.
    QTest::newRow("other network's PS of 5 x e acute in UTF-8, 10 bytes")
        << ("SET rds.1.crt UTF-8\nSET rds.1.eon.0.ps " + e5) << QStringList{range.arg(0).arg(8)}
        << QByteArray("GET rds.1.eon.0.ps") << QStringList{"GET error: no key rds.1/eon/0/ps"}
        << refused;
    // Switching scrolling back off would leave a ten-letter PS in an 8-character field, so the pss
    // change is refused and stays 8.
    QTest::newRow("scrolling off would cut the PS")
        << QByteArray("SET rds.1.pss 8\nSET rds.1.ps ABCDEFGHIJ\nSET rds.1.pss 0")
        << QStringList{"SET error: rds.1.ps would be cut: data out of range [0..8]"}
        << QByteArray("GET rds.1.pss") << QStringList{"rds.1.pss 8"} << refused;

    // codings: a coding that cannot carry a stored text is refused
    const QByteArray aUmlaut = QString(QChar(0xC4)).toUtf8();
    // The coding is refused, not the stored text. It stays at 0, and PS keeps its A umlaut.
    QTest::newRow("PS coding that has no A umlaut")
        << ("SET rds.1.ps " + aUmlaut + "BCDEFG\nSET rds.1.crt ISO-8859-7")
        << QStringList{"SET error: rds.1.ps has characters the coding ISO-8859-7 cannot carry"}
        << QByteArray("GET rds.1.crt") << QStringList{"rds.1.crt 0"} << refused;
    QTest::newRow("PS coding US-ASCII")
        << ("SET rds.1.ps " + aUmlaut + "BCDEFG\nSET rds.1.crt US-ASCII")
        << QStringList{"SET error: rds.1.ps has characters the coding US-ASCII cannot carry"}
        << QByteArray("GET rds.1.crt") << QStringList{"rds.1.crt 0"} << refused;
    // In ISO-8859-1 the A umlaut is the one byte 0xC4. With the six letters and one padding space,
    // the PS is eight bytes.
    QTest::newRow("PS coding that has the A umlaut")
        << ("SET rds.1.ps " + aUmlaut + "BCDEFG\nSET rds.1.crt ISO-8859-1")
        << QStringList{"SET ok: rds.1.crt = ISO-8859-1"} << QByteArray("GET rds.1.crt")
        << QStringList{"rds.1.crt ISO-8859-1"} << groups([](const RdsTestDecoder& d) {
               QCOMPARE(d.ps, QByteArray("\xc4"
                                         "BCDEFG "));
           });
    // E.1 is accepted by name for the RadioText coding, and the PS goes out unchanged as START
    // padded to eight.
    QTest::newRow("RadioText coding E.1 by name")
        << QByteArray("SET rds.1.crt E.1") << QStringList{"SET ok: rds.1.crt = E.1"}
        << QByteArray("GET rds.1.crt") << QStringList{"rds.1.crt E.1"}
        << groups([](const RdsTestDecoder& d) { QCOMPARE(d.ps, QByteArray("START   ")); });
    const QString unknownCoding =
        QStringLiteral("SET error: no character coding the encoder knows");
    // Trailing characters after a known name make it unknown.
    QTest::newRow("RadioText coding E.1junk")
        << QByteArray("SET rds.1.crt E.1junk") << QStringList{unknownCoding}
        << QByteArray("GET rds.1.crt") << QStringList{"rds.1.crt 0"} << refused;
    // E.1 is refused as the eRT coding and the long PS coding, though it is accepted for the
    // RadioText coding.
    QTest::newRow("eRT coding E.1")
        << QByteArray("SET rds.1.enc E.1") << QStringList{unknownCoding}
        << QByteArray("GET rds.1.enc") << QStringList{"rds.1.enc 0"} << refused;
    QTest::newRow("long PS coding E.1")
        << QByteArray("SET rds.1.clps E.1") << QStringList{unknownCoding}
        << QByteArray("GET rds.1.clps") << QStringList{"rds.1.clps 0"} << refused;
    QTest::newRow("eRT coding E.1junk")
        << QByteArray("SET rds.1.enc E.1junk") << QStringList{unknownCoding}
        << QByteArray("GET rds.1.enc") << QStringList{"rds.1.enc 0"} << refused;
    QTest::newRow("long PS coding UTF-8junk")
        << QByteArray("SET rds.1.clps UTF-8junk") << QStringList{unknownCoding}
        << QByteArray("GET rds.1.clps") << QStringList{"rds.1.clps 0"} << refused;
    QTest::newRow("provider name E.1 cannot carry")
        << QByteArray("SET tmc.1.spn \xe6\x97\xa5\xe6\x9c\xac")
        << QStringList{"SET error: text has characters the coding E.1 cannot carry"}
        << QByteArray("GET tmc.1.spn") << QStringList{"tmc.1.spn TMC-1"} << refused;
    // The provider name is checked from type-8 tuning groups. Bytes the name does not fill stay
    // zero in providerName().
    QTest::newRow("provider name with an A umlaut")
        << ("SET tmc.1.spn " + aUmlaut + "BC")
        << QStringList{"SET ok: tmc.1.spn = " + QString::fromUtf8(aUmlaut) + "BC"}
        << QByteArray("GET tmc.1.spn")
        << QStringList{"tmc.1.spn " + QString::fromUtf8(aUmlaut) + "BC"}
        << groups([](const RdsTestDecoder& d) {
               QCOMPARE(providerName(d), QByteArray("\xd1"
                                                    "BC\0\0\0\0\0",
                                                    8));
           });

    // eRT bits: bit 0 is the coding's UTF-8 flag
    QTest::newRow("eRT bits 0 with a UTF-8 coding")
        << QByteArray("SET rds.1.ertb 0")
        << QStringList{"SET error: bit 0 is the UTF-8 flag of the coding enc (UTF-8): must be 1"}
        << QByteArray("GET rds.1.ertb") << QStringList{"rds.1.ertb 1"} << refused;
    QTest::newRow("eRT bits 3 with a UTF-8 coding")
        << QByteArray("SET rds.1.ertb 3") << QStringList{"SET ok: rds.1.ertb = 3"}
        << QByteArray("GET rds.1.ertb") << QStringList{"rds.1.ertb 3"}
        << groups([](const RdsTestDecoder& d) { QCOMPARE(d.odaMessages.value(18), quint16(3)); });
    // Changing the coding rewrites bit 0 of the bits to 0, which both GET and the sent ODA message
    // show.
    QTest::newRow("eRT coding ISO-8859-1 clears the UTF-8 flag")
        << QByteArray("SET rds.1.enc ISO-8859-1") << QStringList{"SET ok: rds.1.enc = ISO-8859-1"}
        << QByteArray("GET rds.1.ertb") << QStringList{"rds.1.ertb 0"}
        << groups([](const RdsTestDecoder& d) { QCOMPARE(d.odaMessages.value(18), quint16(0)); });
    // Once the coding is ISO-8859-1, bits 3 would set the UTF-8 flag and are refused.
    QTest::newRow("eRT bits 3 with ISO-8859-1")
        << QByteArray("SET rds.1.enc ISO-8859-1\nSET rds.1.ertb 3")
        << QStringList{"SET error: bit 0 is the UTF-8 flag of the coding enc (ISO-8859-1): must be "
                       "0"}
        << QByteArray("GET rds.1.ertb") << QStringList{"rds.1.ertb 0"} << refused;

    // AF method A: one list of 24 alternatives, no heads of method B
    QByteArray thirty;
    for (int i = 0; i < 30; ++i)
        thirty += ' ' + QByteArray::number(880 + 5 * i);
    // Method A sends at most 24 alternatives, so 30 are refused and the method is left as it was.
    QTest::newRow("AF method A with 30 entries")
        << ("SET rds.1.afu 5\nSET rds.1.afs" + thirty)
        << QStringList{"SET error: AF method A sends at most 24 frequencies, the list has 30"}
        << QByteArray("GET rds.1.afu") << QStringList{"rds.1.afu 5"} << refused;
    // A negative entry heads a method B list. It is refused whether the list comes after the
    // method, as here, or before it, as in the next row, where afu stays at 10.
    QTest::newRow("AF method A with a head of method B")
        << QByteArray("SET rds.1.afu 5\nSET rds.1.afs -958 1000 1010")
        << QStringList{"SET error: -958 heads a list of AF method B, which method A does not send"}
        << QByteArray("GET rds.1.afu") << QStringList{"rds.1.afu 5"} << refused;
    QTest::newRow("method A over a list of method B")
        << QByteArray("SET rds.1.afs -958 1000 1010\nSET rds.1.afu 5")
        << QStringList{"SET error: -958 heads a list of AF method B, which method A does not send"}
        << QByteArray("GET rds.1.afu") << QStringList{"rds.1.afu 10"} << refused;
    // AF codes count 100 kHz steps above 87.5 MHz: 95.8 gives 83, 100.0 gives 125 and 101.0 gives
    // 135. The third value is paired with 205 in the second word.
    QTest::newRow("AF method A with three entries")
        << QByteArray("SET rds.1.afu 5\nSET rds.1.afs 958 1000 1010")
        << QStringList{"SET ok: rds.1.afs = 958 1000 1010"} << QByteArray("GET rds.1")
        << QStringList{"rds.1.afs 958 1000 1010"} << groups([](const RdsTestDecoder& d) {
               // 95.8 and 100.0 MHz in one word, 101.0 MHz with the filler
               QVERIFY(d.afWords.contains(quint16(83 << 8 | 125)));
               QVERIFY(d.afWords.contains(quint16(135 << 8 | 205)));
           });

    // one refused instance leaves every instance as it was
    QTest::newRow("eRT over two sources, one refused")
        << QByteArray("SET rds.1,2.ertg 13")
        << QStringList{"SET error: rds.2.ertg: group type already carries RT+"}
        << QByteArray("GET rds.1,2.ertg") << QStringList{"rds.1.ertg 9", "rds.2.ertg 9"} << refused;
    // Instance 0 makes the whole list unknown, so source 1 keeps its PTY of 10.
    QTest::newRow("instance 0 in a list")
        << QByteArray("SET rds.1,0.pty 5") << QStringList{"SET error: key is unknown"}
        << QByteArray("GET rds.1.pty") << QStringList{"rds.1.pty 10"} << refused;
    // The command tried is itself a GET. It answers an error and changes nothing, so the refused
    // checks apply.
    QTest::newRow("GET reads no range -1")
        << QByteArray("GET channel.-1.freq") << QStringList{"GET error: no key channel.-1/freq"}
        << QByteArray("GET channel.1.freq") << QStringList{"channel.1.freq 87.5"} << refused;

    // tmc: the messages in 8A
    QTest::newRow("TMC message") << QByteArray("SET tmc.1.0 1 0 102 12007 1")
                                 << QStringList{"SET ok: tmc.1.0 = 1 0 102 12007 1"}
                                 << QByteArray("GET tmc.1")
                                 << QStringList{"tmc.1.0 1 0 102 12007 1"}
                                 << groups([](const RdsTestDecoder& d) {
                                        QCOMPARE(tmcEvents(d), QSet<int>{102});
                                    });
    // 70000 is past the largest event code, 2047. The row keeps event 101.
    QTest::newRow("TMC event 70000")
        << QByteArray("SET tmc.1.0 1 0 70000 12007 1")
        << QStringList{"SET error: field 3 (event): data out of range [0..2047]"}
        << QByteArray("GET tmc.1") << QStringList{"tmc.1.0 1 0 101 12007 1"} << refused;
    // Each label is 10 << 16 plus 100 to 107: 655460 to 655467. Each adds seven bytes, a space and
    // six digits.
    QByteArray labels;
    for (int i = 0; i < 8; ++i)
        labels += ' ' + QByteArray::number(10 << 16 | (100 + i));
    // Eight labels of 20 bits are 160 bits, beyond the 112 bits of the free format.
    QTest::newRow("TMC message with 8 labels of number 10")
        << ("ADD tmc.1 0 0 123 4321 1" + labels)
        << QStringList{"ADD error: tmc.1 labels take 160 bits, the free format of a message "
                       "carries 112"}
        << QByteArray("GET tmc.1") << QStringList{"tmc.1.0 1 0 101 12007 1"} << refused;
    // Dropping 3 × 7 bytes leaves five labels, 100 bits, which fit. The row becomes tmc.1.1 after
    // kProject's row 0.
    QTest::newRow("TMC message with 5 labels of number 10")
        << ("ADD tmc.1 0 0 123 4321 1" + labels.left(labels.size() - 3 * 7))
        << QStringList{"ADD ok: tmc.1"} << QByteArray("GET tmc.1")
        << QStringList{"tmc.1.1 0 0 123 4321 1" +
                       QString::fromLatin1(labels.left(labels.size() - 3 * 7))}
        << groups([](const RdsTestDecoder& d) {
               // five labels of 20 bits: the first group and four subsequent ones
               int subsequent = 0;
               // Counts groups of type 8 that are neither tuning, single, nor the first of a
               // message.
               for (const RdsTestDecoder::Blocks& g : d.all) {
                   if (g.index() != 8)
                       continue;
                   const RdsTestDecoder::TmcGroup tmc = RdsTestDecoder::tmcGroup(g);
                   if (!tmc.tuning && !tmc.single && !tmc.first)
                       ++subsequent;
               }
               QVERIFY(subsequent >= 4);
           });
    // Repeats run 1 to 50. 0 is refused, and kProject's 1 stays.
    QTest::newRow("TMC repeats 0")
        << QByteArray("SET tmc.1.rpt 0") << QStringList{range.arg(1).arg(50)}
        << QByteArray("GET tmc.1.rpt") << QStringList{"tmc.1.rpt 1"} << refused;
}

// For one row: sends the set-up lines, then the command. It compares the answer and a GET, then
// checks the air or, for a refusal, that nothing changed. Finally it loads the saved file through
// the server and checks GET and the air again.
void TestOnAirKeys::confirmedIsOnAir()
{
    QFETCH(QByteArray, command);
    QFETCH(QStringList, reply);
    QFETCH(QByteArray, get);
    QFETCH(QStringList, answer);
    QFETCH(Check, air);

    BoardFixture board;
    // The project file lives in the fixture's directory. fileText() writes and reads it through
    // `path`.
    QSharedPointer<FMSettings> store = board.project(kProject);
    const QString path = board.dir.filePath(QStringLiteral("project1.fm"));
    // The board goes online before the server exists, so the programme's first settings are
    // already on their way when commands start.
    QVERIFY(board.bringOnline(store));
    FMServer server;
    // Port 0 lets the system pick a free port, which listeningPort() reports to the client.
    server.setPort(0);
    server.setCurrentDirectory(board.dir.path());
    server.setProject(store, path);
    // As the main window does: the board takes the store's band.
    connect(&server, &FMServer::onBand, this, [&] {
        int band = store->band();
        board.board->setFMBand(band, store->attenuation());
    });
    LineClient client;
    QVERIFY(client.connectTo(server.listeningPort()));
    dropRegistrations(client, server);
    const auto exchange = [&client](const QByteArray& line) { return exchanged(client, line); };

    // The settings of going online are out before the command is sent.
    QTRY_VERIFY_WITH_TIMEOUT(!board.emulator->commandsTo(kChannel).isEmpty(), kWaitMs);
    // Lines before the last set the scene; the last is the command tried.
    QList<QByteArray> lines = command.split('\n');
    const QByteArray tried = lines.takeLast();
    for (const QByteArray& line : std::as_const(lines)) {
        const QStringList setUp = exchange(line);
        QVERIFY2(setUp.size() == 1 && setUp.first().contains(QLatin1String(" ok")),
                 qPrintable(setUp.join(QLatin1Char('|'))));
    }
    // Once the board has settled, the newest sequence and the file as written mark the state
    // before the command.
    QVERIFY(board.settle());
    const quint32 sequence = lastSequence(*board.emulator);
    const QByteArray before = fileText(*store, path);

    // The answer must equal the row's reply exactly; the GET answer may hold more lines. A failure
    // returns early so the later checks do not pile onto it.
    QCOMPARE(exchange(tried), reply);
    answers(exchange(get), answer);
    if (QTest::currentTestFailed())
        return;
    // An empty Check selects the refused branch.
    if (air) {
        Air onAir{board, *store, sequence};
        air(onAir);
        if (QTest::currentTestFailed())
            return;
    } else {
        QCOMPARE(fileText(*store, path), before);
        // Once the board has a later change, it has had all before it: no
        // programme setting and no band changed in between.
        QCOMPARE(exchange("SET channel.5.volm " + QByteArray::number(kMarkerVolume)),
                 QStringList{QStringLiteral("SET ok: channel.5.volm = %1").arg(kMarkerVolume)});
        QTRY_COMPARE_WITH_TIMEOUT(
            lastItem(*board.emulator, kChannel, BoardCommand::kVolume, sequence),
            word16(BoardCommand::volume(false, kMarkerVolume)), kWaitMs);
        // Between the sequence and the marker, there must be no datagram to the board's own
        // target, nor any command carrying gain, rate, carrier or programme configuration.
        for (const Emu::Datagram& d : board.emulator->receivedOfType(Emu::Command)) {
            if (d.sequence <= sequence)
                continue;
            QVERIFY(d.target != BoardCommand::kBoardTarget);
            for (quint16 tag : {BoardCommand::kGain, BoardCommand::kRate, BoardCommand::kCarrier,
                                BoardCommand::kProgramConfig})
                QVERIFY2(!d.tags().contains(tag), qPrintable(QString::number(tag, 16)));
        }
    }

    // The saved project loads as GET answered, and goes on air so again.
    const QString copy = board.dir.filePath(QStringLiteral("saved.fm"));
    // Writes the store so the copy holds every accepted change. Each row has its own fixture
    // directory, so saved.fm does not yet exist for QFile::copy.
    fileText(*store, path);
    QVERIFY(QFile::copy(path, copy));
    QSharedPointer<FMSettings> loaded = QSharedPointer<FMSettings>::create(copy);
    // Switching the server to the copy makes it announce the load, and the client reads up to that
    // line before the GET.
    server.setProject(loaded, copy);
    client.takeUntil(QStringLiteral("LOAD ok: ") + copy);
    answers(exchange(get), answer);
    if (QTest::currentTestFailed())
        return;
    // Board and channel checks read commands to a board that is online; the offline fixture has
    // none. So only the RDS, TMC, audio and playlist rows are checked again on the loaded store,
    // with sequence 0.
    if (air && !command.startsWith("SET board.") && !command.startsWith("SET channel.")) {
        BoardFixture offline;
        Air reloaded{offline, *loaded, 0};
        air(reloaded);
    }
}

// A file's ODA rows the encoder cannot send (a basic service's type, eRT's,
// TMC's) are the user's: kept in the store, written back as they stand,
// left off the air, and each logged once. The announcement in 3A and the
// data row beside them go out.
void TestOnAirKeys::fileRowsOffTheAirAreKept()
{
    // The first row is one the encoder can send; the other three use group types taken by eRT, TMC
    // and RadioText.
    const QByteArray rows[] = {
        "oda\\1=d311 300a 0 7a5c 400 400 400 400 20 0 0 0 1\n",    // announces 7a5c in 5A
        "oda\\2=d311 9000 5758 595a 400 400 400 400 30 0 0 0 1\n", // eRT's 9A
        "oda\\3=d311 8000 5758 595a 400 400 400 400 30 0 0 0 1\n", // TMC's 8A
        "oda\\4=d311 2000 5758 595a 400 400 400 400 30 0 0 0 1\n", // RadioText's 2A
    };
    QByteArray project = kProject;
    // The position is found once and each row is inserted at it, so the rows end up in the file in
    // reverse order, all inside `[rds.1]` before its rate rows.
    const qsizetype after = project.indexOf("gmin\\0=");
    for (const QByteArray& row : rows)
        project.insert(after, row);
    BoardFixture board;
    // Only messages beginning with this prefix are captured.
    LogCapture log(QStringLiteral("FMS: rds.1/oda/"));
    QSharedPointer<FMSettings> store = board.project(project);
    const QString path = board.dir.filePath(QStringLiteral("project1.fm"));
    // Rows 2 to 4 are logged once each while loading, and the sendable row 1 is not logged at all.
    for (int m = 2; m <= 4; ++m)
        QCOMPARE(log.texts(QStringLiteral("FMS: rds.1/oda/%1 ").arg(m)).size(), 1);
    QCOMPARE(log.texts(QStringLiteral("FMS: rds.1/oda/1 ")).size(), 0);

    // Saved and loaded again: every row as the file had it, no new line.
    const QByteArray saved = fileText(*store, path);
    for (const QByteArray& row : rows)
        QVERIFY2(saved.contains(row), row.constData());
    // kProject's own row 0 is also written back unchanged.
    QVERIFY(saved.contains("oda\\0=d311 5000 4142 4344 400 400 400 400 30 0 0 0 1\n"));
    // Cleared so that the three messages counted below come from the reload alone.
    log.clear();
    const QString copy = board.dir.filePath(QStringLiteral("saved.fm"));
    QVERIFY(QFile::copy(path, copy));
    FMSettings loaded(copy);
    // The loaded store holds the same five rows: kProject's one and the four added.
    QCOMPARE(loaded.rdsSource(1).oda, store->rdsSource(1).oda);
    QCOMPARE(loaded.rdsSource(1).oda.size(), 5);
    QCOMPARE(log.texts(QStringLiteral("FMS: rds.1/oda/")).size(), 3);

    const RdsTestDecoder d = decoded(loaded);
    QCOMPARE(d.odaAids.value(10), quint16(0x7A5C));
    QCOMPARE(d.odaAids.value(18), quint16(0x6552)); // eRT's own 3A goes on
    QVERIFY(d.counts.value(5) > 0);
    // No group of any type carries the data words 5758 and 595a of the three held rows.
    for (const RdsTestDecoder::Blocks& g : d.all)
        QVERIFY2(!(g.data[2] == 0x5758 && g.data[3] == 0x595A),
                 qPrintable(QString::number(g.index())));
}

// A file's list rows with a field that does not read within its rule (a
// PI "zzzz", an ODA rate "30.5", a TMC event past its field, an AF "abc"
// in the channel's list or another network's)
// stay in their places, each logged once: GET answers them as the file has them, the rows
// after them keep their numbers and go out on the board while the held ones
// do not, and SAVE writes every row back as it was.
void TestOnAirKeys::fileRowsThatDoNotReadStayInPlace()
{
    // The AF rows mix entries that read with ones that do not: "abc", the decimal "95.8", and in
    // the other network's list 1200.
    const QList<std::pair<QByteArray, QByteArray>> held{
        {"rds.1.eon.1", "0 zzzz 5 1 0 0"},
        {"rds.1.eon.1.ps", "BAD"},
        {"rds.1.oda.1", "d311 6000 dead dead 400 400 400 400 30.5 0 0 0 1"},
        {"tmc.1.1", "1 0 70000 12007 1"},
        {"rds.1.afs", "958 abc 1012 95.8"},
        {"rds.1.eon.2.af", "abc 958 95.8 1012 1200"}};
    // rds.1.afu 5 switches the channel's list to method A, so its AF words can be checked below.
    const QList<std::pair<QByteArray, QByteArray>> after{
        {"rds.1.eon.2", "0 d3a2 4 1 0 0"},
        {"rds.1.eon.2.ps", "GOOD"},
        {"rds.1.oda.2", "d311 b000 beef f00d 400 400 400 400 30 0 0 0 1"},
        {"tmc.1.2", "1 0 102 12007 1"},
        {"rds.1.afu", "5"}};
    // "rds.1.eon.1.ps" is the line "eon\\1\\ps=" of the group [rds.1].
    const auto line = [](const std::pair<QByteArray, QByteArray>& row) {
        // The search starts past "rds." or "tmc.", so the dot found is the one after the instance
        // number. "rds.1.eon.1.ps" becomes `eon\1\ps` and "tmc.1.1" becomes `1`. Each line then
        // reads `key=value`.
        QByteArray key = row.first.mid(row.first.indexOf('.', 4) + 1);
        key.replace('.', '\\');
        return key + '=' + row.second + '\n';
    };
    QByteArray project = kProject;
    // TMC rows go at the file's end, which is kProject's `[tmc.1]` section. The position of
    // `gmin\0=` is looked up anew each time, so the RDS rows keep their order.
    for (const auto& rows : {held, after}) {
        for (const auto& row : rows) {
            if (row.first.startsWith("tmc."))
                project.append(line(row));
            else
                project.insert(project.indexOf("gmin\\0="), line(row));
        }
    }
    BoardFixture board;
    LogCapture log(QStringLiteral("FMS: "));
    QSharedPointer<FMSettings> store = board.project(project);
    const QString path = board.dir.filePath(QStringLiteral("project1.fm"));
    // Only the three list rows are counted here; the AF rows with fields that do not read are not.
    for (const char* key : {"rds.1/eon/1 ", "rds.1/oda/1 ", "tmc.1/1 "})
        QCOMPARE(log.texts(QStringLiteral("FMS: ") + QLatin1String(key)).size(), 1);
    // GET answers every row, held or not, with the text the file has for it.
    for (const auto& rows : {held, after}) {
        for (const auto& [key, text] : rows)
            QCOMPARE(store->get(QString::fromLatin1(key)).toString(), QString::fromLatin1(text));
    }

    QVERIFY(board.bringOnline(store));
    // The check waits for all the good rows at once: the ODA row in 11A, the other network's PS
    // padded to eight, event 102, and AF words for both lists.
    const auto goodRowsOnAir = [&] {
        const RdsTestDecoder d = receivedGroups(*board.emulator);
        const bool odaRow = std::any_of(d.all.cbegin(), d.all.cend(), [](const auto& g) {
            return g.index() == 11 && g.data[2] == 0xBEEF && g.data[3] == 0xF00D;
        });
        return odaRow && d.eon.value(0xD3A2).ps == "GOOD    " && tmcEvents(d).contains(102) &&
               !d.afWords.isEmpty() && !d.eon.value(0xD3A2).afWords.isEmpty();
    };
    QTRY_VERIFY_WITH_TIMEOUT(goodRowsOnAir(), kWaitMs);
    const RdsTestDecoder d = receivedGroups(*board.emulator);
    // No 6A group goes out, the type the held ODA row would have filled.
    QCOMPARE(d.counts.value(6), 0);
    // The EON row with PI "zzzz" does not go out as a network with PI 0.
    QVERIFY(!d.eon.contains(0));
    for (const RdsTestDecoder::Eon& other : d.eon)
        QVERIFY(!other.ps.startsWith("BAD"));
    // Event 101 is kProject's row 0 and 102 is row 2 behind the held row. The held event 70000 is
    // absent.
    QCOMPARE(tmcEvents(d), QSet<int>({101, 102}));
    // Method A: the tuned 95.0 MHz and two alternatives, then 95.8 and
    // 101.2 MHz in one word; the AF fields that do not read are not sent.
    QCOMPARE(QSet<quint16>(d.afWords.cbegin(), d.afWords.cend()),
             QSet<quint16>({(224 + 3) << 8 | 75, 83 << 8 | 137}));
    // The other network's list: 95.8 and 101.2 MHz in one word, no word
    // for the fields that do not read.
    const QList<quint16> otherAfs = d.eon.value(0xD3A2).afWords;
    // Of "abc 958 95.8 1012 1200" only 958 and 1012 go out, as 83 and 137 in one word.
    QCOMPARE(QSet<quint16>(otherAfs.cbegin(), otherAfs.cend()), QSet<quint16>({83 << 8 | 137}));

    // Every row, held or after, is written back as the line the file had.
    const QByteArray saved = fileText(*store, path);
    for (const auto& rows : {held, after}) {
        for (const auto& row : rows)
            QVERIFY2(saved.contains(line(row)), line(row).constData());
    }
}

// A file's PS, PTYN and other network's PS in UTF-8, of five characters and
// nine bytes: kept as the file has them and logged once each; on air the
// eight bytes of their groups end after the last whole character.
void TestOnAirKeys::fileShortTextsPastTheirBytesGoOutCut()
{
    // "A" and four é are 9 bytes in UTF-8. What fits in 8 bytes is "A" and three é, 7 bytes,
    // padded with one space.
    const QString text = QStringLiteral("A") + QString(4, QChar(0xE9));
    const QByteArray eight = "A" + QString(3, QChar(0xE9)).toUtf8() + " ";
    QByteArray project = kProject;
    project.replace("ps=START\n", "ps=" + text.toUtf8() + '\n');
    // The UTF-8 coding is what makes these texts nine bytes. The rate row gives type 10 a share,
    // so the PTYN goes out. kProject already has EON row 0, whose PS is added here.
    project.insert(project.indexOf("gmin\\0="),
                   "crt=UTF-8\npn1=" + text.toUtf8() + "\npn2=" + text.toUtf8() +
                       "\neon\\0\\ps=" + text.toUtf8() + "\ngmin\\10=1 60 0 0 0\n");
    BoardFixture board;
    LogCapture log(QStringLiteral("FMS: "));
    QSharedPointer<FMSettings> store = board.project(project);
    const QString path = board.dir.filePath(QStringLiteral("project1.fm"));
    // Only the three short texts are counted; each logs one message when the file is read.
    for (const char* key : {"rds.1/ps ", "rds.1/pn1 ", "rds.1/eon/0/ps "})
        QCOMPARE(log.texts(QStringLiteral("FMS: ") + QLatin1String(key)).size(), 1);
    for (const char* key : {"rds.1.ps", "rds.1.pn1", "rds.1.eon.0.ps"})
        QCOMPARE(store->get(QLatin1String(key)).toString(), text);

    QVERIFY(board.bringOnline(store));
    const auto cutOnAir = [&] {
        const RdsTestDecoder d = receivedGroups(*board.emulator);
        // D3A0 is the PI of kProject's EON row 0, which now carries the nine-byte PS.
        return d.ps == eight && d.ptyn == eight && d.eon.value(0xD3A0).ps == eight;
    };
    QTRY_VERIFY_WITH_TIMEOUT(cutOnAir(), kWaitMs);

    // The saved file still holds the full nine-byte texts; only the air is cut.
    const QByteArray saved = fileText(*store, path);
    for (const QByteArray& line :
         {QByteArray("\nps="), QByteArray("\npn1="), QByteArray("\neon\\0\\ps=")})
        QVERIFY2(saved.contains(line + text.toUtf8() + '\n'), line.constData());
}

// A channel that has sent for a while takes a new ODA row through ADD: from
// its first group on, the row goes out at its rate beside the others, and
// PS (type 0) and RadioText (type 2) keep their shares of the groups; the
// row never makes up for the time before it existed. Time passes for the board and the emulator
// only as the test advances it, so what is counted is groups, not seconds.
void TestOnAirKeys::newOdaRowNeverStarvesTheChannel()
{
    // The number of groups to have on air before the row exists, and the length of the window
    // counted from its first group.
    constexpr int kHistory = 350;   // groups on air before the ADD
    constexpr int kCounted = 150;   // groups counted from the row's first one
    constexpr qint64 kStepMs = 800; // well within the board's status timeout
    // Turns the encoder's seconds per group into groups per minute, the unit of the rate table.
    constexpr double kGroupsPerMinute = 60.0 / RdsEncoder::kGroupSeconds;
    // Types 0 and 2 get their rates from the edited project; type 6 is the new row, added with a
    // rate of 100.
    const QMap<int, int> rates{{0, 200}, {2, 100}, {6, 100}}; // per minute
    QByteArray project = kProject;
    // Replaces kProject's rate row for type 0 and adds one for type 2, so PS and RadioText have
    // known shares.
    project.replace("gmin\\0=1 60 0 0 0\n", "gmin\\0=1 200 0 0 0\ngmin\\2=1 100 0 0 0\n");
    BoardFixture board;
    QSharedPointer<FMSettings> store = board.project(project);
    const QString path = board.dir.filePath(QStringLiteral("project1.fm"));
    // The board is started and its clock driven before going online, so time then moves only
    // through advance().
    board.startBoard(store);
    board.driveClock();
    QVERIFY(board.bringOnline(store));
    FMServer server;
    server.setPort(0);
    server.setProject(store, path);
    LineClient client;
    QVERIFY(client.connectTo(server.listeningPort()));
    dropRegistrations(client, server);
    const auto exchange = [&client](const QByteArray& line) { return exchanged(client, line); };

    // The board keeps a few groups ahead; each step plays some of them and
    // waits until the board has heard so and sent more.
    const auto playUntil = [&](const std::function<bool()>& done) {
        // Stops when done, or after 4 × (350 + 150) = 2000 steps. A step in which the board does
        // not make two more status requests ends the loop with false.
        for (int step = 0; step < 4 * (kHistory + kCounted) && !done(); ++step) {
            // The count before the step is kept so the wait below needs two new requests, proof
            // that the board has answered the advance.
            const int requests = board.emulator->countOfType(Emu::StatusRequest);
            board.advance(kStepMs);
            if (!QTest::qWaitFor(
                    [&] { return board.emulator->countOfType(Emu::StatusRequest) >= requests + 2; },
                    kWaitMs))
                return false;
        }
        return done();
    };
    // At least 350 groups have gone out before the ADD, and none of type 6.
    QVERIFY(playUntil([&] { return receivedTypes(*board.emulator).size() >= kHistory; }));
    QCOMPARE(receivedTypes(*board.emulator).count(6), 0);

    QCOMPARE(exchange("ADD rds.1.oda. d311 6000 5758 595a 400 400 400 400 100 0 0 0 1"),
             QStringList{"ADD ok: rds.1.oda."});
    const auto countedAfterTheRow = [&] {
        const QList<int> types = receivedTypes(*board.emulator);
        // The window opens at the row's first group, so the time before the row existed does not
        // count toward its share.
        const qsizetype first = types.indexOf(6);
        return first >= 0 && types.size() >= first + kCounted;
    };
    QVERIFY(playUntil(countedAfterTheRow));
    const QList<int> types = receivedTypes(*board.emulator);
    // Exactly 150 groups from the first type-6 group on are the ones counted.
    const QList<int> counted = types.mid(types.indexOf(6), kCounted);
    for (auto it = rates.cbegin(); it != rates.cend(); ++it) {
        // Each type needs its rate's share of the 150 groups, less a slack of two. With G groups
        // per minute, type 0 at 200 needs floor(150 × 200 / G) − 2 groups. The product is an int,
        // and the division is done in double.
        const int least = int(std::floor(kCounted * it.value() / kGroupsPerMinute)) - 2;
        QVERIFY2(counted.count(it.key()) >= least,
                 qPrintable(QStringLiteral("type %1: %2 of %3 groups, %4 asked")
                                .arg(it.key())
                                .arg(counted.count(it.key()))
                                .arg(kCounted)
                                .arg(least)));
    }
}

QTEST_MAIN(TestOnAirKeys)
#include "tst_onairkeys.moc"
