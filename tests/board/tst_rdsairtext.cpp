// The air bytes of each text of an RDS source, as the encoder's segments
// carry them, read back by the tests' own RDS decoder.
#include "RdsTestDecoder.h"

#include "board/RdsAirText.h"
#include "board/RdsEncoder.h"

#include <QTest>

// Lets a whole RDSSource travel as a QTest data column.
Q_DECLARE_METATYPE(RDSSource)

namespace {

// At 4000 groups each segment of the longest text, eRT's, is sent many times.
constexpr int kGroups = 4000; // every segment of every text many times over
constexpr int kErtGroup = 12;
// PI of the other network whose PS the EON rows carry.
constexpr quint16 kOtherPi = 0xD3A2;

// The order matters: the test routes every value from Ps on to the short-text path with text >=
// Ps, so those three must stay last.
enum Text
{
    RadioTextA,
    RadioTextB,
    LongPs,
    EnhancedA,
    Ps,
    Ptyn,
    OtherNetworkPs,
};

// A source that sends RadioText, long PS and eRT in 12A, nothing else.
RDSSource plainSource()
{
    // The encoder options for text ends and the RadioText extras are zeroed so each row sets only
    // what it tests.
    RDSSource s;
    s.endx = 0;
    s.rtxt = 0;
    s.rpb = 0;
    s.rpd = 0;
    s.ertg = kErtGroup;
    s.gmin.clear();
    // Only types 2, 15 and 12 get a rate; every other type is left off, so the decoder sees
    // nothing else.
    for (int type : {2, 15, kErtGroup}) {
        s.gmin[type].on = 1;
        s.gmin[type].rate[0] = 60;
    }
    return s;
}

// A source whose PS, PTYN and other network's PS all hold value; only the
// group type of the one the row reads is on. One PTYN name, never switched.
// Feeds a receiver the source's first kGroups groups; false when one does
// not decode.
bool decodeOnAir(const RDSSource& source, RdsTestDecoder& decoder)
{
    // A new encoder per call starts every source from its first group, so two decodes of one
    // source see the same groups.
    RdsEncoder encoder;
    encoder.setSource(source, 95.8);
    quint8 group[RdsEncoder::kGroupBytes];
    for (int i = 0; i < kGroups; ++i) {
        encoder.generate(group);
        // Stops at the first group the decoder refuses, so a caller's QVERIFY fails instead of
        // reading a partial text.
        if (!decoder.add(group))
            return false;
    }
    return true;
}

RDSSource shortTextSource(Text text, const QString& value, const QByteArray& crt)
{
    RDSSource s = plainSource();
    // The rates from plainSource are dropped so that only the short text under test is on air.
    s.gmin.clear();
    // PS goes in type 0, PTYN in 10 and the other network's PS in type 14.
    const int type = text == Ps ? 0 : text == Ptyn ? 10 : 14;
    s.gmin[type].on = 1;
    s.gmin[type].rate[0] = 60;
    s.crt = crt;
    s.ps = value;
    // Both PTYN names hold the same text with both switch values 0, so whichever name goes out
    // carries these bytes.
    s.pn1 = s.pn2 = value;
    s.rp1 = s.rp2 = 0;
    EON other;
    other.pi = kOtherPi;
    other.ps = value;
    // The source's only EON entry, so the decoder holds one other network, under kOtherPi.
    s.eon = {other};
    return s;
}

// The eight bytes of a short text as a receiver holds them.
QByteArray receivedShortText(const RdsTestDecoder& decoder, Text text)
{
    if (text == Ps)
        return decoder.ps;
    if (text == Ptyn)
        return decoder.ptyn;
    // Anything else is the other network's PS, read under kOtherPi.
    return decoder.eon.value(kOtherPi).ps;
}

// The short text's bytes as sent, read back by the decoder.
void sendsTheShortText(Text text, const RDSSource& source, const QString& air, int textSize)
{
    // Only PS has its bytes built on their own here; the PTYN and other-network rows pass -1 as
    // textSize, which is never read.
    if (text == Ps) {
        const RdsAirText::Bytes bytes = RdsAirText::ps(source);
        QCOMPARE(QString::fromLatin1(bytes.bytes.toHex()), air);
        QCOMPARE(bytes.textSize, textSize);
    }
    RdsTestDecoder decoder;
    QVERIFY(decodeOnAir(source, decoder));
    // The decoder's eight bytes must equal what was built, as hex.
    QCOMPARE(QString::fromLatin1(receivedShortText(decoder, text).toHex()), air);
}

} // namespace

