#include "main/ShutdownSignals.h"

#include "board/FMBoard.h"
#include "gui/ModalQuestions.h"
#include "main/MainLogging.h"
#include "remote/FileWait.h"
#include "settings/Mutex.h"
#include "settings/MutexLocker.h"
#include "settings/Settings.h"
#include "settings/ThreadName.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDebug>
#include <QDialog>
#include <QList>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

int pipeEnds[2] = {-1, -1};
// The watch thread's: the handler writes into [0], the thread reads [1].
int watchEnds[2] = {-1, -1};

constexpr int kHandledSignals[] = {SIGINT, SIGTERM, SIGHUP};
// Asks the watch thread to end with the object.
constexpr char kStopWatching = 0;
// How often the watch thread asks the window's thread for an answer.
constexpr int kBeatMs = 250;

void writeSignal(int number)
{
    const char byte = char(number);
    // Nothing else is safe in a signal handler; a full pipe already holds a
    // wake-up.
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[0], &byte, 1);
    [[maybe_unused]] const ssize_t watched = ::write(watchEnds[0], &byte, 1);
}

sigset_t handledSet()
{
    sigset_t set;
    sigemptyset(&set);
    for (const int number : kHandledSignals)
        sigaddset(&set, number);
    return set;
}

void closeEnds(int (&ends)[2])
{
    for (int& end : ends) {
        if (end >= 0)
            ::close(end);
        end = -1;
    }
}

// The next byte for the watch thread, or -1 when none came within
// timeoutMs (-1: wait as long as it takes).
int nextByte(int timeoutMs)
{
    pollfd waiting = {watchEnds[1], POLLIN, 0};
    if (::poll(&waiting, 1, timeoutMs) <= 0)
        return -1;
    char byte = kStopWatching;
    if (::read(watchEnds[1], &byte, 1) != 1)
        return kStopWatching;
    return byte;
}

// The last words before the process ends. Not through Qt's message handler:
// its lock may be held by the very thread that is stuck, or standard error
// may be a pipe nobody reads. Written only when they can go out at once.
void sayAtOnce(const char* line, int length)
{
    pollfd room = {STDERR_FILENO, POLLOUT, 0};
    if (length <= 0 || ::poll(&room, 1, 0) != 1 || (room.revents & POLLOUT) == 0)
        return;
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line, size_t(length));
}

void tellStuck(int waited, int signalNumber)
{
    char line[96];
    const int length = std::snprintf(line, sizeof line,
                                     "man: window thread stuck for %d ms after signal %d, ending\n",
                                     waited, signalNumber);
    sayAtOnce(line, std::min(length, int(sizeof line) - 1));
}

// What _exit() does, the system call itself: a sanitizer's _exit() first
// flushes the stdio streams, and so waits for ever for the lock of standard
// error held by a thread whose write to it waits (a pipe nobody reads, the
// very case in which the window's thread may not answer).
[[noreturn]] void endProcessAtOnce(int status)
{
    for (;;)
        ::syscall(SYS_exit_group, status);
}

struct EndedThreads
{
    Mutex mutex;
    QList<FMBoard*> boards GUARDED_BY(mutex);
    QWeakPointer<Settings> store GUARDED_BY(mutex);
    // The watch thread has ended the boards: one handed over later (a
    // board the window starts after the signal, while it is still being
    // built) is ended as it comes.
    bool ended GUARDED_BY(mutex) = false;
};

EndedThreads& endedAtSignal()
{
    static EndedThreads ended;
    return ended;
}

} // namespace

ShutdownSignals::ShutdownSignals(QObject* parent) : QObject(parent)
{
    {
        MutexLocker locker(&endedAtSignal().mutex);
        endedAtSignal().ended = false;
    }
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, pipeEnds) != 0 ||
        ::socketpair(AF_UNIX, SOCK_STREAM, 0, watchEnds) != 0) {
        qCWarning(lcMain, "no signal pipe");
        return;
    }
    // A signal is handled by a thread that takes it; one stuck in a file
    // (an open waiting for a hung mount) never would. The window's thread
    // and every thread started from it take none, so the signals go to the
    // watch thread, which does.
    const sigset_t handled = handledSet();
    pthread_sigmask(SIG_BLOCK, &handled, &maskBefore);
    watcher = std::thread([this] {
        nameThisThread("signal watch");
        const sigset_t taken = handledSet();
        pthread_sigmask(SIG_UNBLOCK, &taken, nullptr);
        watch();
    });
    notifier = new QSocketNotifier(pipeEnds[1], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &ShutdownSignals::onSignal);
    struct sigaction action = {};
    action.sa_handler = writeSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : kHandledSignals)
        sigaction(number, &action, nullptr);
}

