#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "runtime/async/async_context.h"
#include "runtime/async/task.h"
#include "runtime/util/url.h"
#include "test_manager/speed/statistics/tcp_stats.h"

namespace korvi::speed::statistics {

// Asks one server for the TCP statistics of the connections that carried
// `connectionId`, on a connection of its own, as a child of `context`; the
// server's IP version (4 or 6, else any) picks the family. Empty on any
// failure, cancellation included; the failure is logged. Engine thread only.
async::Task<std::optional<TcpStats>> TcpStatsRequest(async::AsyncContext* context, util::Url url,
                                                     std::uint8_t serverIpVersion, std::string connectionId);

}  // namespace korvi::speed::statistics
