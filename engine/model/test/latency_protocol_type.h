#pragma once

#include <cstdint>

namespace korvi {

// Protocol of the latency measurement. Records store any code they are given.
enum class LatencyProtocolType : std::int32_t {
    tcpOc = 4101,
    tcpEc = 4102,
};

}  // namespace korvi
