#pragma once

#include <QObject>
#include <memory>

#include "event_loop/posted_tasks.h"
#include "runtime/event_loop/event_loop_delegate.h"

namespace app::event_loop {

// The engine's event loop on the Qt main loop: socket watches become socket
// notifiers, timers Qt timers, and posted tasks posted events that this object
// runs when Qt delivers them, also inside a nested Qt loop. Build it on the
// thread that runs the Qt loop.
class QtEventLoopDelegate : public korvi::EventLoopDelegate, public QObject {
public:
    QtEventLoopDelegate();
    // Completes the tasks still posted as cancelled, so no thread waits on them for ever.
    ~QtEventLoopDelegate() override;

    std::unique_ptr<korvi::TaskHandle> createSocketWatcher(korvi::SocketWatcher* watcher) override;
    std::unique_ptr<korvi::TaskHandle> createTimer(korvi::Timer* timer) override;
    // Any thread.
    std::unique_ptr<korvi::TaskHandle> postQueuedTask(korvi::QueuedTask* task) override;

protected:
    bool event(QEvent* event) override;

private:
    std::shared_ptr<PostedTasks> m_posted = std::make_shared<PostedTasks>();
};

}  // namespace app::event_loop
