#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include <pthread.h>
#include <uv.h>

#include "runtime/event_loop/event_loop_delegate.h"

namespace korvi::event_loop {

class QueuedTaskHandle;

// The libuv loop behind korvi::DefaultEventLoop. Runs on the thread inside run;
// postQueuedTask, stop and the cancel of a posting work from any thread.
class DefaultEventLoopDelegate final : public EventLoopDelegate {
public:
    DefaultEventLoopDelegate();
    // Cancels postings still pending (their waiters are released), then closes the loop.
    ~DefaultEventLoopDelegate() override;

    std::unique_ptr<TaskHandle> createSocketWatcher(SocketWatcher* watcher) override;
    std::unique_ptr<TaskHandle> createTimer(Timer* timer) override;
    std::unique_ptr<TaskHandle> postQueuedTask(QueuedTask* task) override;

    void run();
    void runOnce();
    void stop();

    uv_loop_t* uvLoop() { return &m_loop; }

    // Takes a posting off the pending list when it is still there.
    void unlink(QueuedTaskHandle& handle);

private:
    static void onWakeUp(uv_async_t* async);
    static void onStop(uv_async_t* async);
    void drain();
    // Under the mutex.
    void unlinkLocked(QueuedTaskHandle& handle);
    std::size_t armedHandles();
    struct Claimed {
        QueuedTask* task = nullptr;
        std::uint64_t posting = 0;
        explicit operator bool() const { return task != nullptr; }
    };
    // The first pending posting, when it was posted at or before `upTo`.
    Claimed claimFirstPending(std::uint64_t upTo = UINT64_MAX);

    uv_loop_t m_loop{};
    uv_async_t m_wakeUp{};
    uv_async_t m_stop{};
    std::mutex m_mutex;
    std::atomic<pthread_t> m_runningThread{0};
    QueuedTaskHandle* m_first = nullptr;  // the pending list, in posting order
    QueuedTaskHandle* m_last = nullptr;
    std::uint64_t m_postings = 0;  // how many tasks were ever posted, under the mutex
    bool m_loopReady = false;      // uv_loop_init succeeded
    bool m_usable = false;         // and so did both async handles
};

}  // namespace korvi::event_loop
