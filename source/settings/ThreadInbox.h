#pragma once

#include "settings/WakeFile.h"

#include <QPointer>

#include <atomic>

class QEvent;
class QObject;
class QThread;

// A way into a thread's event loop that takes no lock of that loop. Posting
// an event takes the lock of the receiving thread's list of posted events
// (and glib's lock of its main context), which that thread takes in every
// pass of its loop: a board thread then waits while the window thread posts
// it values. Events handed to the inbox of a thread wait in a list that
// posters push onto with an atomic exchange and the thread takes whole with
// another, so the thread never waits for a poster, however long one is held
// up; it is woken through a file of its own (an eventfd) that it alone
// polls.
//
// Made in the thread it serves, which must run an event loop; that thread
// hands the events to their receivers, in the order they came, and deletes
// them. An event for a receiver that went away meanwhile is deleted
// undelivered.
class ThreadInbox
{
public:
    ThreadInbox();
    ~ThreadInbox();
    ThreadInbox(const ThreadInbox&) = delete;
    ThreadInbox& operator=(const ThreadInbox&) = delete;

    // From any thread. Takes event when the receiver's thread has an inbox
    // and returns true; else returns false and the caller still owns event.
    static bool post(QObject* receiver, QEvent* event);

    // Events that took this way since the start of the process: tests tell
    // by it which way a value came.
    static quint64 postedCount();

private:
    struct Letter
    {
        QPointer<QObject> receiver;
        QEvent* event;
        Letter* next; // the one posted before it
    };

    // Returns whether the thread must be woken: the list was empty.
    bool put(Letter* letter);
    // In the inbox's thread, when woken.
    void handOut();
    // The letters taken, oldest first.
    static Letter* inOrder(Letter* newestFirst);

    QThread* const thread;
    std::atomic<Letter*> newest{nullptr};
    WakeFile wakeFile;
};
