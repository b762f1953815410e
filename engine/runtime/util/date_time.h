#pragma once

#include <chrono>
#include <expected>
#include <string>

namespace korvi::util {

using TimePoint = std::chrono::sys_time<std::chrono::nanoseconds>;

// Reads "%Y-%m-%d %H:%M:%S" as UTC (no zone or daylight shift); text after the seconds
// is ignored and a day past the month's end runs on into the next month. Fails with
// "Failed to parse time {}".
[[nodiscard]] std::expected<TimePoint, std::string> parseDateTime(std::string const& text);

}  // namespace korvi::util
