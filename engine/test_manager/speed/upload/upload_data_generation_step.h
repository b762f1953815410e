#pragma once

#include "runtime/events/event_position.h"
#include "step_manager/interruptible_step.h"

namespace korvi::speed::upload {

using async::Task;

using UploadDataGenerationStepBase =
    step_manager::InterruptibleStep<8, step_manager::TestPhase::Speed,
                                    events::EventPosition::KorviEventTestSpeedUploadDataGeneration,
                                    events::EventPosition::KorviEventTestSpeedUploadDataGenerationFreeze>;

// Draws the letters and digits every upload connection sends, once per test,
// on a thread of its own so the engine thread keeps serving its loop. Always
// on to the upload connect step; an interruption does not cut the drawing
// short, the step waits for the thread and then ends the test. Engine thread only.
class UploadDataGenerationStep final : public UploadDataGenerationStepBase {
public:
    using UploadDataGenerationStepBase::UploadDataGenerationStepBase;

    Task<step_manager::StepResult> execute(Timer* watchdog) override;
};

}  // namespace korvi::speed::upload
