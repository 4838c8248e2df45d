#pragma once

#include "board/RdsGroupLine.h"
#include "settings/Mutex.h"
#include "settings/ValueRing.h"

#include <QFile>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

// The groups of an RDS source's text files, read ahead of the board thread.
// A board thread that opened and read the files itself waited on the disk
// inside its 1 ms tick (a slow or network disk, or a pipe without a
// writer, held it for as long). Here a reader thread opens and reads them
// and queues, per group the encoder will ask for, what that call would
// have given: a group, or nothing (a line-less stretch, the end of a file,
// a file that did not open). The board thread only takes from the queue;
// when the queue is empty it gets nothing and the encoder builds a group
// from its rates, as it does at the end of a file.
//
// The board thread takes no lock here: the groups come to it, and the lists
// of files go to the reader, each through a ValueRing. A restart numbers the
// groups read from then on, and the board thread passes over those of an
// earlier number. The reader moves each list out of its ring, so a list the
// board thread puts there lets go of nothing; and the board thread's own
// copy of the list always comes from the configuration it plays, which
// still holds the list it replaces.
//
// The files play in list order, one file per end of file; a single file
// plays in a loop. A file that cannot be opened is logged once, not again
// until it has opened; when every file of the list failed in a row, the
// reader tries again after kRetryMs.
class RdsFileFeed
{
public:
    static constexpr int kReadAhead = 64; // about 5.6 s of one stream
    // Restarts the reader has not seen yet; a board thread that finds none
    // free passes its list on at its next call.
    static constexpr quint32 kRestarts = 4;
    static constexpr int kMaxLinesPerGroup = 66;
    static constexpr qint64 kRetryMs = 1000;
    static constexpr qint64 kNoCall = -1;

    // Opens a file for reading without waiting for a pipe's writer: a
    // descriptor, or -1. Tests hand in one that does not return.
    using Opener = std::function<int(const QByteArray& path)>;
    static int openWithoutWaiting(const QByteArray& path);

    // wake is called, from the board thread, when the queue runs low, when
    // the files change and when the feed is given up; it must not wait.
    explicit RdsFileFeed(std::function<void()> wake = {}, Opener open = {});
    ~RdsFileFeed();
    RdsFileFeed(const RdsFileFeed&) = delete;
    RdsFileFeed& operator=(const RdsFileFeed&) = delete;

    // --- the board thread's side: neither call touches a file
    // Drops what was read ahead; reading starts again at the first file of
    // the list. An empty list ends reading.
    void restart(const QStringList& files);
    // The next of the files' groups; false when nothing is read ahead or
    // the files gave no group for this call.
    bool take(RdsGroupLine* line);
    // Passes on a restart the reader had no room for; take() does it too.
    void passOnRestart();

    // --- the reader's side: one thread at a time
    // Reads until the queue is full. Returns the time (on nowMs's clock) of
    // the next call the feed needs without being woken, or kNoCall.
    qint64 readAhead(qint64 nowMs);
    // The file the reader opens or reads now, or last did: any thread.
    QString fileInHand() const;
    // Whether the list names a file: a feed without one needs no reader.
    // Any thread.
    bool hasFiles() const { return named.load(std::memory_order_acquire); }

private:
    struct Restart
    {
        QStringList files;
        quint32 generation = 0;
    };
    struct ReadLine
    {
        RdsGroupLine line;
        quint32 generation = 0; // of the restart it was read after
    };

    void takeRestarts();
    void startOver(QStringList files, quint32 generation);
    RdsGroupLine nextLine();
    void openTextFile();
    bool openTextFileWithoutWaiting();

    std::function<void()> wake;
    const Opener opener;

    // Shared with the reader, each one way.
    ValueRing<Restart, kRestarts> restarts;
    ValueRing<ReadLine, quint32(kReadAhead)> lines;
    std::atomic<bool> named{false};

    // The board thread's own.
    QStringList files;
    quint32 generation = 0;
    bool restartOwed = false;

    // The reader's, read by the watch (fileInHand()).
    mutable Mutex handLock;
    QString handFile GUARDED_BY(handLock); // textFileName

    // The reader's own.
    quint32 readGeneration = 0;
    QStringList readFiles;
    QString textFileName;
    QFile textFile;
    int failuresInRow = 0;
    QSet<QString> failing;
    qint64 retryAt = kNoCall;
};
