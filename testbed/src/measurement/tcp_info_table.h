// The kernel's TCP figures of one measurement server's connections, found by the connection
// identifier ("Korvi-Connection-ID") they carried; thread-safe.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace korvi::testbed {

struct TcpFigures {
    std::uint64_t segsIn = 0;
    std::uint64_t segsOut = 0;
    std::uint64_t totalRetrans = 0;
    std::uint64_t rttMicros = 0;
    std::uint64_t rttvarMicros = 0;
    std::uint64_t bytesAcked = 0;     // sent by the server and acknowledged by the client
    std::uint64_t bytesReceived = 0;  // received by the server
    std::uint16_t remotePort = 0;     // the client's port
};

class TcpInfoTable {
public:
    void opened(std::uint64_t id, int fd);
    // Counts connection `id` among those that carried `connectionId`.
    void tag(std::uint64_t id, std::string const& connectionId);
    // Keeps the last figures of a tagged connection; forgets an untagged one. Before the socket closes.
    void closing(std::uint64_t id);
    // One entry per connection that carried `connectionId`, in accept order: read now from the
    // kernel for open connections, as they were at close for the others.
    std::vector<TcpFigures> figures(std::string const& connectionId) const;
    // Forgets the closed connections.
    void clearClosed();
    // Waits until every connection has closed; false after `timeout`.
    bool waitAllClosed(std::chrono::milliseconds timeout) const;

private:
    struct Entry {
        int fd;
        std::uint16_t remotePort;
        std::set<std::string> tags{};
        std::optional<TcpFigures> last{};  // set once closed
    };
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_closed;
    std::map<std::uint64_t, Entry> m_entries;
};

}  // namespace korvi::testbed
