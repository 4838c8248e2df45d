#pragma once

#include <QFile>
#include <QString>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/fanotify.h>
#include <unistd.h>

// A file whose open never returns, as on a hung network mount: a fanotify
// permission mark that is never answered (root only). Closing the
// descriptor lets the waiting opens go on. The test must never open the
// file itself.
class HungFile
{
public:
    explicit HungFile(const QString& path)
    {
        descriptor = ::fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC, O_RDONLY);
        if (descriptor < 0) {
            refusal = QStringLiteral("fanotify_init: ") + qt_error_string(errno);
            return;
        }
        if (::fanotify_mark(descriptor, FAN_MARK_ADD, FAN_OPEN_PERM, AT_FDCWD,
                            QFile::encodeName(path).constData()) != 0) {
            refusal = QStringLiteral("fanotify_mark: ") + qt_error_string(errno);
            release();
        }
    }
    ~HungFile() { release(); }
    HungFile(const HungFile&) = delete;
    HungFile& operator=(const HungFile&) = delete;

    // Why the mark could not be set, or empty.
    QString refusal;

    // True once somebody's open waits for the answer that never comes. The
    // event is read, which answers nothing.
    bool openWaits()
    {
        pollfd waiting = {descriptor, POLLIN, 0};
        if (!seen && ::poll(&waiting, 1, 0) > 0) {
            char event[4096];
            seen = ::read(descriptor, event, sizeof event) > 0;
        }
        return seen;
    }

    void release()
    {
        if (descriptor >= 0)
            ::close(descriptor);
        descriptor = -1;
    }

private:
    int descriptor = -1;
    bool seen = false;
};
