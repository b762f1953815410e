// The bytes a measurement server received and delivered, with a history of when, so that a
// benchmark can ask afterwards what arrived at this end within a window of its own; thread-safe.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>

namespace korvi::testbed {

struct TrafficCounts {
    std::int64_t atNs = 0;        // steady (monotonic) clock
    std::uint64_t received = 0;   // read from the clients, TLS records as they came
    std::uint64_t delivered = 0;  // written to the clients and no longer in the kernel's send queue
};

// Points of the history, one per millisecond with traffic; the oldest beyond this are folded away.
inline constexpr std::size_t kTrafficHistory = 1 << 18;

class TrafficCounter {
public:
    void add(std::uint64_t received, std::uint64_t delivered);
    // The counts as they stood at `atNs`: those of the last millisecond with traffic at or before it.
    TrafficCounts at(std::int64_t atNs) const;
    TrafficCounts now() const;

private:
    mutable std::mutex m_mutex;
    std::deque<TrafficCounts> m_history;
    TrafficCounts m_folded;  // the counts before the oldest point kept
};

std::int64_t steadyNowNs();

}  // namespace korvi::testbed
