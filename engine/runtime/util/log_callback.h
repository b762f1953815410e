#pragma once

#include <string>

#include "runtime/export.h"

namespace korvi::internal {

// The host's receiver of engine log lines: the record's level (2 info to 5 critical)
// and the formatted line, ending in a line feed. Called on the thread that logged,
// possibly from several threads at once.
using LogCallback = void (*)(int level, std::string const& line);

// Installs the host's log receiver; nullptr switches delivery off. Install it once,
// before the engine starts, not while engine threads log.
KORVI_EXPORT void set_log_callback(LogCallback callback);

}  // namespace korvi::internal
