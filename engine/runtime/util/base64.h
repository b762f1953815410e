#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace korvi::util {

// Standard Base64 with "=" padding and no line breaks: 4 × ceil(n / 3) characters.
std::string encodeBase64(std::string_view bytes);

// The bytes of a Base64 text, or nothing when the text is not valid Base64 ("=" only
// at its end). Blanks before the text and blanks and line ends after it are ignored.
std::optional<std::string> decodeBase64(std::string_view text);

}  // namespace korvi::util
