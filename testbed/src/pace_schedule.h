// When the bytes of one paced direction may go on: each piece is due once the
// bytes before it are, at the rate given. An idle spell earns no burst afterwards.
#pragma once

#include <chrono>
#include <cstdint>

#include "stop_signal.h"

namespace korvi::testbed {

class PaceSchedule {
public:
    explicit PaceSchedule(std::uint64_t bytesPerSecond) : m_bytesPerSecond(bytesPerSecond) {}
    // Waits until `bytes` more are due; false when stopped meanwhile.
    bool pass(std::uint64_t bytes, StopSignal const& stop);

private:
    std::uint64_t m_bytesPerSecond;
    std::chrono::steady_clock::time_point m_next{};
};

}  // namespace korvi::testbed
