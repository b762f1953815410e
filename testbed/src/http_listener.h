// One named HTTP or HTTPS listener: its sockets and its accept thread.
#pragma once

#include <atomic>
#include <expected>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "connection.h"
#include "listener_plan.h"

namespace korvi::testbed {

class HttpListener {
public:
    // Binds every address of `config` on `port` (0: chosen by the system).
    static std::expected<std::unique_ptr<HttpListener>, std::string> open(ListenerConfig const& config, int port,
                                                                          SSL_CTX* tls, ServerServices services);
    ~HttpListener();
    HttpListener(HttpListener const&) = delete;
    HttpListener& operator=(HttpListener const&) = delete;

    void start();
    // Stops accepting (after the stop signal was triggered) and closes the sockets.
    void join();

    ListenerConfig const& config() const { return m_config; }
    int port() const { return m_port; }
    void setHandshake(HandshakeMode mode) { m_handshake = mode; }

private:
    HttpListener(ListenerConfig config, std::vector<int> fds, int port, SSL_CTX* tls, ServerServices services);
    void acceptLoop();

    ListenerConfig m_config;
    std::vector<int> m_fds;
    int m_port;
    SSL_CTX* m_tls;
    ServerServices m_services;
    std::atomic<HandshakeMode> m_handshake;
    std::thread m_thread;
};

}  // namespace korvi::testbed
