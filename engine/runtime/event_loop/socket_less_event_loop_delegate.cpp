#include "runtime/event_loop/socket_less_event_loop_delegate.h"

#include <mutex>

#include "runtime/event_loop/detail/socket_less_watch_handle.h"
#include "runtime/event_loop/detail/watcher_thread.h"

namespace korvi {

SocketLessEventLoopDelegate::SocketLessEventLoopDelegate()
    : m_watcherThread(std::make_unique<event_loop::WatcherThread>()) {}

SocketLessEventLoopDelegate::~SocketLessEventLoopDelegate() = default;

std::unique_ptr<TaskHandle> SocketLessEventLoopDelegate::createSocketWatcher(SocketWatcher* watcher) {
    // Held throughout, so that the worker's loop cannot be stopped while a watch is set up.
    std::lock_guard lock(m_watcherThread->mutex());
    auto* worker = m_watcherThread->loop();
    if (!worker)
        return nullptr;
    auto handle = std::make_unique<event_loop::SocketLessWatchHandle>(*this, *worker, watcher);
    handle->start();
    return handle;
}

}  // namespace korvi
