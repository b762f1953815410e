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

namespace korvi::event_loop {

// Work posted from any thread to one owner loop, cancelled together: nothing
// posted through the set runs after it is closed or gone. Destroy it on the
// thread that built it (the owner's), or anywhere once it was closed.
class QueuedTaskSet {
public:
    explicit QueuedTaskSet(EventLoopDelegate& owner);
    QueuedTaskSet(QueuedTaskSet const&) = delete;
    QueuedTaskSet& operator=(QueuedTaskSet const&) = delete;
    ~QueuedTaskSet();

    // Callable from any thread; the work takes itself off the set before it runs,
    // and runs only while it is still listed. A closed set posts nothing.
    void post(std::function<void()> work);
    // Stops accepting work and cancels every posting not yet run; callable from
    // any thread. When it returns, no posted work is about to start; work that
    // already started (and left the set) may still be running on the owner's thread.
    void close();

    EventLoopDelegate& owner() const { return m_owner; }
    std::size_t size() const;
    bool isClosed() const;

private:
    mutable std::mutex m_mutex;
    EventLoopDelegate& m_owner;
    std::map<std::uint64_t, std::shared_ptr<QueuedTask>> m_entries;  // by posting number
    std::uint64_t m_nextEntry = 0;
    bool m_closed = false;
    std::thread::id const m_ownerThread = std::this_thread::get_id();
};

}  // namespace korvi::event_loop
