#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>

// Every engine log line since the program started, for the crash report's
// "engine.log". Appended from any engine thread; keeps the newest whole lines
// up to its capacity.
class EngineLogBuffer {
public:
    static constexpr std::size_t kDefaultCapacity = 4 * 1024 * 1024;

    explicit EngineLogBuffer(std::size_t capacity = kDefaultCapacity);

    void append(std::string const& line);
    std::string copy() const;
    // The crash report's copy: a thread that died holding the lock must not hang
    // the report, so the wait is bounded; nothing when the lock stays taken.
    std::optional<std::string> copyWithin(std::chrono::milliseconds wait) const;

private:
    mutable std::timed_mutex m_mutex;
    std::size_t m_capacity;
    std::string m_text;
};

// The process's buffer, the one the log callback fills.
EngineLogBuffer& engineLogBuffer();
// The callback given to korvi::internal::set_log_callback; the level is ignored.
void engineLogSink(int level, std::string const& line);
