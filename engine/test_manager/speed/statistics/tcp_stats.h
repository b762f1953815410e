#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/json/value.h"
#include "test_manager/speed/setup/error.h"

namespace korvi::speed::statistics {

// One connection as a measurement server's kernel reports it; times in microseconds.
struct TcpStatsEntry {
    std::uint64_t segs_in = 0;
    std::uint64_t segs_out = 0;
    std::uint64_t total_retrans = 0;
    std::uint64_t rtt = 0;
    std::uint64_t rttvar = 0;
    // The client's source port of the connection.
    std::uint16_t remote_port = 0;

    bool operator==(TcpStatsEntry const&) const = default;
};

// A server's answer for one connection id.
struct TcpStats {
    // "NO_DATA" when the server holds nothing for the id; no other value means anything.
    std::string status;
    std::vector<TcpStatsEntry> values;
};

inline constexpr std::string_view kTcpStatsNoData = "NO_DATA";

// Running sums over entries of one or more answers.
struct TcpStatsTotals {
    std::uint64_t segsIn = 0;
    std::uint64_t totalRetrans = 0;
    std::uint64_t rttSum = 0;
    std::uint64_t rttvarSum = 0;
    std::uint64_t rttCount = 0;
    std::uint16_t minRemotePort = 65535;
    std::uint16_t maxRemotePort = 0;

    // Retransmitted share of the received segments in percent, truncated to two
    // decimals; the largest unsigned 64-bit value as a double when nothing was received.
    double packetLoss() const;
    // Mean smoothed round-trip time in whole milliseconds, -1 without a measured entry.
    double loadedLatency() const;
    // Mean round-trip variation in whole milliseconds, -1 without a measured entry.
    double loadedJitter() const;
};

// Each reader throws the JSON library's exception on a value it refuses.
TcpStatsEntry readTcpStatsEntry(json::Value const& value);
std::vector<TcpStatsEntry> readTcpStatsList(json::Value const& value);
TcpStats readTcpStats(json::Value const& value);

// The answer's text read strictly; MalformedAnswer with the JSON library's message.
Result<TcpStats> parseTcpStats(std::string_view text);

// Loss counts only entries that received more segments than they sent, latency
// only entries with a round-trip time, ports only non-zero ones.
[[nodiscard]] TcpStatsTotals addTcpStatsEntry(TcpStatsTotals totals, TcpStatsEntry const& entry);
void mergeTcpStatsTotals(TcpStatsTotals& totals, TcpStatsTotals const& other);

}  // namespace korvi::speed::statistics
