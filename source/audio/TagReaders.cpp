/*
 * Fills a song's tag map from the metadata blocks found in audio files: ID3v2 tags at the start of
 * a file, the 128-byte ID3v1 block at its end, Vorbis comment entries and the INFO list of WAV
 * files, each under the common keys Title, Artist, Album, Date, Comment, Tracknumber and Genre.
 * readID3 opens the song's file, runs the ID3v2 reader on it and reads the ID3v1 block only when
 * the map is still empty afterwards. The helpers in the anonymous namespace turn bytes into
 * integers of three layouts, decode the four ID3 text encodings and skip data in a stream. Frames
 * that are too long, compressed, encrypted or unsynchronised are passed over rather than read. The
 * readers return the size of the whole map after they ran, entries from earlier calls included.
 */
#include "audio/TagReaders.h"

#include "audio/AudioLogging.h"
#include "settings/LogRing.h"

#include <QFile>
#include <QHash>
#include <QStringDecoder>

#include <array>
#include <iterator>

namespace {

// An ID3v2 tag header is the "ID3" mark, major version, revision, flags and four syncsafe size
// bytes.
constexpr int kId3HeaderBytes = 10;
// A frame header is a four-character id, four size bytes and two flag bytes.
constexpr int kId3FrameHeaderBytes = 10;
// Smallest extended header size accepted; anything less stops the ID3v2 reader with -1.
constexpr int kId3MinExtendedHeader = 6;
// Text frames that long are pictures or lyrics, never anything RDS can show.
constexpr quint32 kId3MaxTextFrame = 256;
// The ID3v1 block has this fixed length and sits at the very end of the file.
constexpr int kId3v1Bytes = 128;
// "INFO" (4 bytes) plus one sub-chunk header (8 bytes) plus at least one data byte: 4 + 8 + 1 =
// 13.
constexpr int kInfoMinPayload = 13;

// ID3v2.3 frame flags, second byte: compressed, encrypted.
constexpr quint8 kV3Compressed = 0x80;
// These bits are tested on the frame header's last byte, index 9.
constexpr quint8 kV3Encrypted = 0x40;
// ID3v2.4 frame flags, second byte: compressed, encrypted, unsynchronised.
constexpr quint8 kV4Compressed = 0x08;
// Any one of these bits set makes a v2.4 frame skipped, unsynchronised ones included.
constexpr quint8 kV4Encrypted = 0x04;
constexpr quint8 kV4Unsynchronised = 0x02;

// ID3v1 genre list with the Winamp extensions (indices 0-191).
const std::array<const char*, 192> kGenres = {"Blues",
                                              "Classic Rock",
                                              "Country",
                                              "Dance",
                                              "Disco",
                                              "Funk",
                                              "Grunge",
                                              "Hip-Hop",
                                              "Jazz",
                                              "Metal",
                                              "New Age",
                                              "Oldies",
                                              "Other",
                                              "Pop",
                                              "R&B",
                                              "Rap",
                                              "Reggae",
                                              "Rock",
                                              "Techno",
                                              "Industrial",
                                              "Alternative",
                                              "Ska",
                                              "Death Metal",
                                              "Pranks",
                                              "Soundtrack",
                                              "Euro-Techno",
                                              "Ambient",
                                              "Trip-Hop",
                                              "Vocal",
                                              "Jazz+Funk",
                                              "Fusion",
                                              "Trance",
                                              "Classical",
                                              "Instrumental",
                                              "Acid",
                                              "House",
                                              "Game",
                                              "Sound Clip",
                                              "Gospel",
                                              "Noise",
                                              "Alternative Rock",
                                              "Bass",
                                              "Soul",
                                              "Punk",
                                              "Space",
                                              "Meditative",
                                              "Instrumental Pop",
                                              "Instrumental Rock",
                                              "Ethnic",
                                              "Gothic",
                                              "Darkwave",
                                              "Techno-Industrial",
                                              "Electronic",
                                              "Pop-Folk",
                                              "Eurodance",
                                              "Dream",
                                              "Southern Rock",
                                              "Comedy",
                                              "Cult",
                                              "Gangsta",
                                              "Top 40",
                                              "Christian Rap",
                                              "Pop/Funk",
                                              "Jungle",
                                              "Native US",
                                              "Cabaret",
                                              "New Wave",
                                              "Psychadelic",
                                              "Rave",
                                              "Showtunes",
                                              "Trailer",
                                              "Lo-Fi",
                                              "Tribal",
                                              "Acid Punk",
                                              "Acid Jazz",
                                              "Polka",
                                              "Retro",
                                              "Musical",
                                              "Rock & Roll",
                                              "Hard Rock",
                                              "Folk",
                                              "Folk-Rock",
                                              "National Folk",
                                              "Swing",
                                              "Fast Fusion",
                                              "Bebob",
                                              "Latin",
                                              "Revival",
                                              "Celtic",
                                              "Bluegrass",
                                              "Avantgarde",
                                              "Gothic Rock",
                                              "Progressive Rock",
                                              "Psychedelic Rock",
                                              "Symphonic Rock",
                                              "Slow Rock",
                                              "Big Band",
                                              "Chorus",
                                              "Easy Listening",
                                              "Acoustic",
                                              "Humour",
                                              "Speech",
                                              "Chanson",
                                              "Opera",
                                              "Chamber Music",
                                              "Sonata",
                                              "Symphony",
                                              "Booty Bass",
                                              "Primus",
                                              "Porn Groove",
                                              "Satire",
                                              "Slow Jam",
                                              "Club",
                                              "Tango",
                                              "Samba",
                                              "Folklore",
                                              "Ballad",
                                              "Power Ballad",
                                              "Rhytmic Soul",
                                              "Freestyle",
                                              "Duet",
                                              "Punk Rock",
                                              "Drum Solo",
                                              "Acapella",
                                              "Euro-House",
                                              "Dance Hall",
                                              "Goa",
                                              "Drum & Bass",
                                              "Club-House",
                                              "Hardcore",
                                              "Terror",
                                              "Indie",
                                              "BritPop",
                                              "Negerpunk",
                                              "Polsk Punk",
                                              "Beat",
                                              "Christian Gangsta Rap",
                                              "Heavy Metal",
                                              "Black Metal",
                                              "Crossover",
                                              "Contemporary Christian",
                                              "Christian Rock",
                                              "Merengue",
                                              "Salsa",
                                              "Trash Metal",
                                              "Anime",
                                              "Jpop",
                                              "Synthpop",
                                              "Abstract",
                                              "Art Rock",
                                              "Baroque",
                                              "Bhangra",
                                              "Big Beat",
                                              "Breakbeat",
                                              "Chillout",
                                              "Downtempo",
                                              "Dub",
                                              "EBM",
                                              "Eclectic",
                                              "Electro",
                                              "Electroclash",
                                              "Emo",
                                              "Experimental",
                                              "Garage",
                                              "Global",
                                              "IDM",
                                              "Illbient",
                                              "Industro-Goth",
                                              "Jam Band",
                                              "Krautrock",
                                              "Leftfield",
                                              "Lounge",
                                              "Math Rock",
                                              "New Romantic",
                                              "Nu-Breakz",
                                              "Post-Punk",
                                              "Post-Rock",
                                              "Psytrance",
                                              "Shoegaze",
                                              "Space Rock",
                                              "Trop Rock",
                                              "World Music",
                                              "Neoclassical",
                                              "Audiobook",
                                              "Audio Theatre",
                                              "Neue Deutsche Welle",
                                              "Podcast",
                                              "Indie Rock",
                                              "G-Funk",
                                              "Dubstep",
                                              "Garage Rock",
                                              "Psybient"};

// Strips only trailing NULs, such as the terminator ID3 text frames carry; NULs inside the text
// stay, and an all-NUL or empty string comes back empty.
QString chopTrailingNuls(QString text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == QChar(0))
        --end;
    text.truncate(end);
    return text;
}

