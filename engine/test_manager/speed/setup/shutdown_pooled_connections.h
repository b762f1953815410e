#pragma once

#include <chrono>
#include <cstdint>

#include "network/http/connection_pool.h"
#include "runtime/async/async_context.h"
#include "runtime/async/task.h"

namespace korvi::speed {

inline constexpr std::chrono::milliseconds kShutdownBound{5000};

// Shuts every connection of the pool down in `direction` (1 sending side, 2 both)
// and reads each until its server ends the stream, one after another, within
// `bound` in all. Finished when all were drained; cancelled when the pass was
// cancelled or ran out of time, in which case `context` itself is resumed with
// cancelled. Runs on the thread that owns the pool; the pool must outlive it.
async::Task<async::ResumeReason> shutdownPooledConnections(network::http::HttpConnectionPool* pool,
                                                           std::uint32_t direction, async::AsyncContext* context,
                                                           std::chrono::milliseconds bound = kShutdownBound);

}  // namespace korvi::speed
