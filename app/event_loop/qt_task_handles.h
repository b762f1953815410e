#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "runtime/event_loop/task_handle.h"

namespace korvi {
class QueuedTask;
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

// What a posted task's event and its handle share: the task until it is
// cancelled or claimed. Never dereferenced here: the engine's claim decides.
struct TaskData {
    explicit TaskData(korvi::QueuedTask* posted) : task(posted) {}
    std::atomic<korvi::QueuedTask*> task;
};

// Cancel marks the posting dropped and never waits, so it is safe from any
// thread, from inside the task's own run and under the task's own lock.
class QueuedTaskHandle final : public korvi::TaskHandle {
public:
    explicit QueuedTaskHandle(std::shared_ptr<TaskData> data) : m_data(std::move(data)) {}
    void cancel() override;

private:
    std::shared_ptr<TaskData> m_data;
};

}  // namespace app::event_loop
