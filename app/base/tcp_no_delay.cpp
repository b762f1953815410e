// Every TCP socket of the program sends what it is given at once. Qt's HTTP
// client writes a request's head and its body in two writes and leaves Nagle's
// algorithm on, so the body waits for the server to acknowledge the head, and a
// server awaiting the body delays that acknowledgement (40 ms on Linux): each
// account request of the start-up would wait so on a new connection. Qt gives
// no hold on its HTTP client's sockets, so the C library's socket call is
// wrapped here, in the program itself, which the libraries' calls reach first.
// The engine's own sockets send at once already.
#include <dlfcn.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

extern "C" __attribute__((visibility("default"))) int socket(int domain, int type, int protocol) noexcept {
    using SocketCall = int (*)(int, int, int);
    static auto const next = reinterpret_cast<SocketCall>(dlsym(RTLD_NEXT, "socket"));
    int const fd = next(domain, type, protocol);
    bool const tcp = (domain == AF_INET || domain == AF_INET6) &&
        (type & ~(SOCK_NONBLOCK | SOCK_CLOEXEC)) == SOCK_STREAM && (protocol == 0 || protocol == IPPROTO_TCP);
    if (fd >= 0 && tcp) {
        int const on = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }
    return fd;
}
