// What page address reaches the browser program.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace pageloom::detail {

inline constexpr std::size_t kMaxUrlChars = 2097152;

// The text itself, or the empty text when it does not parse as a URL or is longer
// than kMaxUrlChars characters.
std::string urlForProgram(std::string const& text);

// A page given as a base64 data URL ("data:<type>[;<parameter>...];base64,<text>"):
// its content type with the parameters (text/plain when none is named, as for any
// data URL) and its base64 text, kept as it is.
struct DataDocument {
    std::string contentType;
    std::string base64Body;
};
std::optional<DataDocument> base64DataDocument(std::string const& url);

// The fetch interception pattern matching exactly `url`: its wildcards escaped.
std::string exactUrlPattern(std::string const& url);

}  // namespace pageloom::detail
