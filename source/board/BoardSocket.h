#pragma once

#include <QtGlobal>

// The UDP socket of one connection to a board: a plain non-blocking
// datagram socket connected to the board's address. The board thread reads
// and writes it with system calls alone and waits for it in its own loop
// (BoardLoop), with no socket object of Qt's and no event loop behind it.
class BoardSocket
{
public:
    BoardSocket() = default;
    ~BoardSocket();
    BoardSocket(const BoardSocket&) = delete;
    BoardSocket& operator=(const BoardSocket&) = delete;

    // Closes the socket there was and connects a fresh one to the board;
    // false when the system refused (error() tells why).
    bool open(quint32 ipv4, quint16 port);
    void close();
    bool isOpen() const { return fd >= 0; }
    int descriptor() const { return fd; }
    quint16 localPort() const;

    // The size of the datagram that waits, -1 when none does or the socket
    // reports an error instead (error(); reading it clears it, so the
    // datagrams behind it are read next).
    qint64 pendingSize();
    // The datagram that waits, into data; its size, or -1.
    qint64 read(char* data, qint64 capacity);
    // Asks for a send buffer of bytes; what the kernel reports it granted.
    int setSendBuffer(int bytes);
    // The errno of the call that failed last; 0 after pendingSize() found
    // nothing waiting.
    int error() const { return lastError; }
    // error() in words, into text: no allocation.
    const char* errorText(char* text, int size) const;

private:
    int fd = -1;
    int lastError = 0;
};