// Most significant byte first: bytes 00 00 01 00 give 256.
quint32 bigEndian32(const uchar* bytes)
{
    return (quint32(bytes[0]) << 24) | (quint32(bytes[1]) << 16) | (quint32(bytes[2]) << 8) |
           quint32(bytes[3]);
}

// Least significant byte first: the same bytes 00 00 01 00 give 65536.
quint32 littleEndian32(const uchar* bytes)
{
    return quint32(bytes[0]) | (quint32(bytes[1]) << 8) | (quint32(bytes[2]) << 16) |
           (quint32(bytes[3]) << 24);
}

// Syncsafe integers carry 7 bits per byte, most significant first.
quint32 syncsafe32(const uchar* bytes)
{
    // The top bit of each byte is masked off and the rest packed in 7-bit steps: 00 00 02 01 gives
    // (2 << 7) | 1 = 257.
    return (quint32(bytes[0] & 0x7F) << 21) | (quint32(bytes[1] & 0x7F) << 14) |
           (quint32(bytes[2] & 0x7F) << 7) | quint32(bytes[3] & 0x7F);
}

// Returns false as soon as the stream skips less than asked, which happens at the end of the data.
bool skipBytes(QDataStream& in, qint64 count)
{
    while (count > 0) {
        // skipRawData takes an int, so a 64-bit count is consumed in steps of at most 2^30 bytes.
        const int step = int(qMin<qint64>(count, 1 << 30));
        if (in.skipRawData(step) != step)
            return false;
        count -= step;
    }
    return true;
}

