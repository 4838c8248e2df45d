// Linked into every target of a ThreadSanitizer build (QUORVIN_TSAN), never
// into another build.
//
// The Qt libraries are not instrumented. QMutex carries the checker's
// annotations in its inline code, but QReadWriteLock is out of line
// altogether, and QWaitCondition::wait() unlocks and relocks the caller's
// QMutex inside the library. Without help the checker sees no ordering
// through a read-write lock (every value the store guards would look raced)
// and believes a waiting thread still holds its mutex (every wake-up would
// look like a double lock). The definitions below take the place of Qt's for
// calls from this project's code, tell the checker what the lock does, and
// hand the work to Qt's own function. Qt's calls inside its libraries are
// bound within them and keep going straight to Qt.
//
// The same holds for Qt's event queue: an event posted in one thread and
// delivered in another is ordered by a mutex inside Qt. postEvent() below
// releases the event it posts and the delivery hook acquires it, so what the
// poster wrote before is ordered before the receiver's handler. Queued
// signals and queued invokeMethod() calls make their events inside Qt, out
// of reach: their emission releases one shared marker that every delivery
// of a queued call acquires. That is coarser than the truth (a delivery is
// ordered after every emission before it, not only its own), so it can hide
// a race between two threads that also exchange queued calls, never invent
// one.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QMetaObject>
#include <QMutex>
#include <QReadWriteLock>
#include <QSemaphore>
#include <QThreadPool>
#include <QWaitCondition>

#include <sanitizer/tsan_interface.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <utility>

namespace {

// Qt's own definition of a function this file replaces.
template<typename Function>
Function qtFunction(const char* mangledName)
{
    void* found = dlsym(RTLD_NEXT, mangledName);
    if (!found) {
        std::fprintf(stderr, "QtLockAnnotations: %s not found in the Qt libraries\n", mangledName);
        std::abort();
    }
    return reinterpret_cast<Function>(found);
}

// unlock() does not say whether it ends a read or a write lock, and the
// checker must know: each thread keeps the locks it holds, latest last.
// The list has no destructor: objects destroyed at the end of the process,
// after the main thread's thread-locals, still lock (stores kept to the end).
struct HeldLock
{
    const void* lock;
    bool read;
};
// Far more than any thread of this project holds at once.
constexpr int kMostHeld = 64;
struct HeldLocks
{
    HeldLock locks[kMostHeld];
    int count;
};
thread_local HeldLocks held;

void noteLocked(const void* lock, bool read)
{
    if (held.count == kMostHeld) {
        std::fprintf(stderr, "QtLockAnnotations: more than %d read-write locks held\n", kMostHeld);
        std::abort();
    }
    held.locks[held.count++] = {lock, read};
}

bool takeHeld(const void* lock)
{
    HeldLock* const begin = held.locks;
    HeldLock* const end = held.locks + held.count;
    const auto it = std::find_if(std::make_reverse_iterator(end), std::make_reverse_iterator(begin),
                                 [lock](const HeldLock& h) { return h.lock == lock; });
    if (it == std::make_reverse_iterator(begin))
        return false;
    const bool read = it->read;
    std::copy(it.base(), end, std::prev(it.base()));
    --held.count;
    return read;
}

unsigned readFlag(bool read)
{
    return read ? unsigned(__tsan_mutex_read_lock) : 0u;
}

void lockWith(QReadWriteLock* lock, bool read, void (*qtLock)(QReadWriteLock*))
{
    __tsan_mutex_pre_lock(lock, readFlag(read));
    qtLock(lock);
    __tsan_mutex_post_lock(lock, readFlag(read), 0);
    noteLocked(lock, read);
}

template<typename... Timeout>
bool tryLockWith(QReadWriteLock* lock, bool read, bool (*qtTry)(QReadWriteLock*, Timeout...),
                 Timeout... timeout)
{
    const unsigned flags = readFlag(read) | unsigned(__tsan_mutex_try_lock);
    __tsan_mutex_pre_lock(lock, flags);
    const bool locked = qtTry(lock, timeout...);
    __tsan_mutex_post_lock(lock, locked ? flags : flags | unsigned(__tsan_mutex_try_lock_failed),
                           0);
    if (locked)
        noteLocked(lock, read);
    return locked;
}

} // namespace

void QReadWriteLock::lockForRead()
{
    static const auto qt = qtFunction<void (*)(QReadWriteLock*)>("_ZN14QReadWriteLock11lockForReadEv");
    lockWith(this, true, qt);
}

void QReadWriteLock::lockForWrite()
{
    static const auto qt =
        qtFunction<void (*)(QReadWriteLock*)>("_ZN14QReadWriteLock12lockForWriteEv");
    lockWith(this, false, qt);
}

bool QReadWriteLock::tryLockForRead()
{
    static const auto qt =
        qtFunction<bool (*)(QReadWriteLock*)>("_ZN14QReadWriteLock14tryLockForReadEv");
    return tryLockWith(this, true, qt);
}

