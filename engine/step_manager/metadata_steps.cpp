#include "step_manager/metadata_steps.h"

#include <utility>

namespace korvi::step_manager {

Task<StepResult> MetadataEndStep::run(Timer* watchdog) {
    auto visit = MetadataEndStepBase::run(watchdog);
    auto result = co_await std::move(visit);
    if (isInterrupted())
        co_return StepResult{configuredNext()};
    co_return result;
}

void MetadataStartStep::storeMetadata(std::string text) {
    engine().environmentStart.metadata = std::move(text);
}

void MetadataEndStep::storeMetadata(std::string text) {
    engine().environmentEnd.metadata = std::move(text);
}

}  // namespace korvi::step_manager
