#include "board/RdsAirText.h"

#include "board/RdsText.h"
#include "settings/RDSSource.h"

#include <QTextCodec>

#include <algorithm>

namespace {

constexpr char kSpace = 0x20;
constexpr char kZero = 0x00;
constexpr quint8 kLongPsEnd = 1 << 4; // endx bit 4
constexpr quint8 kErtMark = 1 << 2;   // rtxt bit 2
constexpr quint8 kRtMark = 1 << 3;    // rtxt bit 3
constexpr int kRtBothGroups = 2;      // rtxg: text A in 2A, text B in 2B
constexpr int kRtVersionB = 1;        // rtxg: both texts in 2B
constexpr int kWidthA = 4;            // bytes of a 2A segment
constexpr int kWidthB = 2;            // bytes of a 2B segment
constexpr int kPsScrolling = 1 << 3;  // pss bit 3
constexpr int kNoRoom = -1;

int roundUp(int size, int step)
{
    return (size + step - 1) / step * step;
}

// The first count characters of a text, a surrogate pair never split.
QString wholeCharacters(const QString& text, qsizetype count)
{
    if (count > 0 && count < text.size() && text.at(count - 1).isHighSurrogate())
        --count;
    return text.left(count);
}

// A text longer than its room (a project file's, which SET refuses) goes
// out cut after its last whole character: the first bytes of a character
// cut inside it would read as another one. bytes holds the whole text's.
void cutToRoom(QByteArray& bytes, const QString& text, QTextCodec* codec, bool mark, int room)
{
    if (bytes.size() <= room)
        return;
    // Every character takes a byte at least, a surrogate pair two QChars:
    // twice the room and one more is too long, what stays a search of few
    // steps over as many characters as the room holds.
    qsizetype fits = 0;
    qsizetype tooLong = std::min(text.size(), 2 * qsizetype(room) + 2);
    QByteArray fitting;
    while (tooLong - fits > 1) {
        const qsizetype middle = (fits + tooLong) / 2;
        bool encodable = true;
        QByteArray tried =
            RdsText::encodeWithCodec(wholeCharacters(text, middle), &encodable, mark, codec);
        if (tried.size() <= room) {
            fits = middle;
            fitting = std::move(tried);
        } else {
            tooLong = middle;
        }
    }
    bytes = fitting;
}

// The text and, when it fits in the room, the end character appended to it
// as one more character before encoding, as a codec needs it (UTF-16 gives
// it two bytes, UTF-8 two for a code above 0x7F). A text past the room
// keeps its size and goes out cut.
void encodeEnded(RdsAirText::Bytes& out, QTextCodec* codec, bool mark, bool ended, quint8 end,
                 int room)
{
    out.bytes = RdsText::encodeWithCodec(out.text, &out.encodable, mark, codec);
    out.textSize = int(out.bytes.size());
    cutToRoom(out.bytes, out.text, codec, mark, room);
    if (ended && out.textSize < room) {
        bool encodable = true;
        const QByteArray withEnd =
            RdsText::encodeWithCodec(out.text + QChar(char16_t(end)), &encodable, mark, codec);
        if (withEnd.size() <= room) {
            out.bytes = withEnd;
            out.encodable = encodable;
        }
    }
    out.endedSize = std::max(out.textSize, int(out.bytes.size()));
}

// One character in the codec, without byte order mark; the raw byte where
// the codec has no code for it.
QByteArray endCharacter(QTextCodec* codec, quint8 end)
{
    bool encodable = true;
    const QByteArray bytes =
        RdsText::encodeWithCodec(QString(QChar(char16_t(end))), &encodable, false, codec);
    return encodable && !bytes.isEmpty() ? bytes : QByteArray(1, char(end));
}

} // namespace

QByteArray RdsAirText::shortText(QString text, const QByteArray& crt, bool* encodable)
{
    return shortBytes(std::move(text), crt, encodable, kPsLength);
}

QByteArray RdsAirText::shortBytes(QString text, const QByteArray& crt, bool* encodable, int room)
{
    const QList<int> escapes = RdsText::decodeEscapes(text, RdsText::kShortEscapeDigits);
    QTextCodec* codec = radioTextCodec(crt);
    if (codec) {
        QByteArray bytes = RdsText::encodeWithCodec(text, encodable, false, codec);
        if (room >= 0)
            cutToRoom(bytes, text, codec, false, room);
        return bytes;
    }
    if (encodable)
        *encodable = RdsText::hasE1Codes(text, escapes);
    // One byte a character: any cut falls between two.
    const QByteArray bytes = RdsText::toE1(text, escapes);
    return room >= 0 ? bytes.left(room) : bytes;
}

