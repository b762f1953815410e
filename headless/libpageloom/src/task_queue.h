// Tasks handed to the browser's loop thread. Shared by the loop and everything that
// posts to it (other threads, frame release contexts), so posting after the loop is
// gone is safe: the queue is closed and the task is dropped.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace pageloom::detail {

using Task = std::function<void()>;
using Clock = std::chrono::steady_clock;

// Microseconds of a delay given in milliseconds: a product that overflows 64 bits or
// has its top bit set becomes the largest signed 64-bit number of microseconds.
std::int64_t delayMicroseconds(std::uint64_t delayMs);
// `now` plus the delay, saturated at the clock's largest time point.
Clock::time_point deadlineAfter(Clock::time_point now, std::int64_t delayUs);

class TaskQueue {
public:
    // Null when the wake-up descriptor cannot be made.
    static std::shared_ptr<TaskQueue> create();
    ~TaskQueue();
    TaskQueue(TaskQueue const&) = delete;
    TaskQueue& operator=(TaskQueue const&) = delete;

    // Any thread. False (and the task destroyed) once the queue is closed.
    bool post(Task task, std::int64_t delayUs = 0);

    // Loop thread: readable when tasks may be due.
    int wakeFd() const { return m_wakeFd; }
    // Loop thread: the tasks due at `now`, in posting order (delayed ones by deadline).
    std::vector<Task> takeDue(Clock::time_point now);
    std::optional<Clock::time_point> nextDeadline();
    // Drops every pending task and refuses new ones.
    void close();

private:
    explicit TaskQueue(int wakeFd) : m_wakeFd(wakeFd) {}

    struct Delayed {
        Clock::time_point deadline;
        std::uint64_t sequence;
        Task task;
    };

    int m_wakeFd;
    std::mutex m_mutex;
    bool m_closed = false;
    std::uint64_t m_sequence = 0;
    std::deque<Task> m_ready;
    std::vector<Delayed> m_delayed;  // unordered; a browser has only a few at a time
};

}  // namespace pageloom::detail
