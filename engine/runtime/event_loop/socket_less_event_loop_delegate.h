#pragma once

#include <memory>

#include "runtime/event_loop/event_loop_delegate.h"
#include "runtime/export.h"

namespace korvi {

namespace event_loop {
class WatcherThread;
}  // namespace event_loop

// For hosts that run timers and posted tasks but cannot watch sockets: sockets
// are watched on a worker thread of its own, and each readiness report comes
// back to the host's thread as a posted task. The host implements createTimer
// and postQueuedTask; its postQueuedTask is also called from the worker thread
// and must not block. Stop every watch before destroying the delegate.
class KORVI_EXPORT SocketLessEventLoopDelegate : public EventLoopDelegate {
public:
    // Returns once the worker's loop runs.
    SocketLessEventLoopDelegate();
    ~SocketLessEventLoopDelegate() override;

    // On the host's thread; blocks until the worker polls the socket.
    std::unique_ptr<TaskHandle> createSocketWatcher(SocketWatcher* watcher) override;

private:
    std::unique_ptr<event_loop::WatcherThread> m_watcherThread;
};

}  // namespace korvi
