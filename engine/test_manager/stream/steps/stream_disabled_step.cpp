#include "test_manager/stream/steps/stream_disabled_step.h"

#include "runtime/async/sleep_context.h"
#include "runtime/event_loop/timer.h"

namespace korvi::stream {

Task<step_manager::StepResult> StreamDisabledStep::execute(Timer* watchdog) {
    // The pause is this step's whole work: it must never count as a freeze.
    if (watchdog)
        watchdog->stop();
    async::SleepContext sleep(kPause, this);
    auto reason = co_await sleep;
    if (reason != ResumeReason::Finished) {
        publish(events::EventPosition::KorviEventTestDisabledError);
        co_return step_manager::StepResult{step_manager::kTestEndStepType};
    }
    publish(events::EventPosition::KorviEventTestDisabledTimeElapsed);
    engine().test.value().stream.value().status = StatusType::disabled;
    co_return step_manager::StepResult{configuredNext()};
}

}  // namespace korvi::stream