bool QReadWriteLock::tryLockForRead(int timeout)
{
    static const auto qt =
        qtFunction<bool (*)(QReadWriteLock*, int)>("_ZN14QReadWriteLock14tryLockForReadEi");
    return tryLockWith(this, true, qt, timeout);
}

bool QReadWriteLock::tryLockForWrite()
{
    static const auto qt =
        qtFunction<bool (*)(QReadWriteLock*)>("_ZN14QReadWriteLock15tryLockForWriteEv");
    return tryLockWith(this, false, qt);
}

bool QReadWriteLock::tryLockForWrite(int timeout)
{
    static const auto qt =
        qtFunction<bool (*)(QReadWriteLock*, int)>("_ZN14QReadWriteLock15tryLockForWriteEi");
    return tryLockWith(this, false, qt, timeout);
}

void QReadWriteLock::unlock()
{
    static const auto qt = qtFunction<void (*)(QReadWriteLock*)>("_ZN14QReadWriteLock6unlockEv");
    const unsigned flags = readFlag(takeHeld(this));
    __tsan_mutex_pre_unlock(this, flags);
    qt(this);
    __tsan_mutex_post_unlock(this, flags);
}

QReadWriteLock::~QReadWriteLock()
{
    static const auto qt = qtFunction<void (*)(QReadWriteLock*)>("_ZN14QReadWriteLockD1Ev");
    __tsan_mutex_destroy(this, 0);
    qt(this);
}

// While Qt waits, the caller's mutex is free for others; it is the caller's
// again when the wait ends, whether woken or timed out.
namespace {

// The other Qt libraries reach these definitions too, but lock their
// mutexes in code the checker does not see: only a caller that is
// instrumented has told it that it holds the mutex.
bool calledFromQt(const void* returnAddress)
{
    Dl_info info;
    return dladdr(returnAddress, &info) != 0 && info.dli_fname &&
           std::strstr(info.dli_fname, "/libQt6") != nullptr;
}

template<typename Wait>
bool waitReleasing(QMutex* lockedMutex, bool annotated, Wait wait)
{
    if (annotated) {
        __tsan_mutex_pre_unlock(lockedMutex, 0);
        __tsan_mutex_post_unlock(lockedMutex, 0);
    }
    const bool woken = wait();
    if (annotated) {
        __tsan_mutex_pre_lock(lockedMutex, 0);
        __tsan_mutex_post_lock(lockedMutex, 0, 0);
    }
    return woken;
}

} // namespace

bool QWaitCondition::wait(QMutex* lockedMutex, QDeadlineTimer deadline)
{
    static const auto qt = qtFunction<bool (*)(QWaitCondition*, QMutex*, QDeadlineTimer)>(
        "_ZN14QWaitCondition4waitEP6QMutex14QDeadlineTimer");
    return waitReleasing(lockedMutex, !calledFromQt(__builtin_return_address(0)),
                         [&] { return qt(this, lockedMutex, deadline); });
}

bool QWaitCondition::wait(QMutex* lockedMutex, unsigned long time)
{
    static const auto qt = qtFunction<bool (*)(QWaitCondition*, QMutex*, unsigned long)>(
        "_ZN14QWaitCondition4waitEP6QMutexm");
    return waitReleasing(lockedMutex, !calledFromQt(__builtin_return_address(0)),
                         [&] { return qt(this, lockedMutex, time); });
}

namespace {

// Stands for every queued call made inside Qt (see the top of the file).
char queuedCallMarker;

bool acquireDelivered(void** data)
{
    auto* event = static_cast<QEvent*>(data[1]);
    __tsan_acquire(event);
    if (event->type() == QEvent::MetaCall)
        __tsan_acquire(&queuedCallMarker);
    if (event->type() == QEvent::DeferredDelete)
        __tsan_acquire(data[0]);
    return false; // delivered as ever
}

// A queued call runs in the receiver's thread, and whichever thread lets go
// of it last deletes it, by a reference count inside Qt. A blocking call
// returns once the receiver's thread has run it, told by a semaphore inside
// Qt. The call, having run, releases itself and the caller's token for the
// blocking case; the delete and the caller acquire them.
class ReleasingSlot : public QtPrivate::QSlotObjectBase
{
public:
    ReleasingSlot(QtPrivate::QSlotObjectBase* slot, const char* token)
        : QSlotObjectBase(&impl), inner(slot), doneToken(token)
    {
    }

private:
    static void impl(int which, QSlotObjectBase* self, QObject* receiver, void** args,
                     bool* result)
    {
        auto* me = static_cast<ReleasingSlot*>(self);
        switch (which) {
        case Destroy:
            __tsan_acquire(me);
            me->inner->destroyIfLastRef();
            delete me;
            break;
        case Call: {
            // Read before the releases: the caller may delete it after them.
            char* const token = const_cast<char*>(me->doneToken);
            me->inner->call(receiver, args);
            if (token)
                __tsan_release(token);
            __tsan_release(me);
            break;
        }
        default:
            if (result)
                *result = false;
            break;
        }
    }

