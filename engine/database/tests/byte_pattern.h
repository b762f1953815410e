#pragma once

#include <cstddef>
#include <cstdint>
#include <numeric>
#include <vector>

namespace korvi::database::testing {

// Bytes counting up from `first`, so that a misplaced or unenciphered byte shows.
inline std::vector<std::uint8_t> pattern(std::size_t size, std::uint8_t first = 1) {
    std::vector<std::uint8_t> bytes(size);
    std::iota(bytes.begin(), bytes.end(), first);
    return bytes;
}

}  // namespace korvi::database::testing