RdsAirText::Bytes RdsAirText::ps(const RDSSource& source)
{
    Bytes out;
    out.text = source.ps;
    RdsText::decodeEscapes(out.text, RdsText::kShortEscapeDigits);
    out.bytes = shortBytes(source.ps, source.crt, &out.encodable, kNoRoom);
    out.textSize = out.endedSize = int(out.bytes.size());
    // Without scrolling group 0A sends the first eight bytes only.
    if (!(source.pss & kPsScrolling))
        out.bytes = shortBytes(source.ps, source.crt, nullptr, kPsLength);
    if (out.bytes.size() < kPsLength)
        out.bytes.append(kPsLength - out.bytes.size(), kSpace);
    return out;
}

RdsAirText::Bytes RdsAirText::longPs(const RDSSource& source)
{
    Bytes out;
    out.text = source.lps;
    RdsText::decodeEscapes(out.text, RdsText::kLongEscapeDigits);
    encodeEnded(out, textCodec(source.clps), source.boml & 1, source.endx & kLongPsEnd, source.endl,
                kLongPsRoom);
    // Group 15A sends segments until one begins past the text's end, so a
    // text below the room is always followed by at least one 0x00.
    if (out.bytes.size() < kLongPsRoom)
        out.bytes.append(int(out.bytes.size()) / 4 * 4 + 4 - out.bytes.size(), kZero);
    return out;
}

RdsAirText::Bytes RdsAirText::radioText(const RDSSource& source, int which,
                                        const QMap<int, QString>& tagTexts)
{
    Bytes out;
    quint8 end = source.enda;
    bool ended = false;
    // Another rtxg sends an empty text A in 2A.
    if (source.rtxg <= kRtBothGroups) {
        out.text = which ? source.rtb : source.rta;
        end = which ? source.endb : source.enda;
        ended = (source.endx >> which) & 1;
    }
    RdsText::replaceTagMarkers(out.text, tagTexts);
    const QList<int> escapes = RdsText::decodeEscapes(out.text, RdsText::kShortEscapeDigits);
    QTextCodec* codec = radioTextCodec(source.crt);
    if (codec) {
        out.bytes =
            RdsText::encodeWithCodec(out.text, &out.encodable, source.rtxt & kRtMark, codec);
        out.textSize = int(out.bytes.size());
        cutToRoom(out.bytes, out.text, codec, source.rtxt & kRtMark, radioTextRoom(source, which));
    } else {
        out.bytes = RdsText::toE1(out.text, escapes);
        out.encodable = RdsText::hasE1Codes(out.text, escapes);
        out.textSize = int(out.bytes.size());
    }
    // The end character is a character of the coding: a receiver reading
    // UTF-16 takes a lone 0x0D byte as half of another character.
    const QByteArray endBytes = codec ? endCharacter(codec, end) : QByteArray(1, char(end));
    const int room = radioTextRoom(source, which);
    if (ended && out.textSize + endBytes.size() <= room)
        out.bytes.append(endBytes);
    out.endedSize = std::max(out.textSize, int(out.bytes.size()));
    const int width = radioTextWidth(source, which);
    const int filled = std::max(width, roundUp(int(out.bytes.size()), width));
    while (out.bytes.size() < filled)
        out.bytes.append(endBytes);
    out.bytes.truncate(filled);
    return out;
}

RdsAirText::Bytes RdsAirText::enhancedText(const RDSSource& source, int which,
                                           const QMap<int, QString>& tagTexts)
{
    Bytes out;
    out.text = which ? source.rtd : source.rtc;
    RdsText::replaceTagMarkers(out.text, tagTexts);
    RdsText::decodeEscapes(out.text, RdsText::kLongEscapeDigits);
    const quint8 end = which ? source.endd : source.endc;
    const bool ended = (source.endx >> (2 + which)) & 1;
    encodeEnded(out, textCodec(source.enc), source.rtxt & kErtMark, ended, end, kErtRoom);
    const int filled = std::max(kErtSegmentSize, roundUp(int(out.bytes.size()), kErtSegmentSize));
    out.bytes.append(filled - out.bytes.size(), kZero);
    return out;
}

int RdsAirText::radioTextWidth(const RDSSource& source, int which)
{
    const bool versionB =
        source.rtxg == kRtVersionB || (source.rtxg == kRtBothGroups && which == 1);
    return versionB ? kWidthB : kWidthA;
}

int RdsAirText::radioTextRoom(const RDSSource& source, int which)
{
    return kRtSegments * radioTextWidth(source, which);
}

QTextCodec* RdsAirText::radioTextCodec(const QByteArray& name)
{
    return RdsText::usesE1Table(name) ? nullptr : RdsText::codecNamed(name);
}

QTextCodec* RdsAirText::textCodec(const QByteArray& name)
{
    QTextCodec* codec = RdsText::codecNamed(name);
    return codec ? codec : RdsText::codecNamed("UTF-8");
}

bool RdsAirText::sameRadioTextCoding(const QByteArray& a, const QByteArray& b)
{
    return radioTextCodec(a) == radioTextCodec(b);
}

bool RdsAirText::sameTextCodec(const QByteArray& a, const QByteArray& b)
{
    return textCodec(a) == textCodec(b);
}
