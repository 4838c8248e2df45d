#include "board/TickTimer.h"

#include "board/BoardLogging.h"
#include "settings/LogRing.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace {

constexpr long kNsPerMs = 1000 * 1000;
constexpr long kNsPerSecond = 1000 * kNsPerMs;

timespec fromNs(long ns)
{
    timespec t{};
    t.tv_sec = ns / kNsPerSecond;
    t.tv_nsec = ns % kNsPerSecond;
    return t;
}

} // namespace

TickTimer::TickTimer(int intervalMs) : intervalNs(long(intervalMs) * kNsPerMs)
{
    fd = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd < 0)
        LogRing::warning(lcBoard(), "no tick timer: %s", qPrintable(qt_error_string(errno)));
}

TickTimer::~TickTimer()
{
    if (fd >= 0)
        ::close(fd);
}

void TickTimer::start()
{
    if (fd < 0 || active)
        return;
    active = arm(intervalNs);
}

// Disarmed, the timer leaves no expiration behind to be read.
void TickTimer::stop()
{
    if (fd < 0 || !active)
        return;
    arm(0);
    active = false;
}

// The first expiry one interval from now, then every interval after it.
// Zero disarms.
bool TickTimer::arm(long ns)
{
    itimerspec spec{};
    spec.it_value = fromNs(ns);
    spec.it_interval = fromNs(ns);
    if (::timerfd_settime(fd, 0, &spec, nullptr) == 0)
        return true;
    LogRing::warning(lcBoard(), "tick timer not set: %s", qPrintable(qt_error_string(errno)));
    return false;
}

quint64 TickTimer::expired()
{
    // The count of expirations since the last read; several mean the thread
    // was held up, and one tick serves them all.
    std::uint64_t expirations = 0;
    if (fd < 0 || ::read(fd, &expirations, sizeof expirations) != sizeof expirations)
        return 0;
    return active ? expirations : 0;
}
