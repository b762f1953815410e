#pragma once

#include <QObject>
#include <memory>

#include "runtime/event_loop/default_event_loop.h"
#include "runtime/event_loop/event_loop_delegate.h"

namespace app::event_loop {

// The engine's event loop on the Qt main loop: socket watches become socket
// notifiers, timers Qt timers, and posted tasks wait in the engine's own task
// list until a posted event of this object runs them. Build it on the thread
// that runs the Qt loop.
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
    // Never run by a thread of its own: it keeps the postings in order, claims
    // each under its lock before running it outside that lock (so a cancel
    // never waits for a run), and cancels what is left when it goes.
    korvi::DefaultEventLoop m_posted;
    // Set while a pass runs tasks: a task that spins a nested Qt loop leaves
    // later postings to that pass, which libuv cannot re-enter.
    bool m_running = false;
};

}  // namespace app::event_loop
