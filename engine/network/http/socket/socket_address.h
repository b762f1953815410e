#pragma once

#include <cstdint>
#include <string>

#include <sys/socket.h>

#include "network/http/ip_address.h"

namespace korvi::network::http::socket {

// An IPv4 or IPv6 socket address with its port, ready for connect().
class SocketAddress {
public:
    SocketAddress() = default;
    SocketAddress(IpAddress const& address, uint16_t port);

    int family() const { return m_storage.ss_family; }
    sockaddr const* data() const { return reinterpret_cast<sockaddr const*>(&m_storage); }
    socklen_t size() const { return m_size; }
    std::string toString() const;

private:
    sockaddr_storage m_storage{};
    socklen_t m_size = 0;
};

}  // namespace korvi::network::http::socket