// A byte-order mark, when present, wins over the encoding and is not copied into the text.
QString utf16Text(const QByteArray& bytes, int encoding)
{
    // Encoding 1 carries a byte-order mark; encoding 2 is big-endian by
    // definition. Without a mark, encoding 1 is taken as little-endian.
    bool bigEndian = encoding == 2;
    qsizetype offset = 0;
    if (bytes.size() >= 2) {
        const uchar first = uchar(bytes.at(0));
        const uchar second = uchar(bytes.at(1));
        if (first == 0xFF && second == 0xFE) {
            bigEndian = false;
            offset = 2;
        } else if (first == 0xFE && second == 0xFF) {
            bigEndian = true;
            offset = 2;
        }
    }
    QString text;
    // An odd trailing byte is dropped by the division: 7 bytes after a mark give (7 - 2) / 2 = 2
    // code units.
    const qsizetype units = (bytes.size() - offset) / 2;
    text.reserve(units);
    for (qsizetype i = 0; i < units; ++i) {
        const uchar a = uchar(bytes.at(offset + 2 * i));
        const uchar b = uchar(bytes.at(offset + 2 * i + 1));
        // Little-endian pairs put the second byte high: bytes 41 00 give U+0041, "A".
        text.append(QChar(bigEndian ? char16_t((a << 8) | b) : char16_t((b << 8) | a)));
    }
    return text;
}

// The frame's first byte names its encoding: 0 Latin-1, 1 UTF-16 with byte-order mark, 2 UTF-16
// big-endian, 3 UTF-8. An empty frame, or one whose first byte is none of these and not printable
// ASCII, gives an empty string, which the caller does not store.
QString id3FrameText(const QByteArray& frame)
{
    if (frame.isEmpty())
        return {};
    const uchar encoding = uchar(frame.at(0));
    const QByteArray rest = frame.mid(1);
    switch (encoding) {
    case 0:
        return chopTrailingNuls(QString::fromLatin1(rest));
    case 1:
    case 2:
        // Only an even number of bytes is passed on, so each code unit has both its bytes.
        return chopTrailingNuls(utf16Text(rest.left(rest.size() / 2 * 2), encoding));
    case 3:
        return chopTrailingNuls(QString::fromUtf8(rest));
    default:
        break;
    }
    // Some writers leave out the encoding byte: plain text from the first byte.
    if (encoding >= 0x20 && encoding <= 0x7F)
        return chopTrailingNuls(QString::fromLatin1(frame));
    return {};
}

