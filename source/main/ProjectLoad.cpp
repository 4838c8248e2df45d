#include "main/ProjectLoad.h"
#include "settings/Mutex.h"
#include "settings/MutexLocker.h"

#include "settings/ThreadName.h"

#include "main/MainLogging.h"

#include <QDebug>
#include <QEventLoop>
#include <QList>

#include <atomic>
#include <thread>

namespace {

std::atomic_int leftWaiting{0};
// The waits under way, innermost last; in the thread that waits (the
// window's) only.
QList<ProjectLoad*> running;

} // namespace

// What the job's thread and the waiting thread share: the job's thread
// outlives an abandoned wait and must then find nobody to wake.
struct ProjectLoad::Shared
{
    explicit Shared(QEventLoop* loop) : loop(loop) {}

    Mutex mutex;
    QEventLoop* loop GUARDED_BY(mutex) = nullptr; // null once the wait is over
    bool done GUARDED_BY(mutex) = false;
    Answer answer GUARDED_BY(mutex);
    bool abandoned GUARDED_BY(mutex) = false;
};

bool ProjectLoad::run(Job job, Answer& answer)
{
    QEventLoop loop;
    auto shared = std::make_shared<Shared>(&loop);
    waiting = shared;
    running.append(this);
    std::thread([shared, job = std::move(job)] {
        nameThisThread("file wait");
        Answer result = job();
        MutexLocker locker(&shared->mutex);
        shared->answer = std::move(result);
        shared->done = true;
        if (shared->abandoned)
            --leftWaiting;
        // Posted: the loop may not have started yet, and it runs in the
        // waiting thread.
        if (shared->loop)
            QMetaObject::invokeMethod(shared->loop, &QEventLoop::quit, Qt::QueuedConnection);
    }).detach();
    loop.exec();
    running.removeOne(this);
    waiting.reset();
    MutexLocker locker(&shared->mutex);
    shared->loop = nullptr;
    if (!shared->done) {
        shared->abandoned = true;
        ++leftWaiting;
        qCWarning(lcMain, "load abandoned, its thread left waiting for the file");
        return false;
    }
    answer = std::move(shared->answer);
    return true;
}

void ProjectLoad::abandonAll()
{
    for (ProjectLoad* load : std::as_const(running))
        load->abandon();
}

int ProjectLoad::threadsLeft()
{
    return leftWaiting.load();
}

void ProjectLoad::abandon()
{
    if (!waiting)
        return;
    MutexLocker locker(&waiting->mutex);
    if (waiting->loop)
        waiting->loop->quit();
}
