// The open connections of every listener: ids, idle state, counts; thread-safe.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace korvi::testbed {

class ConnectionRegistry {
public:
    // Registers an accepted socket; returns its connection id (from 1, across all listeners).
    std::uint64_t add(int fd, std::string const& listener);
    // Call before closing the socket, so no one shuts down a reused descriptor.
    void remove(std::uint64_t id);

    // Between requests. enterIdle is false when the connection was asked to close.
    bool enterIdle(std::uint64_t id);
    void leaveIdle(std::uint64_t id);

    // Shuts down idle connections now and marks busy ones to close once their answer is out.
    std::size_t closeIdle();
    void shutdownAll();
    bool waitEmpty(std::chrono::milliseconds timeout);

    std::uint64_t acceptedCount(std::string const& listener) const;

private:
    struct Entry {
        int fd;
        bool idle = false;
        bool closeRequested = false;
    };
    mutable std::mutex m_mutex;
    std::condition_variable m_removed;
    std::map<std::uint64_t, Entry> m_open;
    std::map<std::string, std::uint64_t> m_accepted;
    std::uint64_t m_nextId = 1;
};

}  // namespace korvi::testbed
