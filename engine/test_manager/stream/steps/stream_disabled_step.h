#pragma once

#include <chrono>

#include "step_manager/interruptible_step.h"

namespace korvi::stream {

using async::AsyncContext;
using async::ResumeReason;
using async::Task;

using StreamDisabledStepBase =
    step_manager::InterruptibleStep<23, step_manager::TestPhase::Stream, events::EventPosition::KorviEventTestDisabled,
                                    events::EventPosition::KorviEventTestDisabledFreeze>;

// Stands in for a streaming test that is switched off: a fixed pause, then the
// stream part is marked disabled. Engine thread only.
class StreamDisabledStep final : public StreamDisabledStepBase {
public:
    static constexpr std::chrono::milliseconds kPause{2000};

    using StreamDisabledStepBase::StreamDisabledStepBase;

    Task<step_manager::StepResult> execute(Timer* watchdog) override;
};

}  // namespace korvi::stream
