#include "settings/OrdinaryScheduling.h"

#include <QtGlobal>

#ifdef Q_OS_LINUX
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

void OrdinaryScheduling::applyToCurrentThread()
{
    sched_param param{};
    param.sched_priority = 0;
    pthread_setschedparam(pthread_self(), SCHED_OTHER, &param);
    // On Linux the nice value belongs to the thread; the main thread's is
    // the process's.
    const int processNice = getpriority(PRIO_PROCESS, id_t(getpid()));
    setpriority(PRIO_PROCESS, id_t(gettid()), processNice);
}

#else

// Elsewhere a thread keeps the priority it was started with.
void OrdinaryScheduling::applyToCurrentThread() {}

#endif
