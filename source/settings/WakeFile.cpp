#include "settings/WakeFile.h"

#include <QSocketNotifier>

#include <sys/eventfd.h>
#include <unistd.h>

WakeFile::WakeFile(const char* owner, std::function<void()> wokenThread)
    : woken(std::move(wokenThread))
{
    fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (fd < 0)
        qFatal("%s: no eventfd", owner);
    notifier = new QSocketNotifier(fd, QSocketNotifier::Read);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [this] { read(); });
}

WakeFile::~WakeFile()
{
    delete notifier;
    close(fd);
}

void WakeFile::wake()
{
    const quint64 one = 1;
    // Fails only when the counter is full, and then the thread is woken
    // anyway.
    [[maybe_unused]] const ssize_t written = write(fd, &one, sizeof one);
}

void WakeFile::read()
{
    quint64 count = 0;
    // Before what the wake was for is taken: a wake after the reading
    // makes the file readable again.
    [[maybe_unused]] const ssize_t taken = ::read(fd, &count, sizeof count);
    woken();
}
