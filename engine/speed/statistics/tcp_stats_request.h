#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "runtime/async/async_context.h"
#include "runtime/async/task.h"
#include "runtime/util/url.h"
#include "speed/statistics/tcp_stats.h"

namespace korvi::speed::statistics {

// Asks one server for the TCP statistics of the connections that carried
// `connectionId`, on a connection of its own, as a child of `context`; the
// server's IP version (4 or 6, else any) picks the family. Empty on any
// failure, cancellation included; the failure is logged. Engine thread only.
utils::event_loop::Task<std::optional<TcpStats>> TcpStatsRequest(utils::event_loop::AsyncContext* context,
                                                                 utils::Url url, std::uint8_t serverIpVersion,
                                                                 std::string connectionId);

}  // namespace korvi::speed::statistics
