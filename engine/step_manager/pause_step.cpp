#include "step_manager/pause_step.h"

#include "runtime/events/event_bus.h"

namespace korvi::step_manager {

StepResult pauseResult(BoundStep& step, std::optional<ResumeReason> reason, events::EventPosition error) {
    if (reason == ResumeReason::Finished)
        return step.configuredNext();
    // Unregistered, so the run ends, unless an interruption turns it into the test's end.
    if (reason == ResumeReason::Cancelled)
        return StepType{0};
    // No flow resumes a pause otherwise; going back to the first step would run the
    // test again, so the test closes instead.
    step.bus().publishEvent(error);
    return kTestEndStepType;
}

}  // namespace korvi::step_manager
