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
        current = this;
        previous = qInstallMessageHandler(&HeldLogOutput::handle);
    }

    ~HeldLogOutput()
    {
        release();
        qInstallMessageHandler(previous);
        current = nullptr;
    }

    HeldLogOutput(const HeldLogOutput&) = delete;
    HeldLogOutput& operator=(const HeldLogOutput&) = delete;

    void release()
    {
        QMutexLocker locker(&mutex);
        held = false;
        changed.wakeAll();
    }

    // Lines that a held thread has begun to write.
    int waiting() const
    {
        QMutexLocker locker(&mutex);
        return entered;
    }

    // Whether a line of thread was held.
    bool heldFrom(const QThread* thread) const
    {
        QMutexLocker locker(&mutex);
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
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        HeldLogOutput* self = current;
        if (self->holds()) {
            QMutexLocker locker(&self->mutex);
            ++self->entered;
            self->heldThreads.insert(QThread::currentThread());
            while (self->held)
                self->changed.wait(&self->mutex);
        }
        if (self->previous)
            self->previous(type, context, text);
    }

    static inline HeldLogOutput* current = nullptr;
    const std::function<bool()> holds;
    QtMessageHandler previous = nullptr;
    mutable QMutex mutex;
    QWaitCondition changed;
    bool held = true;
    int entered = 0;
    QSet<const QThread*> heldThreads;
};
