#pragma once

#include <cstdint>
#include <optional>

// How the stream configuration request fills its optional settings.
namespace korvi::stream {

inline std::int32_t optionalValueOrOne(std::optional<std::int32_t> value) {
    return value.value_or(1);
}

inline bool optionalIsTrue(std::optional<bool> value) {
    return value.value_or(false);
}

}  // namespace korvi::stream
