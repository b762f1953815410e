#pragma once

#include <cstddef>

#include <sys/types.h>

#include "network/http/socket/socket_address.h"

namespace korvi::network::http::socket {

// Owns one non-blocking stream socket descriptor; every call returns at once
// and reports failures as errno values, never by exception or signal.
class StreamSocket {
public:
    StreamSocket() = default;
    StreamSocket(StreamSocket const&) = delete;
    StreamSocket& operator=(StreamSocket const&) = delete;
    ~StreamSocket();

    // Opens a non-blocking stream socket of the family, without send
    // coalescing (TCP_NODELAY); 0 or the errno.
    int open(int family);
    bool isOpen() const { return m_fd >= 0; }
    int handle() const { return m_fd; }
    void close();

    // 0 when connected, else the errno of connect().
    int connect(SocketAddress const& address);
    // Bytes sent, or -1 with the errno in `error`. Never raises SIGPIPE.
    ssize_t send(void const* data, size_t count, int& error);
    // Bytes received (0: the peer closed), or -1 with the errno in `error`.
    ssize_t receive(void* buffer, size_t count, int& error);
    // Whether a read would not block: bytes waiting, the peer's close or a failure.
    bool hasInput() const;
    // The socket's pending error (SO_ERROR); -1 when it cannot be read.
    int pendingError() const;
    // 0 or the errno of shutdown().
    int shutdown(int how);

private:
    int m_fd = -1;
};

}  // namespace korvi::network::http::socket
