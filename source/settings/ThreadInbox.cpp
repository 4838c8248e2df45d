#include "settings/ThreadInbox.h"

#include "settings/ReadLocker.h"
#include "settings/ReadWriteLock.h"
#include "settings/WriteLocker.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QThread>

namespace {

// The inboxes by thread. Read by a poster for the push of its letter and
// the wake, so posters (the window thread, a board thread publishing to its
// own programmes) never wait for each other; written only by a thread as it
// makes or ends its inbox: an inbox is never ended under a poster. Neither
// is ever destroyed: a thread that ends its inbox while the process exits
// would else find the list and its lock gone under it.
ReadWriteLock& registryLock = *new ReadWriteLock;
QHash<QThread*, ThreadInbox*>& registry() REQUIRES_SHARED(registryLock)
{
    static auto* inboxes = new QHash<QThread*, ThreadInbox*>;
    return *inboxes;
}

std::atomic<quint64> posted{0};

} // namespace

ThreadInbox::ThreadInbox()
    : thread(QThread::currentThread()), wakeFile("ThreadInbox", [this] { handOut(); })
{
    WriteLocker locker(&registryLock);
    registry().insert(thread, this);
}

ThreadInbox::~ThreadInbox()
{
    {
        WriteLocker locker(&registryLock);
        registry().remove(thread);
    }
    // No one posts here any more. What is left is deleted undelivered, as
    // Qt deletes the events posted to a thread that ended.
    for (Letter* letter = newest.exchange(nullptr); letter;) {
        Letter* next = letter->next;
        delete letter->event;
        delete letter;
        letter = next;
    }
}

bool ThreadInbox::post(QObject* receiver, QEvent* event)
{
    ReadLocker locker(&registryLock);
    ThreadInbox* inbox = registry().value(receiver->thread());
    if (!inbox)
        return false;
    if (inbox->put(new Letter{receiver, event, nullptr}))
        inbox->wakeFile.wake();
    posted.fetch_add(1, std::memory_order_relaxed);
    return true;
}

quint64 ThreadInbox::postedCount()
{
    return posted.load(std::memory_order_relaxed);
}

bool ThreadInbox::put(Letter* letter)
{
    Letter* before = newest.load(std::memory_order_relaxed);
    do {
        letter->next = before;
    } while (!newest.compare_exchange_weak(before, letter, std::memory_order_release,
                                           std::memory_order_relaxed));
    // Onto a list the thread has taken (or never had): its wake for the
    // letters before is used up.
    return before == nullptr;
}

ThreadInbox::Letter* ThreadInbox::inOrder(Letter* newestFirst)
{
    Letter* oldestFirst = nullptr;
    while (newestFirst) {
        Letter* next = newestFirst->next;
        newestFirst->next = oldestFirst;
        oldestFirst = newestFirst;
        newestFirst = next;
    }
    return oldestFirst;
}

void ThreadInbox::handOut()
{
    // The wake was read before: a letter put after the taking finds the
    // list empty and wakes the thread again.
    Letter* letter = inOrder(newest.exchange(nullptr, std::memory_order_acquire));
    while (letter) {
        if (letter->receiver)
            QCoreApplication::sendEvent(letter->receiver, letter->event);
        Letter* next = letter->next;
        delete letter->event;
        delete letter;
        letter = next;
    }
}
