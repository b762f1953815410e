#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runtime/util/text_pattern.h"

// Texts put into the web stream page and its scripts.
namespace korvi::stream {

// The placeholder patterns, compiled once. Each alternative is a group of its own,
// numbered from 2; the whole alternation is group 1.
util::TextPattern const& videoIdPattern();
util::TextPattern const& pagePlaceholderPattern();
util::TextPattern const& jsonPlaceholderPattern();

// Every match replaced, left to right, by the replacement of its first taking part
// group (group n takes replacement n - 2); replacements are inserted as they are and
// never searched again. A match whose group has no replacement is left as it was.
std::string replacePlaceholders(std::string_view text, util::TextPattern const& pattern,
                                std::vector<std::string> const& replacements);

// The text made safe inside a JavaScript string literal of either quote, or a template
// literal, inside an HTML script element: what would end the literal, the line or the
// element is written as an escape.
std::string escapeForScriptString(std::string_view text);

// "data:text/html;charset=UTF-8;base64,<the HTML's bytes in Base64>".
std::string makeDataUrl(std::string_view html);

}  // namespace korvi::stream
