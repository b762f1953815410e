#pragma once

#include <cstdint>

namespace korvi::step_manager {

// Identifies a step of a test: 1 to 42. No step is ever registered under 0, so
// naming 0 as the next step ends the step loop.
using StepType = std::uint16_t;

// Where every interrupted step goes on: the closing of the test.
inline constexpr StepType kTestEndStepType = 36;

}  // namespace korvi::step_manager
