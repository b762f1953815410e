#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace korvi::util {

// Copies without leading (trimLeft) or trailing (trimRight) blanks, tabs, line feeds
// and carriage returns; vertical tabs and form feeds are kept.
std::string trimLeft(std::string const& text);
std::string trimRight(std::string const& text);

// True when the text is not empty and holds only the digits 0 to 9.
bool isAllDigits(std::string_view text);

// Case-insensitive ordering for header maps: texts that differ only in letter case are
// equivalent, so a map ordered by it finds a key whatever its case.
struct equalsIgnoreCase {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
};

// The text before the first occurrence of `token` in `rest`; `rest` then starts at the
// token, or after it when `stepOver`. Fails with "Could not find expected token: {}"
// and leaves `rest` unchanged when the token is absent. An empty token gives an empty
// text and changes nothing.
[[nodiscard]] std::expected<std::string_view, std::string> extractAfterToken(std::string_view& rest,
                                                                             std::string_view token, bool stepOver);

// As extractAfterToken, but when the token is absent gives all of `rest` and leaves it empty.
std::string_view splitAtTokenOrRest(std::string_view& rest, std::string_view token, bool stepOver);

// UTF-8 form of a wide (UTF-32) text; a value that is no Unicode scalar becomes U+FFFD.
std::string narrowText(std::wstring_view text);

template <typename T>
constexpr T identity(T x) {
    return x;
}

}  // namespace korvi::util
