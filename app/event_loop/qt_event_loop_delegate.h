#pragma once

#include <QObject>
#include <memory>

#include "runtime/event_loop/event_loop_delegate.h"

namespace app::event_loop {

// The engine's event loop on the Qt main loop: socket watches become socket
// notifiers, timers Qt timers, and posted tasks posted events that this object
// runs when Qt delivers them. Build it on the thread that runs the Qt loop.
class QtEventLoopDelegate : public korvi::EventLoopDelegate, public QObject {
public:
    QtEventLoopDelegate();
    ~QtEventLoopDelegate() override;

    std::unique_ptr<korvi::TaskHandle> createSocketWatcher(korvi::SocketWatcher* watcher) override;
    std::unique_ptr<korvi::TaskHandle> createTimer(korvi::Timer* timer) override;
    // Any thread.
    std::unique_ptr<korvi::TaskHandle> postQueuedTask(korvi::QueuedTask* task) override;

protected:
    bool event(QEvent* event) override;
};

}  // namespace app::event_loop
