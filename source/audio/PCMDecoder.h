#pragma once

#include "audio/DecoderKind.h"
#include "audio/DecoderSet.h"
#include "audio/DecoderWake.h"
#include "audio/PcmBuffer.h"
#include "settings/HandOverRing.h"
#include "settings/Mutex.h"
#include "settings/SongInfo.h"
#include "settings/SongRecord.h"

#include <QList>
#include <QSharedPointer>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <memory>

class FMSettings;
class LogRing;

// The decode thread of one programme: walks the playlist, opens each file with
// the decoder of its kind and keeps two PCM buffers filled. Every operation
// but run() and playInfo() is called from the board thread and takes no
// lock; the lock guards only the playing song's record.
class PCMDecoder : public QThread
{
public:
    // Song records made and not taken: while the board thread takes none
    // (its board is offline while a playlist of unplayable files cycles),
    // the newest waits besides them in place of the one before.
    static constexpr quint32 kSongSlots = 64;

    // Starts the thread at once, at low priority.
    explicit PCMDecoder(int number, QSharedPointer<FMSettings> settings = {});
    // Stops the thread if the owner has not, and always waits for it.
    ~PCMDecoder() override;

    // Asks the loop to end at its next check; with clear, also drops the
    // buffered PCM. isStopped() turns true once the thread is done.
    void requestStop(bool clear);
    bool isStopped() const { return stopped.load(std::memory_order_acquire); }

    // Drops every buffered byte: the reader is handed nothing that was decoded
    // before this call.
    void clearBuffers();

    // An equal list changes nothing; a list that keeps the playing file at its
    // index keeps it playing; any other list starts at its first entry.
    // The decode thread takes paths and frees it. Returns the list offered
    // before that it did not take yet, for the caller to free: the board
    // thread neither waits nor frees here.
    QStringList* offerPlaylist(QStringList* paths);
    // The same for an ordinary thread.
    void setPlaylist(const QStringList& paths);
    // An index past the end of the playlist is ignored.
    void jumpTo(qint32 index);

    // Takes up to bytes of PCM; when both buffers are empty the destination
    // gets silence, underrun is set and the full count is returned. Returns 0
    // (underrun untouched) on the call after a buffer's last byte was taken.
    qint32 readPCM(char* destination, qint32 bytes, bool& underrun);
    // The same, in whole frames, telling the channel count of what it hands
    // out (1 mono, 2 stereo). With a count above 0 on entry only bytes of that
    // count are taken: a buffer of the other count gives 0 and is left for
    // the next read, so two songs of different kinds never share a datagram.
    // Silence keeps the count asked for (stereo when none was).
    qint32 readPCM(char* destination, qint32 bytes, bool& underrun, int& channels);

    // The playing song with its position in thousandths (0 to 1000), as a
    // copy of the calling thread's that shares no memory with the decode
    // thread's records. Waits for the lock: not for a board thread.
    SongInfo playInfo() const;
    // Position of the playing song in thousandths, as in playInfo().
    qint32 playPosition() const;
    // The songs the decode thread made current, oldest first, each made
    // into a record by the decode thread: the caller owns it and passes it
    // on (to the store, whose thread frees it); null when there is none.
    // Includes an empty record when the playlist was emptied.
    SongRecord* takeSong();
    // Records made and not yet taken.
    qsizetype keptSongRecords() const { return songRecords.load(std::memory_order_acquire); }

    QSharedPointer<FMSettings> settings() const { return store; }

    // The only way tests reach the decoder's inside.
    class TestSeam;

protected:
    void run() override;

private:
    SongInfo playInfoLocked() const REQUIRES(lock);
    struct LoopState;

    bool takePlaylistChange(LoopState& state);
    void takeJump(LoopState& state);
    bool openSong(LoopState& state);
    void publish(const SongInfo& song);
    void handOver(const SongInfo& song);
    void offerHeldSong();
    // Makes song the current one and returns the record it replaces, for
    // the caller to free after letting the lock go.
    SongInfo replaceCurrentLocked(SongInfo song) REQUIRES(lock);
    static qint64 positionDivisorOf(const SongInfo& song);
    qint32 positionOf(qint64 divisor) const;
    void fillBuffer(LoopState& state, int target);
    void finishSong(LoopState& state);
    void skipUnplayable(LoopState& state);
    void pause(int milliseconds) const;
    void discardStaleBuffers();
    void handBack(PcmBuffer& buffer);
    // Ends a pause of the decode thread: there is work (a buffer was handed
    // back, the playlist changed, a jump or a clear was asked for).
    void wake();
    bool logsEvents() const;

    const int number;
    QSharedPointer<FMSettings> store;
    // The decode thread's log lines: a write to standard error that waits
    // (a paused terminal, a pipe nobody reads) would hold the thread in
    // the middle of opening a song, and its channel would go on air with
    // silence.
    const std::shared_ptr<LogRing> logRing;

    // Either thread holds it only for a copy.
    mutable Mutex lock;
    // The newest list offered and not yet taken by the decode thread.
    std::atomic<QStringList*> offeredPlaylist{nullptr};
    // Of the list the decode thread took last, for the log.
    std::atomic<int> playlistSize{0};
    SongInfo current;
    // Bytes of the playing song as delivered, for playPosition().
    std::atomic<qint64> positionDivisor{0};
    // The songs made current, on their way to the board thread.
    HandOverRing<SongRecord, kSongSlots> songs;
    // The newest record while the ring is full; decode thread only.
    SongRecord* heldSong = nullptr;
    std::atomic<qsizetype> songRecords{0};

    std::atomic<qint32> jumpTarget{-1};
    std::atomic<qint64> bytesDelivered{0};
    std::atomic<bool> stopRequested{false};
    std::atomic<bool> stopped{false};
    // A stop request wakes a pausing decode thread at once; woken only for
    // that, 96 threads do not poll the flag a hundred times a second each.
    mutable DecoderWake pauseWake;
    // Bumped by clearBuffers(); a buffer filled under an older value is handed
    // back unread by the reader, and a decode step that overlaps a clear is
    // dropped by the decode thread. So each side only ever clears the buffers
    // it owns at that moment.
    std::atomic<quint32> clearGeneration{0};

    qint32 stampCounter = 0; // decode thread only
    PcmBuffer buffers[2];
    DecoderSet decoders; // decode thread only
};
