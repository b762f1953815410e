#pragma once

#include <cmath>
#include <limits>

namespace korvi::results::detail {

// A measured figure as an integer of the record, truncated toward zero. A figure
// beyond the integer's range (or not a number) would make the plain conversion
// undefined, so it is held at the range's bounds (0 for not a number).
template <typename Integer>
Integer truncated(double value) {
    if (std::isnan(value))
        return 0;
    if (value <= static_cast<double>(std::numeric_limits<Integer>::min()))
        return std::numeric_limits<Integer>::min();
    if (value >= static_cast<double>(std::numeric_limits<Integer>::max()))
        return std::numeric_limits<Integer>::max();
    return static_cast<Integer>(value);
}

// Bits per second as whole kilobits per second.
template <typename Integer>
Integer kilobitsPerSecond(double bitsPerSecond) {
    return truncated<Integer>(bitsPerSecond / 1000.0);
}

}  // namespace korvi::results::detail
