#include "board/TickTimer.h"

#include "board/BoardLogging.h"
#include "settings/LogRing.h"

#include <QSocketNotifier>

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

TickTimer::TickTimer(int intervalMs, QObject* parent)
    : QObject(parent), intervalNs(long(intervalMs) * kNsPerMs)
{
    fd = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd < 0) {
        LogRing::warning(lcBoard(), "no tick timer: %s", qPrintable(qt_error_string(errno)));
        return;
    }
    notifier = new QSocketNotifier(qintptr(fd), QSocketNotifier::Read, this);
    notifier->setEnabled(false);
    connect(notifier, &QSocketNotifier::activated, this, &TickTimer::expired);
}

TickTimer::~TickTimer()
{
    delete notifier;
    if (fd >= 0)
        ::close(fd);
}

void TickTimer::start()
{
    if (!notifier || active)
        return;
    active = arm(intervalNs);
    notifier->setEnabled(active);
}

void TickTimer::stop()
{
    if (!notifier || !active)
        return;
    arm(0);
    notifier->setEnabled(false);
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

void TickTimer::expired()
{
    // The count of expirations since the last read; several mean the thread
    // was held up, and one tick serves them all.
    std::uint64_t expirations = 0;
    if (::read(fd, &expirations, sizeof expirations) != sizeof expirations)
        return;
    if (active)
        emit timeout();
}
