#include "model/core/network_model.h"

#include <algorithm>

namespace korvi::model {

std::uint8_t signalLevelFromRssi(std::int16_t signalRssi) noexcept {
    // Widened first: strengths outside -110..-40 dBm would leave 0..100 and wrap in 8 bits.
    int const level = (static_cast<int>(signalRssi) + 110) * 100 / 70;
    return static_cast<std::uint8_t>(std::clamp(level, 0, 100));
}

}  // namespace korvi::model
