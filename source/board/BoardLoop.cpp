/*
 * Waits on one epoll set that holds an eventfd for rings, the fill and status timer descriptors,
 * and the board socket. Each entry is tagged with its Due bit in the event data. The constructor
 * registers the first three, watchSocket swaps the socket in and out, and wait blocks, clears
 * whatever fired and returns the bits that are due.
 */
#include "board/BoardLoop.h"

#include "board/BoardLogging.h"
#include "settings/LogRing.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>

namespace {

// Size of the epoll_wait buffer, one slot per source, so a single wait can report all four at
// once.
constexpr int kSources = 4;

} // namespace

BoardLoop::BoardLoop(int fillTickMs, int statusTickMs) : fill(fillTickMs), status(statusTickMs)
{
    epoll = ::epoll_create1(EPOLL_CLOEXEC);
    wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    // A board thread that cannot be woken could never be stopped.
    if (epoll < 0 || wakeFd < 0)
        qFatal("board loop: no epoll or eventfd left (%d)", errno);
    add(wakeFd, Rung);
    add(fill.descriptor(), FillTick);
    add(status.descriptor(), StatusTick);
}

BoardLoop::~BoardLoop()
{
    ::close(wakeFd);
    ::close(epoll);
}

void BoardLoop::add(int descriptor, Due due)
{
    epoll_event event{};
    event.events = EPOLLIN;
    // The Due bit itself is the tag, so wait() maps each event straight back to its source.
    event.data.u32 = due;
    // A negative descriptor, as watchSocket(-1) passes, is skipped without a warning.
    if (descriptor >= 0 && ::epoll_ctl(epoll, EPOLL_CTL_ADD, descriptor, &event) != 0)
        LogRing::warning(lcBoard(), "board loop: descriptor %d not watched (%d)", descriptor,
                         errno);
}

void BoardLoop::ring()
{
    const std::uint64_t one = 1;
    // Adds one to the eventfd counter, so several rings before a wait fold into one readable
    // event.
    [[maybe_unused]] const ssize_t written = ::write(wakeFd, &one, sizeof one);
}

// A closed socket has left the set by itself; the number may be the new
// socket's already, so it is taken out before the new one goes in.
void BoardLoop::watchSocket(int descriptor)
{
    if (socketFd >= 0)
        ::epoll_ctl(epoll, EPOLL_CTL_DEL, socketFd, nullptr);
    socketFd = descriptor;
    add(descriptor, Datagram);
}

unsigned BoardLoop::wait()
{
    std::array<epoll_event, kSources> events{};
    // Timeout -1 blocks until a source fires. On failure, such as EINTR, count is negative and no
    // bit is returned.
    const int count = ::epoll_wait(epoll, events.data(), kSources, -1);
    unsigned due = 0;
    for (int i = 0; i < count; ++i) {
        switch (events[size_t(i)].data.u32) {
        case Rung: {
            std::uint64_t rings = 0;
            // Reading resets the counter to zero; otherwise the eventfd would stay readable and
            // wake the loop again at once.
            [[maybe_unused]] const ssize_t read = ::read(wakeFd, &rings, sizeof rings);
            due |= Rung;
            break;
        }
        case FillTick:
            // FillTick is set only if the timer reports an expiry; three missed expirations still
            // set it once.
            due |= fill.expired() > 0 ? FillTick : 0u;
            break;
        case StatusTick:
            due |= status.expired() > 0 ? StatusTick : 0u;
            break;
        // Only the socket carries the Datagram tag, so it falls to the default case.
        default:
            due |= Datagram;
            break;
        }
    }
    return due;
}
