#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cerrno>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

// A folder in which every look-up never returns, as on a hung network
// mount: a FUSE file system mounted on it whose requests nobody reads
// (root only). A stat() of a name inside waits; release() ends the
// connection, so what waits fails, and the end unmounts. The test must
// never look into the folder itself while the mount hangs.
class HungMount
{
public:
    explicit HungMount(const QString& emptyFolder) : folder(QFile::encodeName(emptyFolder))
    {
        descriptor = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
        if (descriptor < 0) {
            refusal = QStringLiteral("/dev/fuse: ") + qt_error_string(errno);
            return;
        }
        const QByteArray options =
            "fd=" + QByteArray::number(descriptor) + ",rootmode=40000,user_id=0,group_id=0";
        if (::mount("hung", folder.constData(), "fuse.hung", MS_NOSUID | MS_NODEV,
                    options.constData()) != 0) {
            refusal = QStringLiteral("mount: ") + qt_error_string(errno);
            release();
            return;
        }
        mounted = true;
    }
    ~HungMount()
    {
        release();
        if (mounted)
            ::umount2(folder.constData(), MNT_DETACH);
    }
    HungMount(const HungMount&) = delete;
    HungMount& operator=(const HungMount&) = delete;

    // Why the mount could not be made, or empty.
    QString refusal;

    void release()
    {
        if (descriptor >= 0)
            ::close(descriptor);
        descriptor = -1;
    }

private:
    QByteArray folder;
    int descriptor = -1;
    bool mounted = false;
};
