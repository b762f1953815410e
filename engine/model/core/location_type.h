#pragma once

#include <cstdint>

namespace korvi {

// Source of a position fix. Records store any code they are given.
enum class LocationType : std::int32_t {
    none = 3000,
    geoip = 3001,
    network = 3002,
    gps = 3003,
    fused = 3004,
    user = 3005,
};

}  // namespace korvi
