#pragma once

#include "runtime/events/event_position.h"
#include "speed/upload/upload_task.h"
#include "step_manager/interruptible_step.h"

namespace korvi::speed::upload {

using UploadStepBase = step_manager::InterruptibleStep<9, step_manager::TestPhase::Speed,
                                                       events::EventPosition::KorviEventTestSpeedUploadConnect,
                                                       events::EventPosition::KorviEventTestSpeedUploadConnectFreeze>;

// The upload phase of a speed test: on to the upload statistics when it
// completed, else to the test's end. The watchdog covers the way to the first
// bytes written only. Engine thread only.
class UploadStep : public UploadStepBase {
public:
    UploadStep(step_manager::StepManager& owner, step_manager::StepType next, events::EventBus& bus,
               step_manager::EngineImpl& engine, step_manager::StepContext& context, UploadForm form)
        : UploadStepBase(owner, next, bus, engine, context), m_form(form) {}

    Task<step_manager::StepResult> execute(Timer* watchdog) override;

private:
    UploadForm m_form;
};

// Timed: the phase lasts the configured duration; the part size adapts.
class UploadConnectStep final : public UploadStep {
public:
    UploadConnectStep(step_manager::StepManager& owner, step_manager::StepType next, events::EventBus& bus,
                      step_manager::EngineImpl& engine, step_manager::StepContext& context)
        : UploadStep(owner, next, bus, engine, context, UploadForm::Timed) {}
};

// Size-bounded: every connection sends the configured file size once.
class UploadFileConnectStep final : public UploadStep {
public:
    UploadFileConnectStep(step_manager::StepManager& owner, step_manager::StepType next, events::EventBus& bus,
                          step_manager::EngineImpl& engine, step_manager::StepContext& context)
        : UploadStep(owner, next, bus, engine, context, UploadForm::File) {}
};

}  // namespace korvi::speed::upload
