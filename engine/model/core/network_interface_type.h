#pragma once

#include <cstdint>

namespace korvi {

// Kind of the active network interface. Records store any code they are given.
enum class NetworkInterfaceType : std::int32_t {
    none = 2000,
    wifi = 2001,
    mobile = 2002,
    ethernet = 2003,
    other = 2010,
};

}  // namespace korvi
