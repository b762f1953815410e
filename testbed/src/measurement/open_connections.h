// The sockets of one measurement server's open connections, so that all of them can be reset at
// once, as when a server restarts or a middlebox on the way forgets its state; thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>

namespace korvi::testbed {

class OpenConnections {
public:
    void opened(std::uint64_t id, int fd);
    // Before the socket closes.
    void closing(std::uint64_t id);
    // Resets every connection open now: its client reads a reset, and its thread here meets a
    // broken connection and closes it. Connections accepted later are served as usual. The
    // number of connections reset.
    std::size_t resetAll();

private:
    std::mutex m_mutex;
    std::map<std::uint64_t, int> m_open;
};

}  // namespace korvi::testbed