// Frame ids without an entry in the table become keys as they are, so a "TPE2" frame is stored
// under "TPE2".
QString id3KeyOf(const QByteArray& frameId)
{
    static const QHash<QByteArray, QString> keys = {
        {"TIT2", QStringLiteral("Title")},   {"TPE1", QStringLiteral("Artist")},
        {"TALB", QStringLiteral("Album")},   {"TYER", QStringLiteral("Date")},
        {"COMM", QStringLiteral("Comment")}, {"TRCK", QStringLiteral("Tracknumber")},
        {"TCON", QStringLiteral("Genre")},
    };
    return keys.value(frameId, QString::fromLatin1(frameId));
}

// Only called with version 3 or 4; any version other than 3 is tested against the v2.4 bits.
bool frameIsUnreadable(int majorVersion, quint8 formatFlags)
{
    if (majorVersion == 3)
        return formatFlags & (kV3Compressed | kV3Encrypted);
    return formatFlags & (kV4Compressed | kV4Encrypted | kV4Unsynchronised);
}

// Text of an ID3v1 field: up to its first NUL, so the track byte of ID3v1.1
// that follows the comment's terminating NUL never joins the comment.
QString id3v1Field(const QByteArray& block, int from, int length)
{
    // mid() clips at the block's end, so a short block gives a shorter or empty field instead of
    // reading past it.
    QByteArray field = block.mid(from, length);
    const qsizetype nul = field.indexOf('\0');
    if (nul >= 0)
        field.truncate(nul);
    return QString::fromUtf8(field);
}

} // namespace

// An entry is "NAME=value". The name is brought to the form of the ID3 keys: "ARTIST=Foo" is
// stored as Artist with value Foo. A null entry, a length of zero or less, a missing '=' or an
// empty name ("=x") leaves the map as it was.
void addVorbisComment(const char* entry, qsizetype length, TagMap& tags)
{
    if (!entry || length <= 0)
        return;
    const QByteArray comment(entry, length);
    const qsizetype equals = comment.indexOf('=');
    if (equals <= 0)
        return;
    const QString name = QString::fromUtf8(comment.left(equals));
    const QString key = name.left(1).toUpper() + name.mid(1).toLower();
    QByteArray value = comment.mid(equals + 1);
    // The value ends at its first NUL; anything after it is discarded.
    const qsizetype nul = value.indexOf('\0');
    if (nul >= 0)
        value.truncate(nul);
    tags.insert(key, QString::fromUtf8(value));
}

