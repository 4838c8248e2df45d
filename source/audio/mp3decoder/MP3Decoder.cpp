/*
 * Presents MP3 files through the same open, decode, rewind and close calls as the other decoders,
 * by wrapping Mpg123Reader. open reads the ID3 tags before opening the reader. It then reports the
 * reader's fixed output format instead of the file's. decode forwards to the reader and adds to
 * bytesDelivered, which open resets.
 */
#include "audio/mp3decoder/MP3Decoder.h"

#include "audio/AudioLogging.h"
#include "audio/TagReaders.h"
#include "settings/LogRing.h"

MP3Decoder::~MP3Decoder()
{
    reader.close();
    LogRing::debug(lcAudio(), "~MP3 decoder");
}

bool MP3Decoder::open(SongInfo& song)
{
    reader.close();
    song.kind = DecoderFailed;
    // Tags are read even when the reader then fails to open the file.
    readID3(song);
    if (!reader.open(song.path))
        return false;
    song.sampleRate = Mpg123Reader::kOutputRate;
    song.channels = Mpg123Reader::kOutputChannels;
    song.frames = reader.outputFrames();
    bytesDelivered = 0;
    song.kind = DecoderMp3;
    // Logs the native format once per path, so reopening the same song does not log it again.
    if (song.path != lastLogged) {
        lastLogged = song.path;
        // The file's own format, as the media reader reports it.
        const qint64 nativeFrames =
            reader.duration() * reader.nativeRate() / Mpg123Reader::kDurationUnitsPerSecond;
        LogRing::info(lcAudio(), "mp3: %d channels, %d Hz, %8lld samples [%s]",
                      reader.nativeChannels(), reader.nativeRate(),
                      static_cast<long long>(nativeFrames), qUtf8Printable(song.path));
    }
    return true;
}

qint32 MP3Decoder::decode(char* destination, qint32 bytes, bool& end)
{
    if (!reader.isOpen()) {
        end = true;
        return 0;
    }
    const qint32 written = reader.read(destination, bytes, end);
    bytesDelivered += written;
    return written;
}

void MP3Decoder::close()
{
    reader.close();
}

void MP3Decoder::rewind()
{
    reader.rewind();
}
