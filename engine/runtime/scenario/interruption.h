#pragma once

#include <cstdint>

namespace korvi::scenario {

// How far an interruption reaches.
enum class InterruptScope : std::uint8_t {
    Test = 0,      // only the running test ends; the scenario goes on
    Scenario = 1,  // the running test ends and no further test starts
};

// The interrupting event as the running test records it: the event's
// category and its two statuses for that publication.
struct Interruption {
    std::uint32_t category;
    std::uint32_t testStatus;
    std::uint32_t partStatus;
};

}  // namespace korvi::scenario
