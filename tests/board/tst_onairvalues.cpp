// What the store confirms is what the board emulator receives: value texts
// of the channel keys, read by one rule and stored in their normal form, and
// carriers, which never leave for a frequency outside the band in force.
#include "BoardFixture.h"
#include "board/BandTable.h"
#include "board/BoardCommand.h"

#include <QTest>

#include <algorithm>
#include <climits>
#include <optional>

namespace {

constexpr int kWaitMs = 30000;
constexpr int kChannel = 5;
// Set after each refused text: once the board has its volume, it has had
// every command built before it.
constexpr int kMarkerVolume = 77;
constexpr int kMarkerGain = -7;
// KXWB carrier words count in 2^24 steps of 33.75 MHz from the oscillator.
constexpr double kKxwbStepsPerMHz = 16777216.0 / 33.75;

using Emu = BoardEmulator;

const QByteArray kProject = "[board]\nband=0\n[channel.5]\nused=1\nfreq=95.0\nvolm=40\n";

// The newest sequence number the board has seen: what is built later has a
// higher one (a resent command keeps its own).
quint32 lastSequence(const BoardEmulator& emulator)
{
    quint32 last = 0;
    for (const Emu::Datagram& d : emulator.receivedOfType(Emu::Command))
        last = std::max(last, d.sequence);
    return last;
}

// The item a tag last had in a command up to a sequence number.
QByteArray itemUpTo(const BoardEmulator& emulator, int programme, quint16 tag, quint32 sequence)
{
    QByteArray item;
    quint32 newest = 0;
    for (const Emu::Datagram& d : emulator.commandsTo(programme)) {
        if (d.sequence <= sequence && d.sequence >= newest && d.tags().contains(tag)) {
            newest = d.sequence;
            item = d.item(tag);
        }
    }
    return item;
}

QByteArray word16(quint16 value)
{
    QByteArray bytes;
    bytes.append(char(value >> 8)).append(char(value & 0xFF));
    return bytes;
}

// The frequency a KXWB board makes of a carrier item (24-bit signed word,
// section byte) under a band's oscillators.
double carrierMHz(const QByteArray& item, const BandTable& band)
{
    const quint32 raw = (quint32(quint8(item[1])) << 16) | (quint32(quint8(item[2])) << 8) |
                        quint32(quint8(item[3]));
    const qint32 word = (raw & 0x800000) ? qint32(raw) - 0x1000000 : qint32(raw);
    const double lo = item[4] == 0 ? band.lo0 : band.lo1;
    return lo + word / kKxwbStepsPerMHz;
}

// The last full command to a programme: whether it switches the channel on
// and the carrier item it holds (empty when none).
struct FullCommand
{
    bool on = false;
    QByteArray carrier;
};

std::optional<FullCommand> lastFullCommand(const BoardEmulator& emulator, int programme,
                                           quint32 afterSequence)
{
    std::optional<FullCommand> last;
    for (const Emu::Datagram& d : emulator.commandsTo(programme)) {
        if (d.sequence <= afterSequence || !d.tags().contains(BoardCommand::kProgramConfig))
            continue;
        last = FullCommand{d.item(BoardCommand::kProgramConfig).at(0) != 0,
                           d.item(BoardCommand::kCarrier)};
    }
    return last;
}

} // namespace

class TestOnAirValues : public QObject
{
    Q_OBJECT

private slots:
    void keyTextsReachTheBoardAsStored_data();
    void keyTextsReachTheBoardAsStored();
    void noCarrierOutsideTheBand();
};

