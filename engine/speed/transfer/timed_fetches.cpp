#include "speed/transfer/timed_fetches.h"

#include "runtime/async/sleep_context.h"
#include "speed/transfer/connection_listener.h"
#include "speed/transfer/connection_worker.h"
#include "speed/transfer/transfer_result.h"

namespace korvi::speed::transfer {

utils::event_loop::Task<int> repeatFetches(ConnectionWorker* worker, utils::event_loop::AsyncContext* context,
                                           ConnectionListener* listener,
                                           std::function<utils::event_loop::Task<int>()> fetch) {
    for (;;) {
        // A cancel that came while nothing waited below the task (between two
        // requests, or while the last one's connections were shut down) left
        // this mark, so no request starts after the test stopped.
        if (worker->isStopRequested())
            co_return kTransferCancelled;
        int result = co_await fetch();
        if (result == kTransferCancelled)
            co_return kTransferCancelled;
        if (result == kTransferStreamError) {
            worker->counters().addFailure();
            listener->onStreamError();
            utils::event_loop::SleepContext pause(kRetryPause, context);
            std::optional<utils::event_loop::ResumeReason> reason = co_await pause;
            if (reason != utils::event_loop::ResumeReason::Finished)
                co_return kTransferCancelled;
        }
    }
}

}  // namespace korvi::speed::transfer
