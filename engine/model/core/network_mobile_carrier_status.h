#pragma once

#include <cstdint>

namespace korvi {

// State of a mobile carrier. The engine produces only the default; other codes are stored as given.
enum class NetworkMobileCarrierStatus : std::int32_t {
    unknown = 7000,
};

}  // namespace korvi
