#pragma once

#include <cstdint>

namespace korvi::step_manager {

// The part of the test that a step belongs to; the running step writes it so
// that an interruption knows which part it cut short.
enum class TestPhase : std::int32_t {
    None = 0,
    Preparation = 1,
    Speed = 2,
    Browse = 3,
    Stream = 4,
    Finishing = 5,
    WaitingForNextTest = 6,
};

}  // namespace korvi::step_manager
