#include "settings/ThreadInbox.h"

#include "settings/MutexLocker.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QSocketNotifier>
#include <QThread>

#include <atomic>

#include <sys/eventfd.h>
#include <unistd.h>

namespace {

// Letters a thread is handed between two of its passes before the list
// grows: a pass of the window thread gives a board thread one per programme.
constexpr size_t kLettersKept = 64;

// The inboxes by thread. Taken by a poster for the copy of a pointer into
// the inbox's list and its wake, and by a thread as it makes or ends its
// inbox: an inbox is never ended under a poster.
Mutex registryLock;
QHash<QThread*, ThreadInbox*>& registry() REQUIRES(registryLock)
{
    static QHash<QThread*, ThreadInbox*> inboxes;
    return inboxes;
}

std::atomic<quint64> posted{0};

} // namespace

ThreadInbox::ThreadInbox() : thread(QThread::currentThread())
{
    wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd < 0)
        qFatal("ThreadInbox: no eventfd");
    {
        MutexLocker locker(&mutex);
        letters.reserve(kLettersKept);
    }
    spare.reserve(kLettersKept);
    notifier = new QSocketNotifier(wakeFd, QSocketNotifier::Read);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [this] { handOut(); });
    MutexLocker locker(&registryLock);
    registry().insert(thread, this);
}

ThreadInbox::~ThreadInbox()
{
    {
        MutexLocker locker(&registryLock);
        registry().remove(thread);
    }
    delete notifier;
    close(wakeFd);
    // No one posts here any more. What is left is deleted undelivered, as
    // Qt deletes the events posted to a thread that ended.
    MutexLocker locker(&mutex);
    for (Letter& letter : letters)
        delete letter.event;
    letters.clear();
}

bool ThreadInbox::post(QObject* receiver, QEvent* event)
{
    MutexLocker locker(&registryLock);
    ThreadInbox* inbox = registry().value(receiver->thread());
    if (!inbox)
        return false;
    if (inbox->put(receiver, event))
        inbox->wake();
    posted.fetch_add(1, std::memory_order_relaxed);
    return true;
}

quint64 ThreadInbox::postedCount()
{
    return posted.load(std::memory_order_relaxed);
}

bool ThreadInbox::put(QObject* receiver, QEvent* event)
{
    MutexLocker locker(&mutex);
    letters.push_back({receiver, event});
    return letters.size() == 1;
}

void ThreadInbox::wake()
{
    const quint64 one = 1;
    // Fails only when the counter is full, and then the thread is woken
    // anyway.
    [[maybe_unused]] const ssize_t written = write(wakeFd, &one, sizeof one);
}

void ThreadInbox::handOut()
{
    quint64 count = 0;
    [[maybe_unused]] const ssize_t taken = ::read(wakeFd, &count, sizeof count);
    std::vector<Letter> due;
    due.swap(spare);
    {
        MutexLocker locker(&mutex);
        letters.swap(due);
    }
    for (Letter& letter : due) {
        if (letter.receiver)
            QCoreApplication::sendEvent(letter.receiver, letter.event);
        delete letter.event;
    }
    due.clear();
    // The storage goes back for the next letters, unless a burst made it
    // large.
    if (due.capacity() <= 4 * kLettersKept)
        spare.swap(due);
    else
        spare.reserve(kLettersKept);
}
