#include "test_manager/speed/statistics/transfer_stats_step.h"

#include <string>

#include "runtime/async/owner_timer.h"
#include "runtime/event_loop/timer.h"
#include "runtime/events/event_bus.h"

namespace korvi::speed::statistics {
namespace {

struct PhaseFacts {
    bool transferredNothing;
    bool idEchoed;
    std::string connectionId;
};

PhaseFacts phaseFacts(step_manager::BoundStep& step, TransferPhase phase) {
    auto& speed = step.engine().test.value().speed.value();
    auto const& context = step.context();
    if (phase == TransferPhase::Download)
        return {speed.download.value().averageIncludingSlowStart == 0.0, context.downloadConnectionIdEchoed,
                context.downloadConnectionId};
    return {speed.upload.value().averageIncludingSlowStart == 0.0, context.uploadConnectionIdEchoed,
            context.uploadConnectionId};
}

}  // namespace

async::Task<StepResult> runTransferStats(step_manager::BoundStep* step, TransferPhase phase, TransferStatsEvents events,
                                         StepType next, std::chrono::milliseconds timeLimit, Timer* watchdog) {
    // The collection has its own time limit; the freeze watchdog would only cut it short.
    if (watchdog)
        watchdog->stop();
    auto facts = phaseFacts(*step, phase);
    // Interrupts the test; the step still finishes its work, and any request it
    // makes afterwards ends at once as cancelled.
    if (facts.transferredNothing)
        step->bus().publishEvent(events.connectionLost);

    if (step->engine().test->config.speed.allowTcpInfoRequest && facts.idEchoed) {
        // Running out cancels the request in flight; the step then goes on as
        // after a server without answer, not as an interrupted one.
        async::OwnerTimer limit(timeLimit, step, async::ResumeReason::Cancelled);
        co_await collectTcpStats(step, phase, step->context().tcpInfoUrls, std::move(facts.connectionId));
    }

    step->bus().publishEvent(events.ready);
    co_return next;
}

}  // namespace korvi::speed::statistics
