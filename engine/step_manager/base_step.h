#pragma once

#include <chrono>
#include <cstdint>
#include <expected>

#include "runtime/async/async_context.h"
#include "runtime/async/task.h"
#include "runtime/util/expected.h"
#include "step_manager/step_type.h"

namespace korvi {
class Timer;
}  // namespace korvi

namespace korvi::step_manager {

using async::AsyncContext;
using async::ResumeReason;
using async::Task;

class StepManager;

// One phase of a test, registered in its step manager's map under its
// StepType; every visit answers the next StepType or ends the run with an
// Error. A child context of its step manager. Engine thread only.
class BaseStep : public AsyncContext {
public:
    // Every value ends the step loop: EndOfTest normally, the other two as failures.
    enum class Error : std::int32_t {
        Failure = 0,
        SevereFailure = 1,
        EndOfTest = 2,
    };
    using Result = util::Expected<StepType, Error>;

    static constexpr std::chrono::milliseconds kFreezeTimeout{10000};

    BaseStep(StepManager& owner, StepType next);
    ~BaseStep() override;

    // How long a visit may run before its watchdog calls onFreeze.
    virtual std::chrono::milliseconds freezeTimeout() const { return kFreezeTimeout; }
    virtual StepType stepType() const = 0;
    // One visit; the watchdog is the one the step loop armed for it, which the step may stop.
    virtual Task<Result> run(Timer* watchdog) = 0;
    virtual void interrupt() {}
    virtual void onFreeze() {}
    // Called at the start of every visit.
    virtual void onStateChanged() {}
    // The step's own work, for steps that keep the default execute.
    virtual Task<Result> process();
    // What a visit runs after its announcement; by default the process.
    virtual Task<Result> execute(Timer* watchdog);

    // The step that the graph registered just before this one; 0 for steps
    // that always choose their successor.
    StepType configuredNext() const { return m_next; }

private:
    StepType m_next;
};

using StepResult = BaseStep::Result;

}  // namespace korvi::step_manager