    QtPrivate::QSlotObjectBase* inner;
    const char* doneToken;
};

// Runs in the thread that delivers each event, before its receiver sees it.
const bool deliveryHooked = QInternal::registerCallback(QInternal::EventNotifyCallback,
                                                        acquireDelivered);

} // namespace

void QCoreApplication::postEvent(QObject* receiver, QEvent* event, int priority)
{
    static const auto qt = qtFunction<void (*)(QObject*, QEvent*, int)>(
        "_ZN16QCoreApplication9postEventEP7QObjectP6QEventi");
    static_cast<void>(deliveryHooked);
    __tsan_release(event);
    qt(receiver, event, priority);
}

void QMetaObject::activate(QObject* sender, const QMetaObject* meta, int localSignalIndex,
                           void** argv)
{
    static const auto qt = qtFunction<void (*)(QObject*, const QMetaObject*, int, void**)>(
        "_ZN11QMetaObject8activateEP7QObjectPKS_iPPv");
    // The arguments of a queued call are copied inside, then posted.
    __tsan_release(&queuedCallMarker);
    qt(sender, meta, localSignalIndex, argv);
    __tsan_release(&queuedCallMarker);
}

bool QMetaObject::invokeMethodImpl(QObject* object, QtPrivate::QSlotObjectBase* slot,
                                   Qt::ConnectionType type, void* ret)
{
    static const auto qt = qtFunction<bool (*)(QObject*, QtPrivate::QSlotObjectBase*,
                                                Qt::ConnectionType, void*)>(
        "_ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt14"
        "ConnectionTypeEPv");
    const char doneToken = 0;
    const bool blocking = type == Qt::BlockingQueuedConnection;
    auto* call = new ReleasingSlot(slot, blocking ? &doneToken : nullptr);
    __tsan_release(&queuedCallMarker);
    const bool invoked = qt(object, call, type, ret);
    if (blocking)
        __tsan_acquire(const_cast<char*>(&doneToken));
    __tsan_release(&queuedCallMarker);
    return invoked;
}

// Deleted later by the object's own thread: what this thread did to it before
// is ordered before the delete.
void QObject::deleteLater()
{
    static const auto qt = qtFunction<void (*)(QObject*)>("_ZN7QObject11deleteLaterEv");
    __tsan_release(this);
    qt(this);
}

// QThreadPool hands a task to its thread and tells waitForDone() that the
// tasks ended through its own mutex and wait condition inside QtCore (the
// store's writer: what the store did before a write is ordered before it,
// and the write before the store goes). start() releases a marker shared by
// all pools, which each task acquires before it reads anything of its own
// (as for queued calls, coarser than the truth); a task releases its pool as
// it ends, and waitForDone() acquires the pool once the tasks are done.
namespace {

char pooledTaskMarker;

} // namespace

void QThreadPool::start(std::function<void()> functionToRun, int priority)
{
    static const auto qt = qtFunction<void (*)(QThreadPool*, std::function<void()>, int)>(
        "_ZN11QThreadPool5startESt8functionIFvvEEi");
    std::function<void()> task = [pool = this, run = std::move(functionToRun)] {
        run();
        __tsan_release(pool);
    };
    std::function<void()> ordered = [inner = std::move(task)] {
        __tsan_acquire(&pooledTaskMarker);
        inner();
    };
    __tsan_release(&pooledTaskMarker);
    qt(this, std::move(ordered), priority);
}

bool QThreadPool::waitForDone(int msecs)
{
    static const auto qt =
        qtFunction<bool (*)(QThreadPool*, int)>("_ZN11QThreadPool11waitForDoneEi");
    const bool done = qt(this, msecs);
    if (done)
        __tsan_acquire(this);
    return done;
}

// QSemaphore counts through an atomic and a futex inside QtCore: what a
// thread did before release() is ordered before the acquire that takes it
// (a test waiting for work done in another thread, a call's end told back).
void QSemaphore::release(int n)
{
    static const auto qt = qtFunction<void (*)(QSemaphore*, int)>("_ZN10QSemaphore7releaseEi");
    __tsan_release(this);
    qt(this, n);
}

void QSemaphore::acquire(int n)
{
    static const auto qt = qtFunction<void (*)(QSemaphore*, int)>("_ZN10QSemaphore7acquireEi");
    qt(this, n);
    __tsan_acquire(this);
}

bool QSemaphore::tryAcquire(int n)
{
    static const auto qt = qtFunction<bool (*)(QSemaphore*, int)>("_ZN10QSemaphore10tryAcquireEi");
    const bool taken = qt(this, n);
    if (taken)
        __tsan_acquire(this);
    return taken;
}

bool QSemaphore::tryAcquire(int n, int timeout)
{
    static const auto qt =
        qtFunction<bool (*)(QSemaphore*, int, int)>("_ZN10QSemaphore10tryAcquireEii");
    const bool taken = qt(this, n, timeout);
    if (taken)
        __tsan_acquire(this);
    return taken;
}
