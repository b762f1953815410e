#pragma once

#include <charconv>
#include <concepts>
#include <expected>
#include <string>
#include <string_view>
#include <system_error>

#include <fmt/format.h>

namespace korvi::json {

// Decimal digits from the start of text, stopping at the first other character (no
// sign, no blanks); fails with "Failed parse int: {}" and the system's message when
// the text does not begin with a digit or the number does not fit in T.
template <std::unsigned_integral T>
[[nodiscard]] std::expected<T, std::string> parseUnsigned(std::string_view text) {
    T value{};
    auto const [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    if (error != std::errc{})
        return std::unexpected(fmt::format("Failed parse int: {}", std::make_error_code(error).message()));
    return value;
}

// The same conversion into an existing value, which is left as it was on failure.
template <std::unsigned_integral T>
[[nodiscard]] std::expected<void, std::string> parseUnsigned(std::string_view text, T& value) {
    auto parsed = parseUnsigned<T>(text);
    if (!parsed)
        return std::unexpected(std::move(parsed).error());
    value = *parsed;
    return {};
}

}  // namespace korvi::json
