/*
 * Wraps a pthread mutex set up for priority inheritance. Lock and unlock check their results only
 * through assertions, so builds without assertions let a failing call pass unnoticed.
 */
#include "settings/InheritingMutex.h"

#include <QtGlobal>

InheritingMutex::InheritingMutex()
{
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    // Where the system has no priority inheritance the mutex is a plain one.
    pthread_mutexattr_setprotocol(&attributes, PTHREAD_PRIO_INHERIT);
    // A failed first initialisation is retried once with no priority protocol; a second failure
    // trips the assertion.
    if (pthread_mutex_init(&handle, &attributes) != 0) {
        pthread_mutexattr_setprotocol(&attributes, PTHREAD_PRIO_NONE);
        const int result = pthread_mutex_init(&handle, &attributes);
        Q_ASSERT(result == 0);
        Q_UNUSED(result)
    }
    pthread_mutexattr_destroy(&attributes);
}

InheritingMutex::~InheritingMutex()
{
    pthread_mutex_destroy(&handle);
}

void InheritingMutex::lock() noexcept
{
    const int result = pthread_mutex_lock(&handle);
    Q_ASSERT(result == 0);
    Q_UNUSED(result)
}

bool InheritingMutex::tryLock() noexcept
{
    // Any nonzero result, whether the mutex is held or the call fails, reads as false.
    return pthread_mutex_trylock(&handle) == 0;
}

void InheritingMutex::unlock() noexcept
{
    const int result = pthread_mutex_unlock(&handle);
    Q_ASSERT(result == 0);
    Q_UNUSED(result)
}