class TestRdsAirText : public QObject
{
    Q_OBJECT
private slots:
    void encoderSendsTheAirBytes_data()
    {
        QTest::addColumn<int>("text");
        QTest::addColumn<RDSSource>("source");
        QTest::addColumn<QString>("air");
        QTest::addColumn<int>("textSize");

        RDSSource s = plainSource();
        s.rta = "AAA";
        // rtxg 1 puts RadioText in 2B, two bytes a segment; with the end switched on, "AAA" plus
        // 0d makes four bytes, two whole segments, while the text size stays 3.
        s.rtxg = 1;
        s.endx = 0x01;
        QTest::newRow("2B, ended, odd length") << int(RadioTextA) << s << "4141410d" << 3;
        // "AA" fills one 2B segment exactly, and with no end nothing follows it.
        s.rta = "AA";
        s.endx = 0;
        QTest::newRow("2B, not ended, whole segment") << int(RadioTextA) << s << "4141" << 2;
        s = plainSource();
        s.rtxg = 2;
        s.rta = "AB";
        s.rtb = "CD";
        // A and B rows both expect the 0d end, with endx 0x03 here where the rows before used
        // 0x01.
        s.endx = 0x03;
        QTest::newRow("2A+2B: A in 2A") << int(RadioTextA) << s << "41420d0d" << 2;
        QTest::newRow("2A+2B: B in 2B") << int(RadioTextB) << s << "43440d0d" << 2;
        s = plainSource();
        // 64 characters fill the 2A room, so no end follows even though endx asks for it.
        s.rta = QString(64, 'x');
        s.endx = 0x01;
        QTest::newRow("RadioText filling its room takes no end")
            << int(RadioTextA) << s << QString(QByteArray(64, 'x').toHex()) << 64;
        // An empty text still sends one segment, all end characters, with a text size of 0.
        s.rta = QString();
        s.endx = 0;
        QTest::newRow("empty RadioText: one segment of end characters")
            << int(RadioTextA) << s << "0d0d0d0d" << 0;

        s = plainSource();
        s.rta = "#x";
        s.crt = "UTF-16LE";
        s.endx = 0x01;
        // In UTF-16LE the end and the filler are two-byte characters, 0d00 each; "#x" goes out as
        // the two characters '#' and 'x'.
        QTest::newRow("RadioText in UTF-16LE: end and filler as characters")
            << int(RadioTextA) << s << "230078000d000d00" << 4;
        s.rta = "ABC";
        s.rtxg = 1;
        QTest::newRow("RadioText in UTF-16LE in 2B: end as a character")
            << int(RadioTextA) << s << "4100420043000d00" << 6;
        // 15 characters are 30 bytes, and the 0d00 end brings them to 32, the whole 2B room.
        s.rta = QString(15, 'z');
        QTest::newRow("RadioText in UTF-16LE in 2B: the end fills the room")
            << int(RadioTextA) << s << QString("7a00").repeated(15) + "0d00" << 30;
        // A text past its room (a project file's) is cut after its last
        // whole character.
        s = plainSource();
        // 31 of the first character are 62 bytes in UTF-8 and the last adds 3, 65 in all; the cut
        // keeps 62 bytes and 0d0d fills to 64.
        s.rta = QString(31, QChar(0xE9)) + QChar(0x65E5);
        s.crt = "UTF-8";
        QTest::newRow("RadioText in UTF-8 past its room: cut before the last character")
            << int(RadioTextA) << s << QString("c3a9").repeated(31) + "0d0d" << 65;
        s = plainSource();
        s.rta = "AB";
        s.crt = "GB18030";
        s.endx = 0x01;
        // GB18030 ends and fills with single 0d bytes, as for the one-byte tables.
        QTest::newRow("RadioText in GB18030: one-byte end and filler")
            << int(RadioTextA) << s << "41420d0d" << 2;

        s = plainSource();
        // Four bytes make one whole segment, so a further segment of 0x00 follows.
        s.lps = "ABCD";
        QTest::newRow("long PS of whole segments: one more of 0x00")
            << int(LongPs) << s << "4142434400000000" << 4;
        // 31 bytes plus a two-byte end would be 33, past long PS's 32-byte room, so the end is
        // left out and one 00 fills the room.
        s.lps = QString(31, 'y');
        s.endx = 0x10;
        s.endl = 0xE4; // two bytes in UTF-8: no room for them
        QTest::newRow("long PS end character without room")
            << int(LongPs) << s << QString(QByteArray(31, 'y').toHex() + "00") << 31;
        // 15 two-byte characters are 30 bytes and the last adds 3, 33 in all; it is cut after 30
        // and 0000 fills to 32.
        s.lps = QString(15, QChar(0xE9)) + QChar(0x65E5);
        s.endx = 0;
        QTest::newRow("long PS of 33 bytes: cut before the last character")
            << int(LongPs) << s << QString("c3a9").repeated(15) + "0000" << 33;
        s.endx = 0x10;
        // With the mark switched on, fffe comes first; "#00E9" is one escaped character, e900, so
        // mark and character make the text size of 4, and then come the 0d00 end and 0000.
        s.lps = "#00E9";
        s.clps = "UTF-16LE";
        s.boml = 1;
        s.endl = 0x0D;
        QTest::newRow("long PS in UTF-16 with mark and end")
            << int(LongPs) << s << "fffee9000d000000" << 4;

        s = plainSource();
        // Mark fffe, "AB" in four bytes and the 0d00 end fill two eRT segments; the text size of 6
        // covers mark and text but not the end.
        s.rtc = "AB";
        s.enc = "utf-16le";
        s.endx = 0x04;
        s.rtxt = 0x04;
        QTest::newRow("eRT in utf-16le with mark and end")
            << int(EnhancedA) << s << "fffe410042000d00" << 6;
        // 128 bytes fill eRT's room, so no end follows.
        s.rtc = QString(128, 'z');
        s.enc = "UTF-8";
        s.rtxt = 0;
        QTest::newRow("eRT filling its room takes no end")
            << int(EnhancedA) << s << QString(QByteArray(128, 'z').toHex()) << 128;
        // 43 three-byte characters are 129 bytes; 42 of them, 126, fit, and 0000 fills to 128.
        s.rtc = QString(43, QChar(0x65E5));
        QTest::newRow("eRT of 129 bytes: cut before the last character")
            << int(EnhancedA) << s << QString("e697a5").repeated(42) + "0000" << 129;
        // 41 three-byte characters are 123 bytes; the first four-byte character brings them to
        // 127, the second would make 131, so it is dropped whole and one 00 fills to 128.
        s.rtc = QString(41, QChar(0x65E5)) + QString::fromUtf8("\xf0\x9f\x98\x80").repeated(2);
        QTest::newRow("eRT past its room: a surrogate pair never split")
            << int(EnhancedA) << s << QString("e697a5").repeated(41) + "f09f9880" + "00" << 131;

        // The eight bytes of a short text: a longer one (a project file's)
        // goes out cut after its last whole character, spaces after it.
        const QString aAndFourE = QStringLiteral("A") + QString(4, QChar(0xE9));
        // "A" and three two-byte characters are 7 bytes; one space fills to eight, and the fourth
        // character, which would make 9, is dropped.
        const QString cutAfterThreeE = "41" + QString("c3a9").repeated(3) + "20";
        QTest::newRow("PS of 9 bytes in UTF-8: cut before the last character")
            << int(Ps) << shortTextSource(Ps, aAndFourE, "UTF-8") << cutAfterThreeE << 9;
        // "ABC" are 6 bytes in UTF-16LE and the surrogate pair needs 4 more, so the pair is
        // dropped whole and two spaces fill to eight.
        QTest::newRow("PS in UTF-16LE past its room: a surrogate pair never split")
            << int(Ps) << shortTextSource(Ps, QString::fromUtf8("ABC\xf0\x9f\x98\x80"), "UTF-16LE")
            << "4100420043002020" << 10;
        QTest::newRow("PS of ten letters in E.1: the first eight")
            << int(Ps) << shortTextSource(Ps, "ABCDEFGHIJ", "0") << "4142434445464748" << 10;
        // Exactly eight bytes go out unchanged with no space.
        QTest::newRow("PS of 8 bytes in UTF-8 goes whole")
            << int(Ps) << shortTextSource(Ps, QString(4, QChar(0xE9)), "UTF-8")
            << QString("c3a9").repeated(4) << 8;
        QTest::newRow("PTYN of 9 bytes in UTF-8: cut before the last character")
            << int(Ptyn) << shortTextSource(Ptyn, aAndFourE, "UTF-8") << cutAfterThreeE << -1;
        QTest::newRow("other network's PS of 9 bytes in UTF-8: cut before the last character")
            << int(OtherNetworkPs) << shortTextSource(OtherNetworkPs, aAndFourE, "UTF-8")
            << cutAfterThreeE << -1;
    }

