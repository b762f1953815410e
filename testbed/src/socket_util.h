// Listening sockets on loopback addresses.
#pragma once

#include <expected>
#include <string>
#include <vector>

namespace korvi::testbed {

// One socket per address, all on one port; port 0 lets the system choose it.
// Each socket is SOCK_CLOEXEC; IPv6 ones are IPv6-only.
struct BoundSockets {
    std::vector<int> fds;
    int port = 0;
};

// Whether stream sockets listen; a bound stream socket that does not refuses every connection.
enum class Listening { Yes, No };

std::expected<BoundSockets, std::string> bindAll(std::vector<std::string> const& addresses, int port, int type,
                                                 Listening listening = Listening::Yes);

// "127.0.0.1" or "[::1]".
std::string hostForUrl(std::string const& address);

}  // namespace korvi::testbed
