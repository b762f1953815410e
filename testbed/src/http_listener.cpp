#include "http_listener.h"

#include "connection_registry.h"
#include "stop_signal.h"
#include "socket_util.h"

#include <cerrno>
#include <cstdio>
#include <system_error>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace korvi::testbed {

std::expected<std::unique_ptr<HttpListener>, std::string> HttpListener::open(ListenerSpec const& spec, int port,
                                                                            SSL_CTX* tls,
                                                                            ServerServices services) {
    auto bound = bindAll(spec.addresses, port, SOCK_STREAM);
    if (!bound) {
        return std::unexpected(spec.name + ": " + bound.error());
    }
    return std::unique_ptr<HttpListener>(
        new HttpListener(spec, std::move(bound->fds), bound->port, tls, services));
}

HttpListener::HttpListener(ListenerSpec spec, std::vector<int> fds, int port, SSL_CTX* tls,
                           ServerServices services)
    : m_spec(std::move(spec)),
      m_fds(std::move(fds)),
      m_port(port),
      m_tls(tls),
      m_services(services),
      m_handshake(m_spec.handshake) {}

HttpListener::~HttpListener() {
    join();
}

void HttpListener::start() {
    m_thread = std::thread([this] { acceptLoop(); });
}

void HttpListener::join() {
    if (m_thread.joinable()) {
        m_thread.join();
    }
    for (int fd : m_fds) {
        close(fd);
    }
    m_fds.clear();
}

void HttpListener::acceptLoop() {
    for (;;) {
        auto const ready = m_services.stop.waitReadable(m_fds);
        if (!ready) {
            return;
        }
        int const fd = accept4(m_fds[*ready], nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EMFILE || errno == ENFILE) {
                std::perror("korvi-testbed: accept");
                m_services.stop.waitFor(50);  // out of descriptors: let connections end first
            }
            continue;
        }
        // Small answers must not wait for Nagle's delayed acknowledgement.
        int const one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        auto const id = m_services.connections.add(fd, m_spec.name);
        ConnectionSetup setup{m_spec.name, m_spec.scheme, m_tls, m_handshake.load()};
        try {
            std::thread([fd, id, setup, services = m_services] { serveConnection(fd, id, setup, services); })
                .detach();
        } catch (std::system_error const& error) {
            std::fprintf(stderr, "korvi-testbed: no thread for a connection: %s\n", error.what());
            m_services.connections.remove(id);
            close(fd);
        }
    }
}

}  // namespace korvi::testbed
