/*
 * Decodes FLAC files through libFLAC into interleaved 16-bit little-endian stereo, and reads the
 * Vorbis comment tags and stream parameters at open. decode() points the write callback at the
 * caller's buffer. Each block libFLAC decodes goes straight there as far as it fits, and the rest
 * waits in a carry sized for the largest block, which the next decode() empties first. At the end
 * of the stream the decoder seeks back to the start and reports the end. open() must succeed
 * before decode() yields anything.
 */
#include "audio/FlacDecoder.h"

#include "audio/AudioLogging.h"
#include "audio/TagReaders.h"
#include "settings/LogRing.h"

#include <FLAC/metadata.h>

#include <QFile>
#include <QtEndian>

#include <cstring>

namespace {

constexpr int kOutputChannels = 2;
constexpr int kOutputFrameBytes = kOutputChannels * 2;
constexpr int kOutputBits = 16;
// Largest block the FLAC format allows (frame header block size field).
constexpr size_t kMaxBlockFrames = 65535;
// Sample widths outside 4 to 32 bits are turned away, both in the stream info and in each frame
// header.
constexpr unsigned kMinBits = 4;
constexpr unsigned kMaxBits = 32;

// Scales a sample to 16 bits. A wider one is shifted right, so a 24-bit 4096 becomes 4096 >> 8 =
// 16. A narrower one is multiplied up, so an 8-bit 100 becomes 100 * 256 = 25600.
qint16 toOutputSample(FLAC__int32 sample, int bits)
{
    if (bits > kOutputBits)
        return qint16(sample >> (bits - kOutputBits));
    return qint16(sample * (1 << (kOutputBits - bits)));
}

} // namespace

// The carry holds one whole block of the largest size, 65535 frames of 4 bytes (262140 bytes), so
// a block that misses the target cannot overflow it.
FlacDecoder::FlacDecoder() : carry(kMaxBlockFrames * kOutputFrameBytes)
{
    decoder = FLAC__stream_decoder_new();
    if (!decoder)
        LogRing::warning(lcAudio(), "flac ERROR allocating decoder\n");
}

FlacDecoder::~FlacDecoder()
{
    if (decoder)
        FLAC__stream_decoder_delete(decoder);
    LogRing::debug(lcAudio(), "~FLAC decoder");
}

bool FlacDecoder::open(SongInfo& info)
{
    info.kind = DecoderFailed;
    isOpen = false;
    if (!decoder)
        return false;
    FLAC__stream_decoder_finish(decoder);
    const QByteArray fileName = QFile::encodeName(info.path);

    FLAC__StreamMetadata* tags = nullptr;
    // For a file without tags, or one whose tags libFLAC cannot read, the song's tags stay as they
    // were and the open goes on.
    if (FLAC__metadata_get_tags(fileName.constData(), &tags) && tags) {
        const FLAC__StreamMetadata_VorbisComment& comments = tags->data.vorbis_comment;
        for (FLAC__uint32 i = 0; i < comments.num_comments; ++i)
            addVorbisComment(reinterpret_cast<const char*>(comments.comments[i].entry),
                             qsizetype(comments.comments[i].length), info.tags);
        FLAC__metadata_object_delete(tags);
    }

    // STREAMINFO always reaches the metadata callback; Vorbis comments are added, but the callback
    // only logs their count, as the tags were read above.
    FLAC__stream_decoder_set_metadata_respond(decoder, FLAC__METADATA_TYPE_VORBIS_COMMENT);
    if (FLAC__stream_decoder_init_file(decoder, fileName.constData(), writeCallback,
                                       metadataCallback, errorCallback,
                                       this) != FLAC__STREAM_DECODER_INIT_STATUS_OK)
        return false;

    // Reading the metadata now gives the stream parameters at once and turns
    // away files that are no FLAC streams before they reach the decode loop.
    song = &info;
    // Zero afterwards means no usable stream info arrived, since takeStreamInfo sets it only for
    // valid parameters.
    bitsPerSample = 0;
    const bool metadataRead = FLAC__stream_decoder_process_until_end_of_metadata(decoder);
    // The song pointer is set only while the metadata is read, so a metadata callback at any other
    // time logs and changes nothing.
    song = nullptr;
    if (!metadataRead || bitsPerSample == 0) {
        FLAC__stream_decoder_finish(decoder);
        return false;
    }
    byteCount = 0;
    writeOffset = 0;
    target = nullptr;
    carryPos = carryLength = 0;
    isOpen = true;
    info.kind = DecoderFlac;
    return true;
}

void FlacDecoder::takeStreamInfo(const FLAC__StreamMetadata_StreamInfo& info)
{
    if (info.sample_rate == 0 || info.channels == 0 || info.bits_per_sample < kMinBits ||
        info.bits_per_sample > kMaxBits)
        return;
    bitsPerSample = int(info.bits_per_sample);
    song->sampleRate = qint32(info.sample_rate);
    // The output is always stereo: writeFrames copies a mono channel into both sides and drops
    // channels past the second.
    song->channels = kOutputChannels;
    song->frames = qint64(info.total_samples);
    // Logged once per path, so reopening the same file each loop adds no line.
    if (song->path != lastLogged) {
        lastLogged = song->path;
        LogRing::info(lcAudio(), "flac %d channels, %d Hz, %8lld samples [%s] %d bits",
                      int(info.channels), int(info.sample_rate),
                      static_cast<long long>(info.total_samples), qUtf8Printable(song->path),
                      bitsPerSample);
    }
}

