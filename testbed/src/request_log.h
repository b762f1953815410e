// The requests received, in arrival order, for tests to read: the newest kKeptRequests of them,
// the older ones only counted, so that a long upload or soak run cannot fill the memory; thread-safe.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "http_types.h"

namespace korvi::testbed {

inline constexpr std::size_t kKeptBodyBytes = 1024 * 1024;
// Far more than any test sends; a timed upload sends thousands of parts.
inline constexpr std::size_t kKeptRequests = 10000;

struct RecordedRequest {
    std::uint64_t id = 0;
    std::uint64_t connectionId = 0;
    std::string listener{};
    std::string method{};
    std::string target{};
    std::string path{};
    std::string version{};
    Headers headers{};
    std::string head{};
    std::string body{};                       // the first kKeptBodyBytes (or fewer, as the listener keeps)
    std::optional<std::string> deciphered{};  // the body inside an envelope, once a handler opened it
    std::uint64_t bodySize = 0;
    std::int64_t timeMs = 0;
};

class RequestLog {
public:
    explicit RequestLog(std::size_t capacity = kKeptRequests) : m_capacity(capacity) {}

    // Keeps the first `keptBodyBytes` of the body; returns the record's id.
    std::uint64_t add(Request const& request, std::size_t keptBodyBytes = kKeptBodyBytes);
    void setDeciphered(std::uint64_t id, std::string text);
    // The kept requests, oldest first.
    std::vector<RecordedRequest> all() const;
    // Requests received but no longer kept.
    std::uint64_t dropped() const;
    // The kept requests once at least `count` were received in all, or nullopt after `timeout`.
    std::optional<std::vector<RecordedRequest>> waitFor(std::size_t count, std::chrono::milliseconds timeout) const;
    void clear();

private:
    mutable std::mutex m_mutex{};
    mutable std::condition_variable m_added{};
    std::size_t m_capacity;
    std::deque<RecordedRequest> m_requests{};
    std::uint64_t m_dropped = 0;
    std::uint64_t m_nextId = 1;
};

}  // namespace korvi::testbed
