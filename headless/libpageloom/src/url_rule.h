// What page address reaches the browser program.
#pragma once

#include <cstddef>
#include <string>

namespace pageloom::detail {

inline constexpr std::size_t kMaxUrlChars = 2097152;

// The text itself, or the empty text when it does not parse as a URL or is longer
// than kMaxUrlChars characters.
std::string urlForProgram(std::string const& text);

}  // namespace pageloom::detail
