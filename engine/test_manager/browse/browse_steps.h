#pragma once

#include "step_manager/interruptible_step.h"
#include "test_manager/browse/disabled_step.h"

namespace korvi::browse {

// The browse part's stand-in when the web service disables it (step 17). Engine thread only.
class BrowseDisabledStep final : public DisabledStep<17, step_manager::TestPhase::Browse> {
public:
    static constexpr std::chrono::milliseconds kWait{2000};

    using DisabledStep::DisabledStep;

protected:
    void markDisabled() override;
};

// Closes the browse part: a part still in progress ends OK (step 20). Engine thread only.
class BrowseStatsStep final
    : public step_manager::InterruptibleStep<20, step_manager::TestPhase::Browse,
                                             events::EventPosition::KorviEventTestBrowseStats,
                                             events::EventPosition::KorviEventTestBrowseStatsFreeze> {
public:
    using InterruptibleStep::InterruptibleStep;

    step_manager::Task<step_manager::StepResult> process() override;
};

}  // namespace korvi::browse
