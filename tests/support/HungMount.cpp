/*
 * A FUSE file system that a thread of its own serves: it takes each request the kernel sends and
 * answers none until answerAsFolders(), so whoever looks into the mount waits. The constructor
 * opens /dev/fuse, mounts it at the path and starts serve(), which polls the device and a wake
 * pipe and hands each request to take(). take() answers INIT at once, drops forget and interrupt,
 * and otherwise holds the request or, once answering, answers it as a tree of empty folders. The
 * mutex guards the held requests, the answering switch and the node counter. abort() wakes the
 * thread, joins it and closes the device, which ends every waiting request; setup failures leave
 * their reason in refusal.
 */
#include "HungMount.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/fuse.h>
#include <poll.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Large enough for any request the kernel may send (it refuses to hand
// requests to a smaller buffer).
constexpr size_t kRequestBytes = 1 << 20;
// How long the kernel may keep what an answer told: the whole test.
constexpr uint64_t kValidSeconds = 3600;
// Newer kernels ask with statx first and fall back to GETATTR when the file
// system does not know it (not in every kernel header yet).
constexpr uint32_t kStatx = 52;

// Every node, the root or one looked up, is reported as a folder with mode 0755 and two links;
// nothing else is filled in.
fuse_attr folderAttributes(uint64_t node)
{
    fuse_attr attributes = {};
    attributes.ino = node;
    attributes.mode = S_IFDIR | 0755;
    attributes.nlink = 2;
    attributes.blksize = 4096;
    return attributes;
}

} // namespace

