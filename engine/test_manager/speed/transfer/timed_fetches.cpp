#include "test_manager/speed/transfer/timed_fetches.h"

#include "runtime/async/sleep_context.h"
#include "test_manager/speed/transfer/connection_listener.h"
#include "test_manager/speed/transfer/connection_worker.h"
#include "test_manager/speed/transfer/transfer_result.h"

namespace korvi::speed::transfer {

async::Task<Outcome> repeatFetches(ConnectionWorker* worker, async::AsyncContext* context, ConnectionListener* listener,
                                   std::function<async::Task<TransferResult>()> fetch) {
    for (;;) {
        // A cancel that came while nothing waited below the task (between two
        // requests, or while the last one's connections were shut down) left
        // this mark, so no request starts after the test stopped.
        if (worker->isStopRequested())
            co_return Ending::Cancelled;
        TransferResult result = co_await fetch();
        if (result == kTransferCancelled)
            co_return Ending::Cancelled;
        if (result == kTransferStreamError) {
            worker->counters().addFailure();
            listener->onStreamError();
            async::SleepContext pause(kRetryPause, context);
            std::optional<async::ResumeReason> reason = co_await pause;
            if (reason != async::ResumeReason::Finished)
                co_return Ending::Cancelled;
        }
    }
}

}  // namespace korvi::speed::transfer
