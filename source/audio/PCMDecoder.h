#pragma once

#include "audio/DecoderKind.h"
#include "audio/DecoderSet.h"
#include "audio/DecoderWake.h"
#include "audio/PcmBuffer.h"
#include "settings/Mutex.h"
#include "settings/SongInfo.h"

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
// but run() is called from the board thread; readPCM() takes no lock, the
// lock guards only the playlist and the song records.
class PCMDecoder : public QThread
{
public:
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

    // Song records handed out below are copies made by the caller's thread
    // that share no heap memory with the decode thread's records. Otherwise
    // the board thread drops the last reference to each song's tags and frees
    // memory of the decode thread's heap, song after song: with glibc's
    // allocator that memory went into the board thread's cache, and the
    // arenas of 96 decode threads crept.

    // The playing song with its position in thousandths (0 to 1000).
    SongInfo playInfo() const;
    // As playInfo(), but false, and info untouched, while the decode thread
    // holds the records: a board thread asks again on a later datagram
    // rather than wait for a thread that may be off its CPU.
    bool tryPlayInfo(SongInfo& info) const;
    // Changes whenever the playing song's record does: a caller that asks for
    // the position on every datagram takes playInfo() only when this moved.
    quint32 songSerial() const { return serial.load(std::memory_order_acquire); }
    // Position of the playing song in thousandths, as in playInfo().
    qint32 playPosition() const;
    // Songs opened since the last call, oldest first.
    QList<SongInfo> takeSongInfo();
    // As takeSongInfo(), but false, and nothing taken, while the decode
    // thread holds the records.
    bool tryTakeSongInfo(QList<SongInfo>& songs);
    bool hasSongInfo() const { return songInfoChanged.load(std::memory_order_acquire); }
    // Records the decode thread keeps for takeSongInfo(): the songs not yet
    // taken, and those taken since the decode thread last published a song.
    qsizetype keptSongRecords() const;

    QSharedPointer<FMSettings> settings() const { return store; }

    // The only way tests reach the decoder's inside.
    class TestSeam;

protected:
    void run() override;

private:
    SongInfo playInfoLocked() const REQUIRES(lock);
    QList<SongInfo> takeSongInfoLocked() REQUIRES(lock);
    struct LoopState;

    bool takePlaylistChange(LoopState& state);
    void takeJump(LoopState& state);
    bool openSong(LoopState& state);
    void publish(const SongInfo& song);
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

    // The board thread takes it for every song record; either thread holds
    // it only for a copy.
    mutable Mutex lock;
    QStringList playlist GUARDED_BY(lock);
    bool playlistChanged GUARDED_BY(lock) = false;
    SongInfo current;
    std::atomic<quint32> serial{0};
    // Bytes of the playing song as delivered, for playPosition().
    std::atomic<qint64> positionDivisor{0};
    // Songs published for the board thread. The first pendingTaken of them
    // were copied out by takeSongInfo() already; the decode thread drops them
    // itself, so the memory it allocated is also freed by it.
    QList<SongInfo> pending GUARDED_BY(lock);
    qsizetype pendingTaken GUARDED_BY(lock) = 0;
    std::atomic<bool> songInfoChanged{false};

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
