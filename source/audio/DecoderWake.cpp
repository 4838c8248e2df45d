#include "audio/DecoderWake.h"

#include <QDeadlineTimer>
#include <QThread>

#include <cerrno>
#include <cstdint>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

// Without an eventfd (the process ran out of descriptors) a pause looks at
// its flags this often.
constexpr int kFallbackStepMs = 1;

} // namespace

DecoderWake::DecoderWake() : fd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

DecoderWake::~DecoderWake()
{
    if (fd >= 0)
        close(fd);
}

void DecoderWake::wake()
{
    // The flag carries the wake; the eventfd only ends a poll in progress,
    // and is signalled once until the decode thread takes the flag.
    if (wanted.exchange(true, std::memory_order_acq_rel) || fd < 0)
        return;
    const std::uint64_t one = 1;
    ssize_t written;
    do {
        written = write(fd, &one, sizeof one);
    } while (written < 0 && errno == EINTR);
}

DecoderWake::End DecoderWake::pause(int milliseconds, const std::atomic<bool>& stop)
{
    const QDeadlineTimer deadline(milliseconds);
    for (;;) {
        if (stop.load(std::memory_order_acquire))
            return End::Stopped;
        if (wanted.exchange(false, std::memory_order_acq_rel)) {
            drain();
            return End::Woken;
        }
        const qint64 remaining = deadline.remainingTime();
        if (remaining <= 0)
            return End::TimedOut;
        if (fd < 0) {
            QThread::msleep(qMin<qint64>(remaining, kFallbackStepMs));
            continue;
        }
        pollfd waiting{fd, POLLIN, 0};
        poll(&waiting, 1, int(remaining));
        drain();
    }
}

void DecoderWake::drain()
{
    if (fd < 0)
        return;
    std::uint64_t count = 0;
    while (read(fd, &count, sizeof count) < 0 && errno == EINTR) {
    }
}