// Expects the stream at the first byte of the tag. Returns -1 when the header is not an ID3v2.3 or
// v2.4 header or its extended header is too small; otherwise the map's size, even when the frames
// end early.
int readID3v2(QDataStream& in, TagMap& tags)
{
    uchar header[kId3HeaderBytes];
    if (in.readRawData(reinterpret_cast<char*>(header), kId3HeaderBytes) != kId3HeaderBytes)
        return -1;
    const int majorVersion = header[3];
    const int revision = header[4];
    const quint8 flags = header[5];
    if (header[0] != 'I' || header[1] != 'D' || header[2] != '3')
        return -1;
    // A set top bit in a size byte means the size is not syncsafe, so the header is rejected.
    if ((header[6] | header[7] | header[8] | header[9]) & 0x80)
        return -1;
    // Only major versions 3 and 4 are parsed; a revision of 0xFF is rejected.
    if ((majorVersion != 3 && majorVersion != 4) || revision == 0xFF)
        return -1;
    // The size counts the bytes after the 10-byte header: 00 00 02 01 leaves 257 bytes for the
    // extended header, frames and padding.
    qint64 remaining = syncsafe32(header + 6);

    // Header flag 0x40 announces an extended header, which is skipped, not read.
    if (flags & 0x40) {
        uchar sizeBytes[4];
        if (in.readRawData(reinterpret_cast<char*>(sizeBytes), 4) != 4)
            return -1;
        // v2.3 counts the bytes after the size field; v2.4 counts the whole
        // extended header in a syncsafe number.
        const qint64 size = majorVersion == 3 ? bigEndian32(sizeBytes) : syncsafe32(sizeBytes);
        LogRing::debug(lcAudio(), "ID3: extended header size %d", int(size));
        if (size < kId3MinExtendedHeader)
            return -1;
        // v2.3 counts what follows the 4 size bytes already read, v2.4 counts them too: a v2.4
        // size of 6 skips 2 more bytes, a v2.3 size of 6 skips 6.
        const qint64 skip = majorVersion == 3 ? size : size - 4;
        // Both versions take 4 + skip bytes of the tag: v2.3 4 + size, v2.4 4 + (size - 4) = size.
        remaining -= 4 + skip;
        // An extended header longer than the tag, or a stream that ends inside it, returns the
        // map's size with no frame read.
        if (remaining < 0 || !skipBytes(in, skip))
            return int(tags.size());
    }

    // A frame needs its 10-byte header and at least one data byte within the tag.
    while (remaining >= kId3FrameHeaderBytes + 1 && !in.atEnd()) {
        uchar frameHeader[kId3FrameHeaderBytes];
        if (in.readRawData(reinterpret_cast<char*>(frameHeader), kId3FrameHeaderBytes) !=
            kId3FrameHeaderBytes)
            break;
        // A zero byte where a frame id starts marks the padding after the last frame.
        if (frameHeader[0] == 0)
            break; // padding
        const QByteArray frameId(reinterpret_cast<const char*>(frameHeader), 4);
        // v2.4 frame sizes are syncsafe; v2.3 sizes are plain big-endian numbers.
        const quint32 size =
            majorVersion == 4 ? syncsafe32(frameHeader + 4) : bigEndian32(frameHeader + 4);
        remaining -= kId3FrameHeaderBytes;
        // An empty frame costs only its header; parsing goes on with the next frame.
        if (size == 0)
            continue;
        // A frame said to reach past the tag's end stops parsing, as the position of any later
        // frame is unknown.
        if (qint64(size) > remaining)
            break;
        remaining -= size;
        // Frames longer than kId3MaxTextFrame or with unreadable flags are skipped whole; a failed
        // skip means the stream ended, so the loop ends too.
        if (size > kId3MaxTextFrame || frameIsUnreadable(majorVersion, frameHeader[9])) {
            if (!skipBytes(in, size))
                break;
            continue;
        }
        // The size is at most kId3MaxTextFrame here, so the int conversion cannot overflow.
        QByteArray frame(int(size), '\0');
        if (in.readRawData(frame.data(), int(size)) != int(size))
            break;
        const QString text = id3FrameText(frame);
        // Text that decodes to nothing is not stored.
        if (!text.isEmpty())
            tags.insert(id3KeyOf(frameId), text);
    }
    return int(tags.size());
}

