#pragma once

#include "settings/Mutex.h"

#include <QByteArray>
#include <QLoggingCategory>
#include <QtGlobal>

#include <array>
#include <atomic>
#include <cstdarg>
#include <memory>
#include <mutex>

// The log lines of a board thread. Qt formats every message under one
// process-wide mutex and then writes it to standard error; a board thread
// that logged there stopped its streams whenever another thread held that
// mutex or the reader of standard error did not keep up (a paused terminal,
// a pager, a stalled log collector). A thread that has a ring attached puts
// its lines into the ring's fixed slots instead, without a lock or an
// allocation, and an ordinary thread (LogWriter) writes them out. A line
// that finds the ring full is dropped and counted; the count is logged with
// the next lines written out. A line keeps its category and kind, and a
// line its category does not let through never takes a slot.
//
// One thread writes into a ring; any number take from it, one at a time.
class LogRing
{
public:
    static constexpr int kLines = 512;
    static constexpr int kLineBytes = 200;

    // name heads the line that reports dropped lines ("mo0"), which is
    // written under category. capacity, the lines the ring holds, is a
    // power of two, so the free-running counts wrap onto the same slot.
    LogRing(const QByteArray& name, const QLoggingCategory& category, int capacity = kLines);
    LogRing(const LogRing&) = delete;
    LogRing& operator=(const LogRing&) = delete;

    // The calling thread's lines go into ring from now on; nullptr sends
    // them to Qt's message handler again. The ring must outlive the
    // attachment.
    static void attachCurrentThread(LogRing* ring);

    // printf-like, under category. With a ring attached to the calling
    // thread the line goes into it; on any other thread straight to Qt's
    // message handler.
    static void debug(const QLoggingCategory& category, const char* format, ...)
        Q_ATTRIBUTE_FORMAT_PRINTF(2, 3);
    static void info(const QLoggingCategory& category, const char* format, ...)
        Q_ATTRIBUTE_FORMAT_PRINTF(2, 3);
    static void warning(const QLoggingCategory& category, const char* format, ...)
        Q_ATTRIBUTE_FORMAT_PRINTF(2, 3);
    // Text written to standard error as it is, without a line of its own
    // (the progress dots of a handshake).
    static void raw(const char* text);
    // From now on every log line, of whatever thread, begins a line of its
    // own: a line that comes after raw text that left its line open ends
    // that line first. Puts a message handler in front of the one in place;
    // called once, before the program logs.
    static void startLinesAfterRawText();

    // --- any thread but the writing one
    // Writes out what the ring holds, and the count of lines dropped since
    // the last report; returns the number of lines written. A second drain
    // waits for the one under way.
    int drain();
    quint64 dropped() const { return droppedLines.load(std::memory_order_relaxed); }

    // The descriptor a line that finds the ring empty writes to; -1: none.
    // Set by the writer that watches the ring.
    void setWakeFile(int fd) { wakeFd.store(fd); }

    // The writing thread's end: called by that thread as its last use of the
    // ring, or by the owner once that thread has ended (so every line was
    // written before). A drain that saw isClosed() first leaves nothing
    // behind; the writer lets go of the ring after it.
    void close();
    bool isClosed() const { return closed.load(std::memory_order_acquire); }

private:
    struct Line
    {
        // nullptr: raw text
        const QLoggingCategory* category = nullptr;
        QtMsgType type = QtDebugMsg;
        std::array<char, kLineBytes> text{};
    };

    static void put(const QLoggingCategory& category, QtMsgType type, const char* format,
                    va_list args);
    bool push(const QLoggingCategory* category, QtMsgType type, const char* format, va_list* args);
    bool take(Line* line) REQUIRES(drainLock);
    void wakeWriter() const;

    const QByteArray name;
    const QLoggingCategory& category;
    const quint32 capacity;
    const std::unique_ptr<Line[]> lines;
    // Free-running counts: the writer advances written, the drain taken.
    // Both sequentially consistent: a line stored after a drain found the
    // ring empty sees that drain's last taken, and wakes the writer again.
    std::atomic<quint32> written{0};
    std::atomic<quint32> taken{0};
    std::atomic<quint64> droppedLines{0};
    std::atomic<int> wakeFd{-1};
    std::atomic<bool> closed{false};
    // One drain at a time, held while it writes out; never taken by the
    // writing thread.
    Mutex drainLock;
    quint64 droppedReported GUARDED_BY(drainLock) = 0;
};
