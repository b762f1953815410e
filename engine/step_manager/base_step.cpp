#include "step_manager/base_step.h"

#include <stdexcept>

#include "step_manager/step_manager.h"

namespace korvi::step_manager {

BaseStep::BaseStep(StepManager& owner, StepType next) : AsyncContext(&owner), m_next(next) {}

BaseStep::~BaseStep() = default;

Task<StepResult> BaseStep::process() {
    // Only the default execute calls it; a step that has its own never gets here.
    throw std::logic_error("step without a process of its own");
}

Task<StepResult> BaseStep::execute(Timer*) {
    auto result = co_await process();
    co_return result;
}

}  // namespace korvi::step_manager
