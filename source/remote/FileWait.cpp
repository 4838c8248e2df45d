/*
 * Runs the window thread's side of a file job: wait() spins a nested QEventLoop until the job's
 * thread calls finish() or the answer-limit timer fires, and lists itself in running() so that
 * abandonAll() can quit it. The mutex in State guards loop, done and abandoned, which both threads
 * touch. A job still unanswered when its wait ends is marked abandoned and counted in leftWaiting,
 * and finish() later takes it off that count. Work handed to whenNoneWaits() during a wait is
 * posted once the outermost wait returns.
 */
#include "remote/FileWait.h"

#include "remote/RemoteLogging.h"

#include <QDebug>
#include <QEventLoop>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <atomic>

namespace {

// Jobs whose wait ended before they answered; job threads change it, so it is atomic.
std::atomic_int leftWaiting{0};
std::atomic<qint64> limitMs{FileWait::kAnswerLimit.count()};
// Only the window's thread touches this, so a plain int is enough.
int waitsUnderWay = 0;

// What runs once no wait is under way (the window's thread only).
struct Deferred
{
    QPointer<QObject> context;
    std::function<void()> then;
};
QList<Deferred> afterWaits;

} // namespace

QList<std::shared_ptr<FileWait::State>>& FileWait::running()
{
    static QList<std::shared_ptr<State>> waits;
    return waits;
}

std::shared_ptr<FileWait::State>& FileWait::jobOfThisThread()
{
    thread_local std::shared_ptr<State> job;
    return job;
}

void FileWait::enterJob(const std::shared_ptr<State>& state)
{
    jobOfThisThread() = state;
}

bool FileWait::notWaitedFor()
{
    const std::shared_ptr<State>& state = jobOfThisThread();
    if (!state)
        return false;
    MutexLocker locker(&state->mutex);
    return state->abandoned;
}

void FileWait::finish(const std::shared_ptr<State>& state)
{
    MutexLocker locker(&state->mutex);
    state->done = true;
    // wait() counted only an abandoned job, so only such a job is taken off the count here.
    if (state->abandoned)
        --leftWaiting;
    // Posted: the loop may not run yet, and it runs in the waiting thread.
    if (state->loop)
        QMetaObject::invokeMethod(state->loop, &QEventLoop::quit, Qt::QueuedConnection);
}

FileWait::End FileWait::wait(const std::shared_ptr<State>& state)
{
    QEventLoop loop;
    bool givenUp = false;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, [&loop, &givenUp] {
        givenUp = true;
        loop.quit();
    });
    bool answered = false;
    {
        MutexLocker locker(&state->mutex);
        state->loop = &loop;
        // The job may have finished before the loop was stored; finish() then saw no loop to quit,
        // and exec() would sit until the limit.
        answered = state->done;
    }
    if (!answered) {
        running().append(state);
        ++waitsUnderWay;
        limit.start(int(limitMs.load()));
        loop.exec();
        --waitsUnderWay;
        running().removeOne(state);
    }
    End end = End::Answered;
    {
        MutexLocker locker(&state->mutex);
        state->loop = nullptr;
        // If done is still false, the loop was quit by the timer or by abandonAll(). Setting
        // abandoned under the same lock means finish() takes the job off the count once.
        if (!state->done) {
            state->abandoned = true;
            ++leftWaiting;
            end = givenUp ? End::GivenUp : End::Abandoned;
        }
    }
    if (end == End::GivenUp)
        qCWarning(lcRemote, "file: no answer for %lld ms, given up, its thread left waiting",
                  qlonglong(limitMs.load()));
    else if (end == End::Abandoned)
        qCWarning(lcRemote, "file: wait abandoned, its thread left waiting");
    // Only the outermost wait posts the deferred work, so none of it runs beneath another wait's
    // exec().
    if (waitsUnderWay == 0)
        leftWait();
    return end;
}

// The callers below the last wait are still on the stack: what was deferred
// runs from the event loop, and waits again should a new wait have begun.
void FileWait::leftWait()
{
    for (const Deferred& deferred : std::exchange(afterWaits, {})) {
        if (!deferred.context)
            continue;
        QMetaObject::invokeMethod(
            deferred.context,
            [context = deferred.context, then = deferred.then] { whenNoneWaits(context, then); },
            Qt::QueuedConnection);
    }
}

void FileWait::whenNoneWaits(QObject* context, const std::function<void()>& then)
{
    if (waitsUnderWay == 0) {
        then();
        return;
    }
    afterWaits.append({context, then});
}

void FileWait::abandonAll()
{
    const QList<std::shared_ptr<State>> waits = running();
    for (auto it = waits.crbegin(); it != waits.crend(); ++it) {
        State& wait = **it;
        MutexLocker locker(&wait.mutex);
        if (wait.loop)
            wait.loop->quit();
    }
}

int FileWait::depth()
{
    return waitsUnderWay;
}

int FileWait::threadsLeft()
{
    return leftWaiting.load();
}

void FileWait::setAnswerLimit(std::chrono::milliseconds limit)
{
    limitMs = limit.count();
}

std::chrono::milliseconds FileWait::answerLimit()
{
    return std::chrono::milliseconds(limitMs.load());
}
