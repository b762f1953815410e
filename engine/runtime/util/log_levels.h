#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include <spdlog/common.h>

namespace korvi::util {

// trace 0, debug 1, info 2, warning 3, error 4, critical 5, off 6.
using LogLevel = spdlog::level::level_enum;

// What SPDLOG_LEVEL asks for: an optional level for every logger, and levels by logger name.
struct LogLevelSettings {
    std::optional<LogLevel> defaultLevel;
    std::unordered_map<std::string, LogLevel> byName;
};

// Reads a SPDLOG_LEVEL value: comma-separated entries, each "level" or "name=level".
// Never fails: unknown levels and empty entries are skipped, an over-long value is ignored.
LogLevelSettings parseLogLevels(std::string_view text);

}  // namespace korvi::util
