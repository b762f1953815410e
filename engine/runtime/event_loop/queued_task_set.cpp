#include "runtime/event_loop/queued_task_set.h"

#include "runtime/event_loop/queued_task.h"
#include "runtime/util/assert.h"

namespace korvi::event_loop {

QueuedTaskSet::QueuedTaskSet(EventLoopDelegate& owner) : m_owner(owner) {}

QueuedTaskSet::~QueuedTaskSet() {
    KORVI_ASSERT(std::this_thread::get_id() == m_ownerThread || isClosed(),
                 "destroying an open task set off the thread that built it");
    close();
}

void QueuedTaskSet::post(std::function<void()> work) {
    std::lock_guard lock(m_mutex);
    // The owner may be gone once the set is closed.
    if (m_closed)
        return;
    auto const entry = m_nextEntry++;
    auto task = QueuedTask::init([this, entry, work = std::move(work)] {
        std::shared_ptr<QueuedTask> self;  // keeps this task alive through its own run
        {
            std::lock_guard lock(m_mutex);
            auto found = m_entries.find(entry);
            if (found == m_entries.end())
                return;
            self = std::move(found->second);
            m_entries.erase(found);
        }
        work();
    });
    // The set's mutex is held, so the run cannot look for its entry before it exists.
    task->post(m_owner);
    if (task->isPending())
        m_entries.emplace(entry, std::move(task));
}

// The tasks are released after the mutex: dropping one whose run the owner has
// already begun waits for that run, which takes the mutex to find its entry.
void QueuedTaskSet::close() {
    decltype(m_entries) entries;
    std::lock_guard lock(m_mutex);
    m_closed = true;
    for (auto& [number, task] : m_entries)
        task->cancel();
    entries.swap(m_entries);
}

bool QueuedTaskSet::isClosed() const {
    std::lock_guard lock(m_mutex);
    return m_closed;
}

std::size_t QueuedTaskSet::size() const {
    std::lock_guard lock(m_mutex);
    return m_entries.size();
}

}  // namespace korvi::event_loop
