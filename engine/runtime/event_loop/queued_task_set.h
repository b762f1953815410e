#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace korvi {
class EventLoopDelegate;
class QueuedTask;
}  // namespace korvi

namespace korvi::utils::event_loop {

// Work posted from any thread to one owner loop, cancelled together: nothing
// posted through the set runs after the set is gone. Build and destroy it on the
// owner's thread: a run in progress there must not outlive it.
class QueuedTaskSet {
public:
    explicit QueuedTaskSet(EventLoopDelegate& owner);
    QueuedTaskSet(QueuedTaskSet const&) = delete;
    QueuedTaskSet& operator=(QueuedTaskSet const&) = delete;
    ~QueuedTaskSet();

    // Callable from any thread; the work takes itself off the set before it runs,
    // and runs only while it is still listed.
    void post(std::function<void()> work);
    // Cancels every posting not yet run.
    void cancelAll();

    EventLoopDelegate& owner() const { return m_owner; }
    std::size_t size() const;

private:
    mutable std::mutex m_mutex;
    EventLoopDelegate& m_owner;
    std::map<std::uint64_t, std::shared_ptr<QueuedTask>> m_entries;  // by posting number
    std::uint64_t m_nextEntry = 0;
    std::thread::id const m_ownerThread = std::this_thread::get_id();
};

}  // namespace korvi::utils::event_loop