HungMount::HungMount(const QString& path) : mountPoint(path)
{
    QDir().mkpath(path);
    // The pipe's write end is how abort() wakes serve() out of its poll; it is made first, so a
    // failure leaves nothing mounted.
    if (::pipe2(wakeEnds, O_CLOEXEC) != 0) {
        refusal = QStringLiteral("pipe: ") + QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    device = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
    if (device < 0) {
        refusal = QStringLiteral("/dev/fuse: ") + QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    // rootmode=40000 is the octal directory type for the root; a FUSE mount needs fd, rootmode,
    // user_id and group_id.
    const QByteArray options =
        QByteArrayLiteral("fd=") + QByteArray::number(device) +
        QByteArrayLiteral(",rootmode=40000,user_id=0,group_id=0,default_permissions");
    if (::mount("hung", QFile::encodeName(path).constData(), "fuse.hung", MS_NOSUID | MS_NODEV,
                options.constData()) != 0) {
        refusal = QStringLiteral("mount: ") + QString::fromLocal8Bit(std::strerror(errno));
        ::close(device);
        device = -1;
        return;
    }
    mounted = true;
    // Started only once the mount succeeded, so the thread always reads an open, mounted device.
    server = std::thread([this] { serve(); });
}

HungMount::~HungMount()
{
    // The device is closed first, which ends the waiting requests; MNT_DETACH then unmounts even
    // while processes still hold the mount busy.
    abort();
    if (mounted)
        ::umount2(QFile::encodeName(mountPoint).constData(), MNT_DETACH);
    for (int& end : wakeEnds) {
        if (end >= 0)
            ::close(end);
    }
}

int HungMount::waitingRequests() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return int(held.size());
}

void HungMount::answerAsFolders()
{
    std::lock_guard<std::mutex> lock(mutex);
    answering = true;
    // Requests held so far are answered in the order they came, under the same lock take() uses,
    // so none is held after the switch.
    for (const Held& request : held)
        answer(request);
    held.clear();
}

void HungMount::abort()
{
    if (server.joinable()) {
        const char wake = 0;
        // One byte makes the pipe readable and serve() returns; the join comes before the device
        // is closed, so the thread never reads a closed descriptor.
        [[maybe_unused]] const ssize_t written = ::write(wakeEnds[1], &wake, 1);
        server.join();
    }
    std::lock_guard<std::mutex> lock(mutex);
    // The last descriptor of the connection: closing it ends every request.
    if (device >= 0)
        ::close(device);
    device = -1;
    held.clear();
}

void HungMount::serve()
{
    std::vector<char> request(kRequestBytes);
    for (;;) {
        pollfd waits[2] = {{device, POLLIN, 0}, {wakeEnds[0], POLLIN, 0}};
        if (::poll(waits, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // Checked before reading, so a pending request does not delay stopping.
        if (waits[1].revents != 0)
            return;
        const ssize_t length = ::read(device, request.data(), request.size());
        if (length < 0) {
            // ENOENT: the request was interrupted before it was read.
            if (errno == EINTR || errno == EAGAIN || errno == ENOENT)
                continue;
            return;
        }
        take(request.data(), size_t(length));
    }
}

void HungMount::take(const char* request, size_t length)
{
    fuse_in_header header = {};
    if (length < sizeof header)
        return;
    std::memcpy(&header, request, sizeof header);
    switch (header.opcode) {
    case FUSE_INIT: {
        fuse_init_in offered = {};
        // Copies no more than arrived, so a shorter init message leaves the rest zero.
        std::memcpy(&offered, request + sizeof header,
                    std::min(sizeof offered, length - sizeof header));
        fuse_init_out init = {};
        init.major = FUSE_KERNEL_VERSION;
        init.minor = FUSE_KERNEL_MINOR_VERSION;
        // Each caller's look-up is held on its own, not queued behind
        // another caller's in the same folder.
        init.flags = offered.flags & FUSE_PARALLEL_DIROPS;
        init.max_write = 4096;
        init.max_background = 16;
        init.congestion_threshold = 12;
        init.time_gran = 1;
        // INIT is answered whatever the switch says.
        reply(header.unique, 0, &init, sizeof init);
        return;
    }
    case FUSE_FORGET:
    case FUSE_BATCH_FORGET:
    case FUSE_INTERRUPT:
        return; // nothing is answered to these
    default:
        break;
    }
    std::lock_guard<std::mutex> lock(mutex);
    const Held taken{header.opcode, header.unique, header.nodeid};
    // Otherwise it is kept with its opcode, unique and node id, to be answered later by
    // answerAsFolders().
    if (answering)
        answer(taken);
    else
        held.push_back(taken);
}

// Under the lock.
void HungMount::answer(const Held& request)
{
    switch (request.opcode) {
    case FUSE_LOOKUP: {
        fuse_entry_out entry = {};
        // Each look-up gets a fresh node number, even for a name looked up before; the entry and
        // its attributes stay valid for kValidSeconds.
        entry.nodeid = nextNode++;
        entry.entry_valid = kValidSeconds;
        entry.attr_valid = kValidSeconds;
        entry.attr = folderAttributes(entry.nodeid);
        reply(request.unique, 0, &entry, sizeof entry);
        return;
    }
    case FUSE_GETATTR: {
        fuse_attr_out attributes = {};
        attributes.attr_valid = kValidSeconds;
        attributes.attr = folderAttributes(request.nodeid);
        reply(request.unique, 0, &attributes, sizeof attributes);
        return;
    }
    case FUSE_OPENDIR: {
        fuse_open_out opened = {};
        reply(request.unique, 0, &opened, sizeof opened);
        return;
    }
    case FUSE_READDIR: // no entries: the end of the folder
    case FUSE_RELEASEDIR:
        reply(request.unique, 0, nullptr, 0);
        return;
    case kStatx:
        // ENOSYS makes the kernel fall back to GETATTR.
        reply(request.unique, -ENOSYS, nullptr, 0);
        return;
    default:
        // Anything else, such as creating, writing or removing, is refused as a read-only file
        // system.
        reply(request.unique, -EROFS, nullptr, 0);
        return;
    }
}

void HungMount::reply(uint64_t unique, int error, const void* body, size_t length)
{
    // The header's len covers header and body: a 16-byte fuse_out_header plus, for a look-up, the
    // fuse_entry_out.
    QByteArray answer(int(sizeof(fuse_out_header) + length), '\0');
    fuse_out_header header = {};
    header.len = uint32_t(answer.size());
    header.error = error;
    header.unique = unique;
    std::memcpy(answer.data(), &header, sizeof header);
    if (length > 0)
        std::memcpy(answer.data() + sizeof header, body, length);
    [[maybe_unused]] const ssize_t written =
        ::write(device, answer.constData(), size_t(answer.size()));
}
