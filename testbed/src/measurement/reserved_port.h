// A TCP port bound on loopback without listening, so that every connection to it is refused
// and no other program takes it meanwhile.
#pragma once

#include <expected>
#include <string>
#include <vector>

namespace korvi::testbed {

class ReservedPort {
public:
    // Binds every address on `port` (0: chosen by the system, the same for all addresses).
    static std::expected<ReservedPort, std::string> reserve(std::vector<std::string> const& addresses, int port);
    ReservedPort(ReservedPort&& other) noexcept;
    ReservedPort& operator=(ReservedPort&&) = delete;
    ~ReservedPort();

    int port() const { return m_port; }

private:
    ReservedPort(std::vector<int> fds, int port) : m_fds(std::move(fds)), m_port(port) {}
    std::vector<int> m_fds;
    int m_port;
};

}  // namespace korvi::testbed
