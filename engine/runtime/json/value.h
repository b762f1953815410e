#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace korvi::json {

using Value = nlohmann::json;

// The empty value (null or an array with no elements) stands for a member's default.
[[nodiscard]] bool isEmptyValue(Value const& value) noexcept;

// The member named key when value is an object holding it; a value of any other kind holds no member.
[[nodiscard]] Value const* findMember(Value const& value, std::string_view key);

// The JSON library's type error 302, "type must be <expected>, but is <type name>".
[[noreturn]] void throwTypeMismatch(std::string_view expected, Value const& value);

// Deepest nesting of arrays and objects a document may have: printing and copying a
// value recurse once per level, so deeper input would exhaust the stack.
inline constexpr std::size_t kMaxDepth = 128;

// Parses exactly one JSON document: strict grammar, no comments, only white space after
// it, at most kMaxDepth levels deep. Throws the library's parse error, whose text says
// where and what failed but holds nothing of the document.
[[nodiscard]] Value parseStrict(std::string_view text);

// Compact text: no white space, keys in byte order, raw UTF-8, strict UTF-8 checking. Throws on invalid UTF-8.
[[nodiscard]] std::string compactText(Value const& value);

}  // namespace korvi::json
