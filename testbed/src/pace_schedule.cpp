#include "pace_schedule.h"

#include <algorithm>

namespace korvi::testbed {

bool PaceSchedule::pass(std::uint64_t bytes, StopSignal const& stop) {
    auto const now = std::chrono::steady_clock::now();
    m_next = std::max(m_next, now) +
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                 std::chrono::duration<double>(static_cast<double>(bytes) / static_cast<double>(m_bytesPerSecond)));
    // Waits shorter than a millisecond add up in m_next and are taken with a later piece.
    auto const wait = std::chrono::duration_cast<std::chrono::milliseconds>(m_next - now).count();
    return wait <= 0 || stop.waitFor(static_cast<int>(wait));
}

}  // namespace korvi::testbed
