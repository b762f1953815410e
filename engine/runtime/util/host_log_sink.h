#pragma once

#include <memory>
#include <mutex>
#include <string>

#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/base_sink.h>

#include "runtime/export.h"

namespace korvi::util {

// Hands every record of one engine logger, formatted with the logger's own pattern,
// to the host's log callback. Records below info never reach the host.
class HostLogSink final : public spdlog::sinks::base_sink<std::mutex> {
public:
    explicit HostLogSink(std::shared_ptr<spdlog::formatter> formatter);

protected:
    void sink_it_(spdlog::details::log_msg const& msg) override;
    void flush_() override;
    // The line's text is fixed by the logger's own pattern, whatever the registry sets.
    void set_pattern_(std::string const& pattern) override;
    void set_formatter_(std::unique_ptr<spdlog::formatter> formatter) override;

private:
    std::shared_ptr<spdlog::formatter> m_formatter;
};

// The engine line pattern for a logger named `name`.
std::string loggerPattern(std::string const& name);

}  // namespace korvi::util
