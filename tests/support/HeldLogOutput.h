#pragma once

// Stands for standard error a pipe that nobody reads (a paused terminal, a
// pager, a stalled log collector): while held, a line written from a thread
// the test names waits in the message handler until release(). Lines of
// other threads pass. One at a time.

#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QThread>
#include <QWaitCondition>
#include <QtGlobal>

#include <functional>
#include <utility>

#include <pthread.h>

class HeldLogOutput
{
public:
    // holdsThisThread runs in the writing thread: true holds its line.
    explicit HeldLogOutput(std::function<bool()> holdsThisThread)
        : holds(std::move(holdsThisThread))
    {
        QMutexLocker locker(&lock);
        current = this;
        previous = qInstallMessageHandler(&HeldLogOutput::handle);
    }

    // Lines still held go on; a line of another thread that came to the
    // handler before it went back still finishes, and not with this object.
    ~HeldLogOutput()
    {
        QMutexLocker locker(&lock);
        qInstallMessageHandler(previous);
        current = nullptr;
        held = false;
        changed.wakeAll();
        while (holding > 0)
            changed.wait(&lock);
    }

    HeldLogOutput(const HeldLogOutput&) = delete;
    HeldLogOutput& operator=(const HeldLogOutput&) = delete;

    void release()
    {
        QMutexLocker locker(&lock);
        held = false;
        changed.wakeAll();
    }

    // Lines that a held thread has begun to write.
    int waiting() const
    {
        QMutexLocker locker(&lock);
        return entered;
    }

    // Whether a line of thread was held.
    bool heldFrom(const QThread* thread) const
    {
        QMutexLocker locker(&lock);
        return heldThreads.contains(thread);
    }

    // The name the system shows for the calling thread.
    static QByteArray currentThreadName()
    {
        char name[16] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        return QByteArray(name);
    }

private:
    // Any thread may write while the test makes or ends the output, so the
    // handler reads what it needs under the lock and writes the line
    // outside it.
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        QtMessageHandler next = nullptr;
        {
            QMutexLocker locker(&lock);
            next = previous;
            if (current)
                current->holdWhileHeld(locker);
        }
        if (next)
            next(type, context, text);
    }

    void holdWhileHeld(QMutexLocker<QMutex>& locker)
    {
        if (!holds())
            return;
        ++entered;
        heldThreads.insert(QThread::currentThread());
        ++holding;
        while (held)
            changed.wait(locker.mutex());
        --holding;
        changed.wakeAll();
    }

    // Guards everything below, the handler's statics included.
    static inline QMutex lock;
    static inline HeldLogOutput* current = nullptr;
    static inline QtMessageHandler previous = nullptr;
    const std::function<bool()> holds;
    QWaitCondition changed;
    bool held = true;
    int entered = 0;
    // Threads waiting in the handler now.
    int holding = 0;
    QSet<const QThread*> heldThreads;
};
