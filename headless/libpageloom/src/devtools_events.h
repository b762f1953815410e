// Reading the browser's DevTools messages into what the listener is told. Every
// reader raises nlohmann::json::exception on a message that lacks what it needs,
// so a caller drops such a message whole before any listener call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace pageloom::detail {

// Names under which pages hand the client a message and key/value pairs.
inline constexpr char const* kPageMessageBinding = "pageloomMessage";
inline constexpr char const* kKeyValuesBinding = "pageloomKeyValues";
// The longest text a page may hand over through either name; a longer one is refused.
inline constexpr std::size_t kMaxPageMessageBytes = std::size_t{1} << 20;

// The longest message the program may send a browser whose window is `width` by
// `height`: a frame of it, even one that does not compress, or a page's longest
// text with every character escaped.
std::size_t maxProgramMessageBytes(std::uint32_t width, std::uint32_t height);

struct ConsoleLine {
    std::uint32_t level = 1;  // 0 debug, 1 info, 2 warning, 3 error
    std::string message;
    std::uint32_t line = 0;  // from 1; 0 when unknown
    std::string source;
};

// Runtime.consoleAPICalled parameters.
ConsoleLine consoleFromApiCall(nlohmann::json const& params);
// Runtime.exceptionThrown parameters.
ConsoleLine consoleFromException(nlohmann::json const& params);
// Log.entryAdded parameters.
ConsoleLine consoleFromLogEntry(nlohmann::json const& params);

// A key/value binding payload, a JSON array of [key, value] text pairs, sorted by
// key bytewise; a repeated key keeps its first value.
std::vector<std::pair<std::string, std::string>> keyValuesFromPayload(std::string const& payload);

// The text a script's evaluation reply stands for: a string as it is, undefined as
// "null", any other value as compact JSON, and the empty text for a failure or a
// reply of any other shape. Never raises.
std::string scriptResultText(nlohmann::json const& reply);

}  // namespace pageloom::detail
