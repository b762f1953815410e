#pragma once

#include <exception>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

// Failure texts of JSON reading and writing say where and what went wrong but never
// quote what was read: they reach the log and the host, and an answer may hold a token.
namespace korvi::json {

// The parser's own text with its "last read" token cut out; what it expected is kept.
[[nodiscard]] std::string parseErrorDescription(std::string_view message);

// The text of any failure met while reading or writing JSON, free of the values read.
[[nodiscard]] std::string errorText(std::exception const& error);

}  // namespace korvi::json
