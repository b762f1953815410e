#pragma once

#include <chrono>
#include <cstdint>

namespace korvi::browse {

// Tells a page whose network fell silent from a slow one: fed, at each look, the
// browser's count of the page's network events, it finds the page silent once that
// count has stood still for the silence bound. A page still receiving bytes, however
// slowly, moves the count and keeps loading.
class NetworkSilenceWatch {
public:
    using Clock = std::chrono::steady_clock;

    explicit NetworkSilenceWatch(Clock::time_point start);

    bool silentAt(std::uint64_t progress, Clock::time_point now);

private:
    std::uint64_t m_progress = 0;
    Clock::time_point m_since;
};

}  // namespace korvi::browse
