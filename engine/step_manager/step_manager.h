#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>

#include "runtime/async/async_context.h"
#include "runtime/async/task.h"
#include "step_manager/base_step.h"

namespace korvi::step_manager {

// How the step loop ended.
enum class LoopOutcome : std::int32_t {
    Ended = 0,           // a step ended the test, or the next step has none registered
    Failed = 1,          // a step answered BaseStep::Error::Failure
    FailedSeverely = 2,  // a step answered BaseStep::Error::SevereFailure
};

// Owns the steps of one test and runs them one after another from the first
// step, each visit under a watchdog, following the StepType that each visit
// answers. Engine thread only.
class StepManager final : public AsyncContext {
public:
    StepManager(AsyncContext& owner, StepType first);
    // Destroys every step first, while the manager is still their parent.
    ~StepManager() override;
    StepManager(StepManager const&) = delete;
    StepManager& operator=(StepManager const&) = delete;

    // Makes the step with this manager as its owner and keys it by its own
    // StepType; a step already there is replaced and destroyed.
    template <typename S, typename... Args>
    void addStep(Args&&... args) {
        auto step = std::make_unique<S>(*this, std::forward<Args>(args)...);
        auto type = step->stepType();
        m_state->steps.insert_or_assign(type, std::move(step));
    }

    BaseStep* find(StepType id) const;
    // The step whose visit is in progress, if any.
    BaseStep* current() const { return m_state->current; }

    Task<LoopOutcome> run();
    // Interrupts the step whose visit is in progress; nothing otherwise.
    void interrupt();

private:
    struct State {
        StepType first;
        // One bucket to start with: most tests register a dozen steps or fewer.
        std::unordered_map<StepType, std::unique_ptr<BaseStep>> steps{1};
        BaseStep* current = nullptr;
    };

    std::unique_ptr<State> m_state;
};

}  // namespace korvi::step_manager
