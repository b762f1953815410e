#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdint>
#include <memory>
#include <vector>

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

}  // namespace app::event_loop
