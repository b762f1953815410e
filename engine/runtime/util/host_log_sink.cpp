#include "runtime/util/host_log_sink.h"

#include <atomic>

#include "runtime/util/log_callback.h"

namespace korvi::util {
namespace {

// Written once by the host before the engine starts; atomic only so that a late
// install is not a data race.
std::atomic<internal::LogCallback> g_logCallback{nullptr};

}  // namespace

HostLogSink::HostLogSink(std::shared_ptr<spdlog::formatter> formatter) : m_formatter(std::move(formatter)) {
    set_level(spdlog::level::info);
}

void HostLogSink::sink_it_(spdlog::details::log_msg const& msg) {
    auto const callback = g_logCallback.load(std::memory_order_relaxed);
    if (!callback) {
        return;
    }
    spdlog::memory_buf_t buffer;
    m_formatter->format(msg, buffer);
    callback(static_cast<int>(msg.level), std::string(buffer.data(), buffer.size()));
}

void HostLogSink::flush_() {}

void HostLogSink::set_pattern_(std::string const&) {}

void HostLogSink::set_formatter_(std::unique_ptr<spdlog::formatter>) {}

std::string loggerPattern(std::string const& name) {
    std::string pattern = "[%Y-%m-%d %H:%M:%S.%e] ";
    if (!name.empty()) {
        pattern += "[" + name + "] ";
    }
    pattern += "[%^%l%$] %v";
    return pattern;
}

}  // namespace korvi::util

namespace korvi::internal {

void set_log_callback(LogCallback callback) {
    util::g_logCallback.store(callback, std::memory_order_relaxed);
}

}  // namespace korvi::internal
