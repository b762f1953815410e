#include "measurement/open_connections.h"

#include <sys/socket.h>

namespace korvi::testbed {

void OpenConnections::opened(std::uint64_t id, int fd) {
    std::lock_guard lock(m_mutex);
    m_open.emplace(id, fd);
}

void OpenConnections::closing(std::uint64_t id) {
    std::lock_guard lock(m_mutex);
    m_open.erase(id);
}

std::size_t OpenConnections::resetAll() {
    // Held throughout: a socket is closed only after `closing`, so none of these descriptors
    // can belong to another socket meanwhile.
    std::lock_guard lock(m_mutex);
    std::size_t reset = 0;
    for (auto const& [id, fd] : m_open) {
        // Dissolving a connected TCP socket's association sends the peer a reset and leaves the
        // descriptor open, so the connection's own thread still closes it.
        sockaddr unspecified{};
        unspecified.sa_family = AF_UNSPEC;
        if (::connect(fd, &unspecified, sizeof unspecified) == 0)
            ++reset;
    }
    return reset;
}

}  // namespace korvi::testbed
