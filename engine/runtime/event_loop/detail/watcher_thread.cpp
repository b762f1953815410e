#include "runtime/event_loop/detail/watcher_thread.h"

#include "runtime/event_loop/default_event_loop.h"

namespace korvi::event_loop {

WatcherThread::WatcherThread() : m_thread([this] { work(); }) {
    m_loop.wait(nullptr);
}

WatcherThread::~WatcherThread() {
    {
        std::lock_guard lock(m_mutex);
        if (auto* loop = m_loop.load())
            loop->stop();
    }
    // Not under the mutex: the worker takes it to withdraw its loop before it ends.
    m_thread.join();
}

void WatcherThread::work() {
    DefaultEventLoop loop;
    m_loop.store(&loop);
    m_loop.notify_all();
    loop.run();
    std::lock_guard lock(m_mutex);
    m_loop.store(nullptr);
}

}  // namespace korvi::event_loop