void TestOnAirValues::keyTextsReachTheBoardAsStored_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    // Empty: refused, the stored value and the board stay as they were.
    QTest::addColumn<QString>("stored");
    QTest::addColumn<quint16>("tag");
    QTest::addColumn<QByteArray>("item"); // the item the board receives
    using C = BoardCommand;
    const QByteArray none;
    const auto config = [](char used, char stereo, char emph) {
        return QByteArray{} + used + stereo + '\0' + emph;
    };
    QTest::newRow("gain -30") << "gain"
                              << "-30"
                              << "-30" << quint16(C::kGain) << word16(C::gain(-30));
    QTest::newRow("gain +5 is no gain above 0 dB") << "gain"
                                                   << "+5"
                                                   << "" << quint16(C::kGain) << none;
    QTest::newRow("gain -30.0 is not full power") << "gain"
                                                  << "-30.0"
                                                  << "" << quint16(C::kGain) << none;
    QTest::newRow("gain -59.5") << "gain"
                                << "-59.5"
                                << "" << quint16(C::kGain) << none;
    QTest::newRow("gain with a blank around") << "gain"
                                              << " -12 "
                                              << "-12" << quint16(C::kGain) << word16(C::gain(-12));
    QTest::newRow("volume 99") << "volm"
                               << "99"
                               << "99" << quint16(C::kVolume) << word16(C::volume(false, 99));
    QTest::newRow("volume 99.9 is not muted") << "volm"
                                              << "99.9"
                                              << "" << quint16(C::kVolume) << none;
    QTest::newRow("volume 1e2") << "volm"
                                << "1e2"
                                << "" << quint16(C::kVolume) << none;
    QTest::newRow("deviation 50") << "devi"
                                  << "50"
                                  << "50" << quint16(C::kDeviation)
                                  << word16(C::deviation(BoardType::KXWB, 50));
    QTest::newRow("deviation 75.5 is not 0 kHz") << "devi"
                                                 << "75.5"
                                                 << "" << quint16(C::kDeviation) << none;
    QTest::newRow("pre-emphasis 2") << "emph"
                                    << "2"
                                    << "2" << quint16(C::kProgramConfig) << config(1, 1, 2);
    QTest::newRow("pre-emphasis 1.5 is not none") << "emph"
                                                  << "1.5"
                                                  << "" << quint16(C::kProgramConfig) << none;
    QTest::newRow("sample rate 48000")
        << "rate"
        << "48000"
        << "48000" << quint16(C::kRate)
        << QByteArray(1, char(C::rateCode(48000))) + QByteArray(4, '\0');
    QTest::newRow("sample rate 48000.0") << "rate"
                                         << "48000.0"
                                         << "" << quint16(C::kRate) << none;
    QTest::newRow("used 0") << "used"
                            << "0"
                            << "0" << quint16(C::kProgramConfig) << config(0, 1, 1);
    QTest::newRow("used FALSE") << "used"
                                << "FALSE"
                                << "0" << quint16(C::kProgramConfig) << config(0, 1, 1);
    QTest::newRow("used off does not switch on") << "used"
                                                 << "off"
                                                 << "" << quint16(C::kProgramConfig) << none;
    QTest::newRow("used no") << "used"
                             << "no"
                             << "" << quint16(C::kProgramConfig) << none;
    QTest::newRow("used 2") << "used"
                            << "2"
                            << "" << quint16(C::kProgramConfig) << none;
    QTest::newRow("mono True") << "mono"
                               << "True"
                               << "1" << quint16(C::kProgramConfig) << config(1, 0, 1);
    QTest::newRow("mono yes") << "mono"
                              << "yes"
                              << "" << quint16(C::kProgramConfig) << none;
    QTest::newRow("mute 1") << "mute"
                            << "1"
                            << "1" << quint16(C::kVolume) << word16(0);
    QTest::newRow("mute on") << "mute"
                             << "on"
                             << "" << quint16(C::kVolume) << none;
}

void TestOnAirValues::keyTextsReachTheBoardAsStored()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, stored);
    QFETCH(quint16, tag);
    QFETCH(QByteArray, item);
    BoardFixture f;
    auto settings = f.project(kProject);
    QVERIFY(f.bringOnline(settings));
    const QString key = QStringLiteral("channel.%1.%2").arg(kChannel).arg(field);
    const QVariant before = settings->get(key);
    // The settings of going online are out before the change is made.
    QVERIFY(f.settle());
    const quint32 sequence = lastSequence(*f.emulator);

    const int code = settings->set(key, text);
    if (stored.isEmpty()) {
        QCOMPARE(code, int(FMSettings::OutOfRange));
        QCOMPARE(settings->get(key).toString(), before.toString());
        // A later change reaches the board; the item of the refused text is
        // the same in everything sent up to it.
        const QByteArray itemBefore = itemUpTo(*f.emulator, kChannel, tag, sequence);
        QVERIFY(!itemBefore.isEmpty());
        const bool volumeField = tag == BoardCommand::kVolume;
        const QString marker =
            QStringLiteral("channel.%1.%2").arg(kChannel).arg(volumeField ? "gain" : "volm");
        const int markerValue = volumeField ? kMarkerGain : kMarkerVolume;
        const quint16 markerTag = volumeField ? BoardCommand::kGain : BoardCommand::kVolume;
        const QByteArray markerItem =
            word16(volumeField ? BoardCommand::gain(kMarkerGain)
                               : BoardCommand::volume(false, kMarkerVolume));
        QCOMPARE(settings->set(marker, markerValue), int(FMSettings::NoError));
        QTRY_COMPARE_WITH_TIMEOUT(itemUpTo(*f.emulator, kChannel, markerTag, UINT_MAX), markerItem,
                                  kWaitMs);
        for (const Emu::Datagram& d : f.emulator->commandsTo(kChannel)) {
            if (d.sequence > sequence && d.tags().contains(tag))
                QCOMPARE(d.item(tag), itemBefore);
        }
        return;
    }
    QCOMPARE(code, int(FMSettings::NoError));
    QCOMPARE(settings->get(key).toString(), stored);
    const auto received = [&] {
        QByteArray last;
        for (const Emu::Datagram& d : f.emulator->commandsTo(kChannel)) {
            if (d.sequence > sequence && d.tags().contains(tag))
                last = d.item(tag);
        }
        return last;
    };
    QTRY_COMPARE_WITH_TIMEOUT(received(), item, kWaitMs);
}