    void encoderSendsTheAirBytes()
    {
        QFETCH(int, text);
        QFETCH(RDSSource, source);
        QFETCH(QString, air);
        QFETCH(int, textSize);

        // The three short texts have their own path, since their bytes are read from the decoder's
        // fields rather than from segments.
        if (text >= Ps) {
            sendsTheShortText(Text(text), source, air, textSize);
            return;
        }
        RdsAirText::Bytes bytes;
        // The defaults describe 2A RadioText: group index 2, mask 15 and four-byte segments, which
        // matches the 64-byte room of those rows.
        int index = 2;
        int mask = 15;
        int segmentBytes = 4;
        switch (text) {
        case RadioTextA:
        case RadioTextB: {
            const int which = text == RadioTextB ? 1 : 0;
            bytes = RdsAirText::radioText(source, which, {});
            // A width of 2 means 2B, read from index 18 at two bytes a segment.
            const bool versionB = RdsAirText::radioTextWidth(source, which) == 2;
            index = versionB ? 18 : 2;
            segmentBytes = versionB ? 2 : 4;
            break;
        }
        case LongPs:
            bytes = RdsAirText::longPs(source);
            // Long PS is read from index 15 with mask 7: eight four-byte segments, its 32-byte
            // room.
            index = 15;
            mask = 7;
            break;
        default:
            // Only eRT is left here, built for the first eRT text and read from 12A with mask 31,
            // 128 bytes.
            bytes = RdsAirText::enhancedText(source, 0, {});
            index = kErtGroup;
            mask = 31;
            break;
        }
        QCOMPARE(QString::fromLatin1(bytes.bytes.toHex()), air);
        QCOMPARE(bytes.textSize, textSize);

        RdsTestDecoder decoder;
        QVERIFY(decodeOnAir(source, decoder));
        // The bytes rebuilt from segments on air must match the built bytes, including ends and
        // fillers.
        QCOMPARE(QString::fromLatin1(decoder.sentText(index, mask, segmentBytes).toHex()), air);
    }

