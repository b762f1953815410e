#pragma once

#include <cstdint>

namespace korvi {

// Provider of the video under test. Records store any code they are given.
enum class StreamProviderType : std::int32_t {
    none = 4500,
    url = 4501,
    youtube = 4502,
};

}  // namespace korvi