// Layout: "TAG", title at 3, artist at 33, album at 63 (30 bytes each), year at 93 (4), comment at
// 97 (30), genre at 127. A block shorter than 128 bytes or without "TAG" at its start returns 0
// and leaves the map as it was.
int readID3v1(const QByteArray& block, TagMap& tags)
{
    if (block.size() < kId3v1Bytes || !block.startsWith("TAG"))
        return 0;
    tags.insert(QStringLiteral("Title"), id3v1Field(block, 3, 30));
    tags.insert(QStringLiteral("Artist"), id3v1Field(block, 33, 30));
    tags.insert(QStringLiteral("Album"), id3v1Field(block, 63, 30));
    tags.insert(QStringLiteral("Date"), id3v1Field(block, 93, 4));
    tags.insert(QStringLiteral("Comment"), id3v1Field(block, 97, 30));
    const uchar trackMarker = uchar(block.at(125));
    const uchar track = uchar(block.at(126));
    // ID3v1.1 places the track in byte 126 after a zero at 125; bytes 00 07 give Tracknumber "7".
    // Otherwise both bytes belong to the comment and no track is stored.
    if (trackMarker == 0 && track != 0)
        tags.insert(QStringLiteral("Tracknumber"), QString::number(track));
    // The genre is stored in every case; a byte outside the table, such as 255, is stored as its
    // number.
    tags.insert(QStringLiteral("Genre"), id3v1Genre(uchar(block.at(127))));
    return int(tags.size());
}

// Takes the data of a LIST chunk: "INFO", then sub-chunks of a four-character id, a little-endian
// 32-bit length and that many bytes, padded to an even length. A payload that is too short or not
// an INFO list leaves the map as it was and returns its size.
int readWavInfo(const QByteArray& payload, TagMap& tags)
{
    if (payload.size() < kInfoMinPayload || !payload.startsWith("INFO"))
        return int(tags.size());
    static const QHash<QByteArray, QString> keys = {
        {"INAM", QStringLiteral("Title")},   {"IART", QStringLiteral("Artist")},
        {"IPRD", QStringLiteral("Album")},   {"ICRD", QStringLiteral("Date")},
        {"ICMT", QStringLiteral("Comment")}, {"ITRK", QStringLiteral("Tracknumber")},
        {"IGNR", QStringLiteral("Genre")},
    };
    const auto* bytes = reinterpret_cast<const uchar*>(payload.constData());
    const qint64 size = payload.size();
    qint64 pos = 4;
    // The loop runs only while a full 8-byte sub-chunk header and at least one more byte lie
    // ahead.
    while (pos + 8 < size) {
        const QByteArray id = payload.mid(pos, 4);
        const quint32 length = littleEndian32(bytes + pos + 4);
        const qint64 dataStart = pos + 8;
        // A sub-chunk whose data would run past the payload ends the walk; entries read before it
        // stay in the map.
        if (dataStart + qint64(length) > size)
            break;
        const QString value =
            chopTrailingNuls(QString::fromUtf8(payload.constData() + dataStart, qsizetype(length)));
        const auto key = keys.constFind(id);
        if (key != keys.constEnd())
            tags.insert(*key, value);
        else
            LogRing::debug(lcAudio(), "WAV: %8x %8x [%s]", littleEndian32(bytes + pos), length,
                           qUtf8Printable(value));
        // Odd lengths are followed by a pad byte: a length of 5 moves pos to dataStart + 6.
        pos = dataStart + qint64(length) + (length & 1);
    }
    return int(tags.size());
}

// A file that cannot be opened leaves the song's tags as they were.
void readID3(SongInfo& song)
{
    QFile file(song.path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QDataStream in(&file);
    in.setByteOrder(QDataStream::LittleEndian);
    readID3v2(in, song.tags);
    // The ID3v1 block is read only when the map is still empty and the file is long enough to hold
    // one; a map that already held entries before this call also prevents it.
    if (!song.tags.isEmpty() || file.size() < kId3v1Bytes)
        return;
    if (!file.seek(file.size() - kId3v1Bytes))
        return;
    // A short read yields a block below 128 bytes, which readID3v1 ignores.
    readID3v1(file.read(kId3v1Bytes), song.tags);
}

// Indices 0 to 191 give the table's name; any other value, negative ones included, comes back as
// its decimal number, so 200 gives "200".
QString id3v1Genre(int index)
{
    if (index >= 0 && index < int(kGenres.size()))
        return QString::fromLatin1(kGenres[size_t(index)]);
    return QString::number(index);
}