    // A character the RDS table lacks is reported; '?' itself and escaped
    // bytes are codes.
    void missingCodesAreReported_data()
    {
        QTest::addColumn<QString>("ps");
        QTest::addColumn<QByteArray>("crt");
        QTest::addColumn<bool>("encodable");
        QTest::newRow("letters") << QString::fromUtf8("Grüße") << QByteArray() << true;
        // A '?' counts as a code, so its presence is no sign of a missing character.
        QTest::newRow("question mark") << "?" << QByteArray() << true;
        QTest::newRow("escaped byte") << "#FF" << QByteArray() << true;
        QTest::newRow("zhe") << QString::fromUtf8("ж") << QByteArray() << false;
        QTest::newRow("yen") << QString::fromUtf8("¥") << QByteArray("E.1 (Standard)") << false;
        // The same character that the default table lacks is encodable once the coding is UTF-8.
        QTest::newRow("zhe in UTF-8") << QString::fromUtf8("ж") << QByteArray("utf-8") << true;
        QTest::newRow("zhe in Latin-1")
            << QString::fromUtf8("ж") << QByteArray("ISO-8859-1") << false;
    }

    void missingCodesAreReported()
    {
        QFETCH(QString, ps);
        QFETCH(QByteArray, crt);
        QFETCH(bool, encodable);
        // A default source with only ps and crt set; only the encodable flag of the PS bytes is
        // compared.
        RDSSource s;
        s.ps = ps;
        s.crt = crt;
        QCOMPARE(RdsAirText::ps(s).encodable, encodable);
    }
};

QTEST_MAIN(TestRdsAirText)
#include "tst_rdsairtext.moc"
