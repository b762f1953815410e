// Every request received, in arrival order, for tests to read; thread-safe.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "http_types.h"

namespace korvi::testbed {

inline constexpr std::size_t kKeptBodyBytes = 1024 * 1024;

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
    // Keeps the first `keptBodyBytes` of the body; returns the record's id.
    std::uint64_t add(Request const& request, std::size_t keptBodyBytes = kKeptBodyBytes);
    void setDeciphered(std::uint64_t id, std::string text);
    std::vector<RecordedRequest> all() const;
    // All requests once there are at least `count`, or nullopt after `timeout`.
    std::optional<std::vector<RecordedRequest>> waitFor(std::size_t count, std::chrono::milliseconds timeout) const;
    void clear();

private:
    mutable std::mutex m_mutex{};
    mutable std::condition_variable m_added{};
    std::vector<RecordedRequest> m_requests{};
    std::uint64_t m_nextId = 1;
};

}  // namespace korvi::testbed
