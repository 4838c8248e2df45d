#include "settings/ThreadName.h"

#include <pthread.h>

#include <cstring>

namespace {
// Linux's TASK_COMM_LEN is 16 with the terminating zero.
constexpr std::size_t kMaxNameLength = 15;
} // namespace

void nameThisThread(const char* name)
{
    char kept[kMaxNameLength + 1] = {};
    std::strncpy(kept, name, kMaxNameLength);
    pthread_setname_np(pthread_self(), kept);
}
