#pragma once

#include <chrono>
#include <functional>

#include "runtime/async/async_context.h"
#include "runtime/async/task.h"
#include "test_manager/speed/transfer/outcome.h"
#include "test_manager/speed/transfer/transfer_result.h"

namespace korvi::speed::transfer {

class ConnectionListener;
class ConnectionWorker;

// How long a timed connection waits after a failed request before it tries again.
inline constexpr std::chrono::milliseconds kRetryPause{100};

// The body of a timed transfer connection: one request after another until
// the connection is stopped; after a failed one, the listener hears of it and
// the next starts 100 ms later. Ends cancelled.
async::Task<Outcome> repeatFetches(ConnectionWorker* worker, async::AsyncContext* context, ConnectionListener* listener,
                                   std::function<async::Task<TransferResult>()> fetch);

}  // namespace korvi::speed::transfer
