// A decimal path segment or query value, as handlers read them.
#pragma once

#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>

namespace korvi::testbed {

inline std::optional<std::uint64_t> parseNumber(std::string_view text) {
    std::uint64_t value = 0;
    auto const [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace korvi::testbed
