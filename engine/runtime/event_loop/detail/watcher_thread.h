#pragma once

#include <atomic>
#include <mutex>
#include <thread>

namespace korvi {
class DefaultEventLoop;
}  // namespace korvi

namespace korvi::event_loop {

// The worker thread of a socket-less delegate, running a default loop of its own.
class WatcherThread {
public:
    // Returns once the worker has published its loop.
    WatcherThread();
    WatcherThread(WatcherThread const&) = delete;
    WatcherThread& operator=(WatcherThread const&) = delete;
    // Stops the worker's loop, then joins the worker.
    ~WatcherThread();

    // Serialises watch set-up against shutdown.
    std::mutex& mutex() { return m_mutex; }
    // The worker's loop; none once its run has returned. Read under the mutex.
    DefaultEventLoop* loop() const { return m_loop.load(); }

private:
    void work();

    std::atomic<DefaultEventLoop*> m_loop{nullptr};
    std::mutex m_mutex;
    std::thread m_thread;
};

}  // namespace korvi::event_loop