ShutdownSignals::~ShutdownSignals()
{
    for (const int number : kHandledSignals)
        signal(number, SIG_DFL);
    if (watcher.joinable()) {
        [[maybe_unused]] const ssize_t written = ::write(watchEnds[0], &kStopWatching, 1);
        watcher.join();
        pthread_sigmask(SIG_SETMASK, &maskBefore, nullptr);
    }
    delete notifier;
    closeEnds(pipeEnds);
    closeEnds(watchEnds);
}

void ShutdownSignals::endAtSignal(FMBoard* board)
{
    MutexLocker locker(&endedAtSignal().mutex);
    endedAtSignal().boards.append(board);
    if (endedAtSignal().ended)
        board->stop();
}

void ShutdownSignals::forget(FMBoard* board)
{
    MutexLocker locker(&endedAtSignal().mutex);
    endedAtSignal().boards.removeAll(board);
}

void ShutdownSignals::writeAtSignal(const QWeakPointer<Settings>& store)
{
    MutexLocker locker(&endedAtSignal().mutex);
    endedAtSignal().store = store;
}

// In the watch thread, before the process ends without the window: the
// changes clients were told are stored must be. The write runs in a thread
// of its own, as the disk may not answer either; the wait for it is
// bounded.
void ShutdownSignals::writeLastChanges()
{
    QSharedPointer<Settings> store;
    {
        MutexLocker locker(&endedAtSignal().mutex);
        store = endedAtSignal().store.toStrongRef();
    }
    if (!store)
        return;
    auto written = std::make_shared<std::atomic_int>(-1);
    std::thread([store, written] {
        nameThisThread("last write");
        *written = store->writeNow() ? 1 : 0;
    }).detach();
    const QDeadlineTimer deadline(kLastWriteMs);
    while (*written < 0 && !deadline.hasExpired())
        QThread::msleep(10);
    char line[64];
    const int length = std::snprintf(line, sizeof line, "man: working copy %s before the end\n",
                                     *written < 0 ? "not written in time"
                                                  : (*written ? "written" : "not written"));
    sayAtOnce(line, std::min(length, int(sizeof line) - 1));
}

// In the watch thread: the first signal ends the handed-over threads, then
// the process, should the window's thread not get to it.
void ShutdownSignals::watch()
{
    int number = kStopWatching;
    while ((number = nextByte(-1)) < 0) {
    }
    if (number == kStopWatching)
        return;
    endThreads();
    while (windowThreadAnswers(number)) {
    }
}

// Under the lock, so the window cannot delete a thread meanwhile; the wait
// is bounded by the threads' own (a board waits a bounded time for its
// decode threads).
void ShutdownSignals::endThreads()
{
    MutexLocker locker(&endedAtSignal().mutex);
    endedAtSignal().ended = true;
    for (FMBoard* board : std::as_const(endedAtSignal().boards))
        board->stop();
    const QDeadlineTimer deadline(kThreadEndMs);
    for (FMBoard* board : std::as_const(endedAtSignal().boards))
        board->wait(deadline);
}

// False once the watch is over: the object goes, or the window's thread has
// left a call unanswered for kStuckMs and the process was ended.
bool ShutdownSignals::windowThreadAnswers(int signalNumber)
{
    auto answered = std::make_shared<std::atomic_bool>(false);
    QMetaObject::invokeMethod(
        this, [answered] { *answered = true; }, Qt::QueuedConnection);
    for (int waited = 0; !*answered; waited += kBeatMs) {
        if (nextByte(kBeatMs) == kStopWatching)
            return false;
        if (waited >= kStuckMs && !loopLeft) {
            tellStuck(waited, signalNumber);
            writeLastChanges();
            endProcessAtOnce(128 + signalNumber);
        }
    }
    return true;
}

// Open questions are answered as Cancel and no new one is shown, then the
// window closes as from its menu.
void ShutdownSignals::onSignal()
{
    char byte = 0;
    if (::read(pipeEnds[1], &byte, 1) != 1)
        return;
    qCInfo(lcMain, "signal %d", int(byte));
    ModalQuestions::dismissAll();
    // A question open below a file's wait can only return once the wait
    // has.
    FileWait::abandonAll();
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(widget);
        if (dialog && dialog->isVisible())
            dialog->reject();
    }
    closeWhenNoQuestionIsOpen();
}

// This runs inside the event loop of the question that was open; the
// operation that asked must first see its answer and return, or it would go
// on after the window has stored its closing state.
void ShutdownSignals::closeWhenNoQuestionIsOpen()
{
    if (ModalQuestions::openQuestions() > 0) {
        QTimer::singleShot(0, this, &ShutdownSignals::closeWhenNoQuestionIsOpen);
        return;
    }
    if (window)
        window->close();
    else
        QApplication::quit();
}
