#pragma once

#include "settings/Mutex.h"
#include "settings/MutexLocker.h"
#include "settings/ThreadName.h"

#include <QList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <utility>

class QEventLoop;
class QObject;

// Runs a file job (a path somebody named, which may sit on a mount that
// never answers) in a thread of its own while the window's thread serves
// its events in a loop of its own: the window, the boards' reports, other
// clients and a shutdown go on meanwhile. Waits nest: a client served during
// one wait may start the next.
//
// A wait ends when the job answers, when it has not answered within the
// answer limit (given up: the caller reports the failure and goes on with
// the next command), or when a shutdown abandons every wait. A job that was
// not waited for is left to finish in its thread, or to the end of the
// process; its answer is dropped.
class FileWait
{
public:
    enum class End
    {
        Answered,
        GivenUp,
        Abandoned,
    };
    static constexpr std::chrono::milliseconds kAnswerLimit{10000};

    template <typename Result> static End run(std::function<Result()> job, Result& result);

    // Ends every wait under way, innermost first (called in the window's
    // thread, from an event one of the waits serves).
    static void abandonAll();
    // Waits under way in the window's thread, nested or not.
    static int depth();
    // Jobs in the whole process not waited for and still running: the
    // process cannot wait for them at its end.
    static int threadsLeft();
    // Runs then once no wait is under way, at once when none is: an object
    // whose functions wait must not be deleted below one of their waits.
    static void whenNoneWaits(QObject* context, const std::function<void()>& then);
    // In a job's thread: true once nobody waits for its answer any more, so
    // a job that would change a file afterwards leaves it as it is.
    static bool notWaitedFor();

    // How long a job may take before it is given up (tests shorten it).
    static void setAnswerLimit(std::chrono::milliseconds limit);
    static std::chrono::milliseconds answerLimit();

private:
    struct State
    {
        Mutex mutex;
        QEventLoop* loop GUARDED_BY(mutex) = nullptr; // null once the wait is over
        bool done GUARDED_BY(mutex) = false;
        bool abandoned GUARDED_BY(mutex) = false;
    };
    template <typename Result> struct Shared : State
    {
        std::optional<Result> answer GUARDED_BY(mutex);
    };

    static End wait(const std::shared_ptr<State>& state);
    // In the job's thread: before the job, and once it has answered.
    static void enterJob(const std::shared_ptr<State>& state);
    static void finish(const std::shared_ptr<State>& state);
    static void leftWait();
    // The waits under way, innermost last (the window's thread only).
    static QList<std::shared_ptr<State>>& running();
    // The wait of the job this thread runs.
    static std::shared_ptr<State>& jobOfThisThread();
};

template <typename Result> FileWait::End FileWait::run(std::function<Result()> job, Result& result)
{
    auto shared = std::make_shared<Shared<Result>>();
    std::thread([shared, job = std::move(job)] {
        nameThisThread("file wait");
        enterJob(shared);
        Result answer = job();
        {
            MutexLocker locker(&shared->mutex);
            shared->answer = std::move(answer);
        }
        finish(shared);
    }).detach();
    const End end = wait(shared);
    if (end == End::Answered) {
        MutexLocker locker(&shared->mutex);
        result = std::move(*shared->answer);
    }
    return end;
}
