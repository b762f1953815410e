#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "event_loop/posted_tasks.h"
#include "runtime/event_loop/task_handle.h"

namespace korvi {
class SocketWatcher;
class Timer;
}  // namespace korvi

namespace app::event_loop {

// One notifier on `fd` for each bit of `events`, in the order read, write,
// exception, each reporting its own bit to the watcher.
class SocketHandler final : public korvi::TaskHandle {
public:
    SocketHandler(korvi::SocketWatcher* watcher, int fd, std::int32_t events);
    ~SocketHandler() override;
    void cancel() override;

    std::vector<std::unique_ptr<QSocketNotifier>> const& notifiers() const { return m_notifiers; }

private:
    std::vector<std::unique_ptr<QSocketNotifier>> m_notifiers;
};

class TimerHandler final : public korvi::TaskHandle, public QObject {
public:
    explicit TimerHandler(korvi::Timer* timer);
    void cancel() override;

private:
    QTimer m_timer;
};

// Takes its posting off the loop's list and never waits, so it is safe from any
// thread, from inside the task's own run and under the task's own lock. Shares
// the list, for a task may still hold its handle when the loop is gone.
class QueuedTaskHandle final : public korvi::TaskHandle {
public:
    QueuedTaskHandle(std::shared_ptr<PostedTasks> posted, std::uint64_t posting)
        : m_posted(std::move(posted)), m_posting(posting) {}
    void cancel() override;

private:
    std::shared_ptr<PostedTasks> m_posted;
    std::uint64_t m_posting;
};

}  // namespace app::event_loop
