/*
 * Wraps one non-blocking UDP socket connected to a board and keeps the errno of the last failing
 * call in lastError. open replaces any earlier socket. pendingSize peeks at the next datagram's
 * length, read then takes it, and errorText renders lastError as text.
 */
#include "board/BoardSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

BoardSocket::~BoardSocket()
{
    close();
}

bool BoardSocket::open(quint32 ipv4, quint16 port)
{
    // The earlier socket is closed first, so a failed open leaves no socket open.
    close();
    fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        lastError = errno;
        return false;
    }
    sockaddr_in board{};
    board.sin_family = AF_INET;
    board.sin_addr.s_addr = htonl(ipv4);
    board.sin_port = htons(port);
    // Connecting fixes the peer: recv then takes only datagrams from the board's address and port.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&board), sizeof board) != 0) {
        lastError = errno;
        close();
        return false;
    }
    lastError = 0;
    return true;
}

void BoardSocket::close()
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

quint16 BoardSocket::localPort() const
{
    sockaddr_in local{};
    socklen_t length = sizeof local;
    if (fd < 0 || ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0)
        return 0;
    return ntohs(local.sin_port);
}

qint64 BoardSocket::pendingSize()
{
    if (fd < 0)
        return -1;
    ssize_t size = -1;
    do {
        // MSG_TRUNC with a zero-length buffer returns the datagram's full length without removing
        // it. EINTR retries the call.
        size = ::recv(fd, nullptr, 0, MSG_PEEK | MSG_TRUNC | MSG_DONTWAIT);
    } while (size < 0 && errno == EINTR);
    // An empty queue (EAGAIN) is not an error: lastError returns to 0 even though -1 is returned.
    lastError = size >= 0 || errno == EAGAIN || errno == EWOULDBLOCK ? 0 : errno;
    return size;
}

qint64 BoardSocket::read(char* data, qint64 capacity)
{
    if (fd < 0)
        return -1;
    ssize_t size = -1;
    do {
        size = ::recv(fd, data, size_t(capacity), MSG_DONTWAIT);
    } while (size < 0 && errno == EINTR);
    if (size < 0)
        lastError = errno;
    return size;
}

int BoardSocket::setSendBuffer(int bytes)
{
    if (fd < 0)
        return 0;
    ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &bytes, sizeof bytes);
    int granted = 0;
    socklen_t length = sizeof granted;
    if (::getsockopt(fd, SOL_SOCKET, SO_SNDBUF, &granted, &length) != 0)
        return 0;
    return granted;
}

const char* BoardSocket::errorText(char* text, int size) const
{
    // The GNU form: returns the text, which need not be in text.
    return ::strerror_r(lastError, text, size_t(size));
}
