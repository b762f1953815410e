#pragma once

#include <cstdint>
#include <type_traits>

namespace korvi::results::detail {

// The number of one of the object interface's enumerations, as the web-service
// conversions take it.
template <typename Enum>
requires std::is_enum_v<Enum> std::uint32_t publicCode(Enum value) {
    return static_cast<std::uint32_t>(static_cast<std::underlying_type_t<Enum>>(value));
}

}  // namespace korvi::results::detail
