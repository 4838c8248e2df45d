/*
 * Reads 16-bit PCM WAV files and hands out their sample bytes in a loop; a file without a RIFF
 * header whose name does not end in "wav" is played whole as raw stereo 44.1 kHz samples. open
 * runs parse, which resets every format field, walks the RIFF chunks for the format, the sample
 * data and any tags, and leaves the file at the first sample. A non-empty string from parse is the
 * error and leaves the decoder closed. decode then copies bytes from there, counting them in
 * pcmRead against pcmLength, and rewinds to pcmStart when the data runs out, so the next call
 * starts the song over.
 */
#include "audio/WavDecoder.h"

#include "audio/AudioLogging.h"
#include "audio/TagReaders.h"
#include "settings/LogRing.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QFile>
#include <QtEndian>

namespace {

// Each RIFF chunk starts with a four-byte id and a four-byte little-endian length.
constexpr qint64 kChunkHeaderBytes = 8;
constexpr qint64 kFirstChunk = 12; // after "RIFF", size and "WAVE"
constexpr quint32 kFormatLength = 16;
constexpr quint16 kFormatPcm = 1;
constexpr quint16 kSampleBits = 16;
constexpr quint32 kMinRate = 4000;
constexpr quint32 kMaxRate = 192000;
// A LIST chunk larger than this holds no text tags worth reading.
constexpr quint32 kMaxListBytes = 1 << 20;

// The format assumed for a file without a RIFF header.
constexpr quint16 kHeaderlessChannels = 2;
constexpr quint32 kHeaderlessRate = 44100;

QString tr(const char* text)
{
    return QCoreApplication::translate("WavDecoder", text);
}

// Reads an unaligned value at byte offset at; the caller must make sure the bytes up to at + 4
// exist.
quint32 littleEndian32(const QByteArray& bytes, int at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

quint16 littleEndian16(const QByteArray& bytes, int at)
{
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

} // namespace

WavDecoder::WavDecoder() : file(new QFile) {}

WavDecoder::~WavDecoder()
{
    isOpen = false;
    LogRing::debug(lcAudio(), "~WAV decoder");
    delete file;
}

void WavDecoder::close()
{
    isOpen = false;
    file->close();
}

// song.kind stays DecoderFailed on every error path, so the caller can tell the outcome from song
// alone.
bool WavDecoder::open(SongInfo& song)
{
    song.kind = DecoderFailed;
    isOpen = false;
    error = parse(song);
    if (!error.isEmpty()) {
        LogRing::warning(lcAudio(), "wav: error [%s]", qUtf8Printable(error));
        file->close();
        return false;
    }
    isOpen = true;
    song.channels = channels;
    song.sampleRate = qint32(sampleRate);
    // pcmLength counts bytes, two per sample: 176400 bytes of stereo give 176400 / 2 / 2 = 44100
    // frames. channels is 1 or 2 here, never zero.
    song.frames = pcmLength / 2 / channels;
    LogRing::info(lcAudio(), "wav: %d channels, %d Hz, %8lld samples %s", song.channels,
                  song.sampleRate, static_cast<long long>(song.frames), qUtf8Printable(song.path));
    song.kind = DecoderWav;
    return true;
}

void WavDecoder::takeHeaderless(qint64 fileSize)
{
    channels = kHeaderlessChannels;
    sampleRate = kHeaderlessRate;
    bitsPerSample = kSampleBits;
    formatTag = kFormatPcm;
    // Four bytes per stereo frame, so bytesPerSecond is 44100 * 4 = 176400.
    blockAlign = channels * 2;
    bytesPerSecond = sampleRate * blockAlign;
    pcmStart = 0;
    pcmLength = fileSize;
}

QString WavDecoder::parse(SongInfo& song)
{
    file->close();
    file->setFileName(song.path);
    // Cleared first so that no value from the previous song survives a parse that fails halfway.
    pcmStart = pcmLength = pcmRead = 0;
    channels = blockAlign = formatTag = bitsPerSample = 0;
    sampleRate = bytesPerSecond = 0;
    if (!file->open(QIODevice::ReadOnly))
        return tr("Kann nicht geöffnet werden");
    const qint64 fileSize = file->size();

    // A read shorter than eight bytes means the file cannot hold even a RIFF header.
    const QByteArray riff = file->read(kFirstChunk);
    if (riff.size() < kChunkHeaderBytes || !riff.startsWith("RIFF")) {
        if (song.path.endsWith(QLatin1String("wav"), Qt::CaseInsensitive))
            return tr("hat keinen RIFF Header");
        takeHeaderless(fileSize);
    } else {
        // The RIFF size counts everything after its first eight bytes; a mismatch is only logged,
        // because the chunk walk is bounded by the real file size.
        const qint64 riffSize = littleEndian32(riff, 4);
        if (fileSize != riffSize + kChunkHeaderBytes)
            LogRing::warning(lcAudio(), "wav: wrong file size %d != %lld", int(fileSize),
                             static_cast<long long>(riffSize + kChunkHeaderBytes));
        if (riff.size() < kFirstChunk || riff.mid(8, 4) != "WAVE")
            return tr("ist kein [WAVE] Format");
        const QString chunkError = parseChunks(song, fileSize);
        if (!chunkError.isEmpty())
            return chunkError;
    }
    // A torn last frame would swap the channels on the next pass.
    pcmLength -= pcmLength % (qint64(channels) * 2);
    // A 10-byte stereo block was just cut to 8. Seeking to pcmStart also undoes the 12 bytes read
    // above for a headerless file, where pcmStart is 0.
    if (!file->seek(pcmStart))
        return tr("Kann nicht geöffnet werden");
    return {};
}

// Walks the chunks from offset 12 while a whole header still fits. A failed seek or short read
// ends the walk instead of failing it, so only a missing data or format chunk is an error.
QString WavDecoder::parseChunks(SongInfo& song, qint64 fileSize)
{
    bool haveFormat = false;
    bool haveData = false;
    qint64 pos = kFirstChunk;
    while (pos + kChunkHeaderBytes <= fileSize) {
        if (!file->seek(pos))
            break;
        const QByteArray header = file->read(kChunkHeaderBytes);
        if (header.size() < kChunkHeaderBytes)
            break;
        const QByteArray id = header.left(4);
        const quint32 length = littleEndian32(header, 4);
        const qint64 dataStart = pos + kChunkHeaderBytes;
        // A chunk never holds more than the file has after its header.
        const qint64 available = qMin<qint64>(length, fileSize - dataStart);
        if (id == "fmt ") {
            // readFormat reads from the current position, just after this chunk's header.
            const QString formatError = readFormat(length);
            if (!formatError.isEmpty())
                return formatError;
            haveFormat = true;
        } else if (id == "data") {
            if (haveData)
                LogRing::debug(lcAudio(), "wav: new [data] block with len %d, was %lld",
                               int(length), static_cast<long long>(pcmLength));
            haveData = true;
            // A later data chunk replaces an earlier one, so the last one is played.
            pcmStart = dataStart;
            pcmLength = available;
        } else if (id == "LIST") {
            if (length <= kMaxListBytes)
                readWavInfo(file->read(available), song.tags);
        } else if (id == "id3 " || id == "ID3 ") {
            // The tag reader starts at the file's current position, just after the chunk header.
            QDataStream in(file);
            in.setByteOrder(QDataStream::LittleEndian);
            readID3v2(in, song.tags);
        }
        // Bodies are padded to even length: a 7-byte chunk at 12 puts the next header at 12 + 8 +
        // 7 + 1 = 28. The next position comes from the stated length, not from how far the tag
        // readers read.
        pos = dataStart + qint64(length) + (length & 1);
    }
    if (!haveData)
        return tr("Audio Datenblock nicht gefunden");
    if (!haveFormat)
        return tr("Format Info nicht gefunden");
    return {};
}

// Only the plain 16-byte format body is accepted. bytesPerSecond and blockAlign are stored, but
// checkFormat does not test them.
QString WavDecoder::readFormat(quint32 length)
{
    if (length != kFormatLength)
        return tr("Format Länge %1 != 16").arg(length);
    const QByteArray format = file->read(kFormatLength);
    if (format.size() < int(kFormatLength))
        return tr("Format Info nicht gefunden");
    formatTag = littleEndian16(format, 0);
    channels = littleEndian16(format, 2);
    sampleRate = littleEndian32(format, 4);
    bytesPerSecond = littleEndian32(format, 8);
    blockAlign = littleEndian16(format, 12);
    bitsPerSample = littleEndian16(format, 14);
    return checkFormat();
}

QString WavDecoder::checkFormat() const
{
    if (formatTag != kFormatPcm)
        return tr("kein PCM Format %1").arg(formatTag);
    if (bitsPerSample != kSampleBits)
        return tr("bits pro Sample %1 != 16").arg(bitsPerSample);
    if (channels != 1 && channels != 2)
        return tr("Kanalzahl %1 nicht unterstützt").arg(channels);
    if (sampleRate < kMinRate || sampleRate > kMaxRate)
        return tr("Abtastrate %1 nicht unterstützt").arg(sampleRate);
    return {};
}

// Loops because a read may return fewer bytes than asked. end is only ever set to true, never
// cleared. With 100 bytes left and 4096 asked, it returns 100, sets end and rewinds, so the next
// call starts at pcmStart.
qint32 WavDecoder::decode(char* destination, qint32 bytes, bool& end)
{
    if (!isOpen || bytes < 1)
        return 0;
    qint32 written = 0;
    while (written < bytes) {
        const qint64 left = pcmLength - pcmRead;
        if (left <= 0) {
            rewind();
            end = true;
            break;
        }
        // Never reads past pcmLength, so chunks after the sample data are not played.
        const qint64 got = file->read(destination + written, qMin<qint64>(left, bytes - written));
        // On a read error the position is left where it is, without a rewind.
        if (got < 0) {
            LogRing::warning(lcAudio(), "wav: error in stream %d", written);
            end = true;
            break;
        }
        if (got == 0) {
            // The file shrank under us.
            rewind();
            end = true;
            break;
        }
        written += qint32(got);
        pcmRead += got;
    }
    return written;
}

void WavDecoder::rewind()
{
    if (!isOpen)
        return;
    file->seek(pcmStart);
    pcmRead = 0;
}
