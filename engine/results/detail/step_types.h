#pragma once

#include "step_manager/step_type.h"

namespace korvi::results::detail {

// The closing steps after the results preparation.
inline constexpr step_manager::StepType kResultsSendStepType = 41;
inline constexpr step_manager::StepType kCheckForNextTestStepType = 42;

}  // namespace korvi::results::detail
