#pragma once

#include <cstdint>

namespace korvi {

// Transfer protocol of the speed test. Records store any code they are given.
enum class ProtocolType : std::int32_t {
    ws = 4001,
    wss = 4002,
    http = 4003,
    https = 4004,
};

}  // namespace korvi