void FlacDecoder::metadataCallback(const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata,
                                   void* client)
{
    auto* self = static_cast<FlacDecoder*>(client);
    if (!self->song) {
        LogRing::debug(lcAudio(), "flac meta no info %p", static_cast<const void*>(metadata));
        return;
    }
    if (metadata->type == FLAC__METADATA_TYPE_STREAMINFO)
        self->takeStreamInfo(metadata->data.stream_info);
    else if (metadata->type == FLAC__METADATA_TYPE_VORBIS_COMMENT)
        LogRing::debug(lcAudio(), "flac vorbis comment count = %d",
                       int(metadata->data.vorbis_comment.num_comments));
    else
        LogRing::debug(lcAudio(), "flac metadata type %d", int(metadata->type));
}

void FlacDecoder::errorCallback(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*)
{
    // Lost sync and bad frames are skipped by libFLAC itself.
}

FLAC__StreamDecoderWriteStatus FlacDecoder::writeCallback(const FLAC__StreamDecoder*,
                                                          const FLAC__Frame* frame,
                                                          const FLAC__int32* const buffer[],
                                                          void* client)
{
    static_cast<FlacDecoder*>(client)->writeFrames(frame, buffer);
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

void FlacDecoder::writeFrames(const FLAC__Frame* frame, const FLAC__int32* const buffer[])
{
    const size_t frames = frame->header.blocksize;
    // A frame header with no sample size falls back to the stream info's.
    const int bits =
        frame->header.bits_per_sample ? int(frame->header.bits_per_sample) : bitsPerSample;
    if (frames == 0 || bits < int(kMinBits) || bits > int(kMaxBits) || frames > kMaxBlockFrames)
        return;
    const FLAC__int32* left = buffer[0];
    const FLAC__int32* right = frame->header.channels > 1 ? buffer[1] : buffer[0];

    // Room counts the whole frames left in the target; with no target, as during open or a seek,
    // the whole block goes to the carry. For example, with a 4096-frame block and 1000 bytes of
    // room, 250 frames go direct and 3846 frames (15384 bytes) go to the carry.
    const size_t room = target ? size_t(targetBytes - writeOffset) / kOutputFrameBytes : 0;
    const size_t direct = qMin(room, frames);
    // The carry is empty whenever a block arrives: decode() drains it first.
    carryPos = 0;
    carryLength = (frames - direct) * kOutputFrameBytes;
    for (size_t i = 0; i < frames; ++i) {
        char* out = i < direct ? target + writeOffset + i * kOutputFrameBytes
                               : carry.data() + (i - direct) * kOutputFrameBytes;
        qToLittleEndian<qint16>(toOutputSample(left[i], bits), out);
        qToLittleEndian<qint16>(toOutputSample(right[i], bits), out + 2);
    }
    writeOffset += qint32(direct * kOutputFrameBytes);
    byteCount += qint64(frames * kOutputFrameBytes);
}

qint32 FlacDecoder::drainCarry()
{
    const size_t take = qMin(carryLength - carryPos, size_t(targetBytes - writeOffset));
    if (take > 0)
        std::memcpy(target + writeOffset, carry.data() + carryPos, take);
    carryPos += take;
    if (carryPos == carryLength)
        carryPos = carryLength = 0;
    writeOffset += qint32(take);
    return qint32(take);
}

void FlacDecoder::seekToStart()
{
    // The block the seek decodes lands in the carry, so the next pass over
    // the file starts with its first sample.
    target = nullptr;
    carryPos = carryLength = 0;
    // If the seek fails, a flush drops the decoder's buffered input and state, so decoding resumes
    // at the next frame found.
    if (!FLAC__stream_decoder_seek_absolute(decoder, 0))
        FLAC__stream_decoder_flush(decoder);
}

qint32 FlacDecoder::decode(char* destination, qint32 bytes, bool& end)
{
    if (!isOpen || bytes < kOutputFrameBytes)
        return 0;
    target = destination;
    // Only whole frames are written: 1023 bytes asked for become 1020.
    targetBytes = bytes - bytes % kOutputFrameBytes;
    writeOffset = 0;
    // Samples left over from the last call go out first, so they stay ahead of newly decoded
    // blocks.
    drainCarry();
    while (writeOffset < targetBytes) {
        // At the end of the stream the decoder returns to the start and reports the end, leaving
        // the rest of the target unwritten and the count short.
        if (FLAC__stream_decoder_get_state(decoder) == FLAC__STREAM_DECODER_END_OF_STREAM) {
            seekToStart();
            end = true;
            break;
        }
        if (!FLAC__stream_decoder_process_single(decoder)) {
            LogRing::warning(lcAudio(), "flac ERROR in stream %d", writeOffset);
            end = true;
            break;
        }
    }
    // Cleared so that blocks decoded outside decode() land in the carry.
    target = nullptr;
    return writeOffset;
}

void FlacDecoder::close()
{
    // The decoder object is kept for the next open; only its stream is finished.
    if (decoder && isOpen)
        FLAC__stream_decoder_finish(decoder);
    isOpen = false;
    target = nullptr;
    carryPos = carryLength = 0;
}

void FlacDecoder::rewind()
{
    LogRing::debug(lcAudio(), "flac rewind");
    byteCount = 0;
    writeOffset = 0;
    if (isOpen)
        seekToStart();
}
