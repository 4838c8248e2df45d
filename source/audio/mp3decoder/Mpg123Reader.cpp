/*
 * Decodes MP3 files through libmpg123 into signed 16-bit little-endian stereo at kOutputRate,
 * whatever the file's own rate and channel count. Each reader makes one handle and keeps it across
 * open and close; the library itself is initialised once per process, before the first handle.
 * open sets the output format, opens the file, checks the negotiated format, records the native
 * format and scans for an exact length. read then fills buffers in whole output frames and rewinds
 * at the end of the stream.
 */
#include "audio/mp3decoder/Mpg123Reader.h"

#include "audio/AudioLogging.h"
#include "settings/LogRing.h"

#include <QFile>

#include <mpg123.h>

#include <mutex>

namespace {

// Reads that return no samples while not at the end: a damaged stream that
// libmpg123 keeps resyncing on is given up after this many.
constexpr int kMaxEmptyReads = 4096;

void initLibrary()
{
    // call_once keeps mpg123_init to a single call even when readers are made on several threads.
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
}

} // namespace

Mpg123Reader::Mpg123Reader()
{
    initLibrary();
    int error = MPG123_OK;
    handle = mpg123_new(nullptr, &error);
    if (!handle)
        LogRing::warning(lcAudio(), "mp3: cannot create decoder: %s", mpg123_plain_strerror(error));
}

Mpg123Reader::~Mpg123Reader()
{
    close();
    if (handle)
        mpg123_delete(handle);
}

bool Mpg123Reader::configure()
{
    // Only one output format is allowed, so libmpg123 resamples other rates
    // and doubles mono itself.
    return mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0) == MPG123_OK &&
           mpg123_format_none(handle) == MPG123_OK &&
           mpg123_format(handle, kOutputRate, MPG123_STEREO, MPG123_ENC_SIGNED_16) == MPG123_OK;
}

// Every failure after mpg123_open closes the file again, so opened is true only for a stream that
// delivers the one allowed output format.
bool Mpg123Reader::open(const QString& path)
{
    close();
    if (!handle || !configure())
        return false;
    if (mpg123_open(handle, QFile::encodeName(path).constData()) != MPG123_OK)
        return false;
    opened = true;
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    mpg123_frameinfo info{};
    if (mpg123_getformat(handle, &rate, &channels, &encoding) != MPG123_OK || rate != kOutputRate ||
        channels != kOutputChannels || encoding != MPG123_ENC_SIGNED_16 ||
        mpg123_info(handle, &info) != MPG123_OK || info.rate <= 0) {
        close();
        return false;
    }
    fileRate = int(info.rate);
    fileChannels = info.mode == MPG123_M_MONO ? 1 : 2;
    // Without a Xing/LAME header the length is only a guess from the file
    // size; a scan of the frame headers makes it exact.
    mpg123_scan(handle);
    // mpg123_length counts samples per channel at the output rate; a negative error result becomes
    // 0.
    lengthFrames = qMax<qint64>(0, mpg123_length(handle));
    return true;
}

void Mpg123Reader::close()
{
    if (opened && handle)
        mpg123_close(handle);
    opened = false;
    fileRate = fileChannels = 0;
    lengthFrames = 0;
}

qint64 Mpg123Reader::duration() const
{
    // Multiplies before dividing so that integer division does not lose the fraction of a second.
    return lengthFrames * kDurationUnitsPerSecond / kOutputRate;
}

qint32 Mpg123Reader::read(char* destination, qint32 bytes, bool& end)
{
    if (!opened) {
        end = true;
        return 0;
    }
    // Rounds the request down to whole output frames, so a buffer never ends mid-frame. A request
    // smaller than one frame reads nothing and returns 0 without setting end.
    const qint32 wanted = bytes - bytes % kOutputFrameBytes;
    qint32 written = 0;
    int emptyReads = 0;
    while (written < wanted) {
        size_t done = 0;
        const int result =
            mpg123_read(handle, reinterpret_cast<unsigned char*>(destination) + written,
                        size_t(wanted - written), &done);
        written += qint32(done);
        if (result == MPG123_DONE) {
            rewind();
            end = true;
            break;
        }
        // MPG123_NEW_FORMAT counts as success, because configure allowed only one output format.
        if (result != MPG123_OK && result != MPG123_NEW_FORMAT) {
            LogRing::warning(lcAudio(), "mp3: error in stream %d: %s", written,
                             mpg123_strerror(handle));
            end = true;
            break;
        }
        // The counter resets whenever a call yields any bytes, so only a run of empty reads ends
        // the stream.
        emptyReads = done ? 0 : emptyReads + 1;
        if (emptyReads > kMaxEmptyReads) {
            LogRing::warning(lcAudio(), "mp3: no samples in stream %d", written);
            end = true;
            break;
        }
    }
    // libmpg123 writes 16-bit samples in host byte order; swapping them on big-endian hosts hands
    // the caller little-endian bytes on every platform.
    if constexpr (Q_BYTE_ORDER == Q_BIG_ENDIAN) {
        auto* samples = reinterpret_cast<quint16*>(destination);
        for (qint32 i = 0; i < written / 2; ++i)
            samples[i] = quint16((samples[i] << 8) | (samples[i] >> 8));
    }
    return written;
}

bool Mpg123Reader::rewind()
{
    // False when nothing is open or the seek fails.
    return opened && mpg123_seek(handle, 0, SEEK_SET) >= 0;
}