// A project opened while on air holds used channels below, inside and above
// band 0 (one above every band); later the band changes to Japan's. Every carrier word the board
// gets lies in the band its synthesizers were set to when the word was
// built; a channel outside the band is off, and keeps its stored switch.
void TestOnAirValues::noCarrierOutsideTheBand()
{
    BoardFixture f;
    QVERIFY(f.bringOnline(f.project(kProject)));
    QTRY_VERIFY_WITH_TIMEOUT(!f.emulator->commandsTo(kChannel).isEmpty(), kWaitMs);

    auto settings = f.project("[board]\nband=0\n"
                              "[channel.1]\nused=1\nfreq=76\n"
                              "[channel.2]\nused=1\nfreq=80\n"
                              "[channel.3]\nused=1\nfreq=109\n"
                              "[channel.4]\nused=1\nfreq=100\n");
    const quint32 opened = lastSequence(*f.emulator);
    f.board->setConfig(settings);
    const auto fullAfter = [&](int channel, quint32 sequence) {
        return lastFullCommand(*f.emulator, channel, sequence);
    };
    // The old project's engines may still send a command or two before the
    // board thread takes the new one: what counts is where each channel ends.
    const auto isOff = [&](int channel, quint32 sequence) {
        const auto full = fullAfter(channel, sequence);
        return full && !full->on && full->carrier.isEmpty();
    };
    const auto isOn = [&](int channel, quint32 sequence) {
        const auto full = fullAfter(channel, sequence);
        return full && full->on && !full->carrier.isEmpty();
    };
    for (int channel : {1, 2, 3}) {
        QTRY_VERIFY_WITH_TIMEOUT(isOff(channel, opened), kWaitMs);
        QCOMPARE(settings->get(QStringLiteral("channel.%1.used").arg(channel)).toString(), "1");
    }
    // 109 MHz lies outside every band: kept as the file has it, never moved
    // to the top of the band.
    QCOMPARE(settings->get(QStringLiteral("channel.3.freq")).toString(), "109");
    QTRY_VERIFY_WITH_TIMEOUT(isOn(4, opened), kWaitMs);

    // Japan: 76 to 95 MHz. The band's own datagrams come first; what is
    // built after them carries the new band's words.
    const quint32 beforeBand = lastSequence(*f.emulator);
    int band = 1;
    int attn = 0;
    settings->setBandAttn(band, attn);
    f.board->setFMBand(band, attn);
    const auto bandSequence = [&] {
        quint32 first = 0;
        for (const Emu::Datagram& d : f.emulator->receivedOfType(Emu::Command)) {
            if (d.target == BoardCommand::kBoardTarget && d.sequence > beforeBand &&
                (first == 0 || d.sequence < first))
                first = d.sequence;
        }
        return first;
    };
    QTRY_VERIFY_WITH_TIMEOUT(bandSequence() != 0, kWaitMs);
    const quint32 switched = bandSequence();
    for (int channel : {1, 2})
        QTRY_VERIFY_WITH_TIMEOUT(isOn(channel, switched), kWaitMs);
    for (int channel : {3, 4}) {
        QTRY_VERIFY_WITH_TIMEOUT(isOff(channel, switched), kWaitMs);
        QCOMPARE(settings->get(QStringLiteral("channel.%1.used").arg(channel)).toString(), "1");
    }

    for (const Emu::Datagram& d : f.emulator->receivedOfType(Emu::Command)) {
        const QByteArray item = d.item(BoardCommand::kCarrier);
        if (d.target == BoardCommand::kBoardTarget || item.isEmpty())
            continue;
        const BandTable table = BandTable::forBand(d.sequence > switched ? 1 : 0);
        const double mhz = carrierMHz(item, table);
        QVERIFY2(mhz >= table.lower - 0.001 && mhz <= table.upper + 0.001,
                 qPrintable(QStringLiteral("channel %1: %2 MHz").arg(d.target).arg(mhz)));
    }
}

QTEST_GUILESS_MAIN(TestOnAirValues)
#include "tst_onairvalues.moc"
