#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <utility>

#include "runtime/event_loop/event_loop_delegate.h"
#include "runtime/event_loop/queued_task.h"

namespace korvi::test {

// A host loop that only queues posted tasks, from any thread, and runs them when
// the test says so: a host that is busy until then.
class ManualLoop final : public EventLoopDelegate {
public:
    std::unique_ptr<TaskHandle> createSocketWatcher(SocketWatcher*) override { return nullptr; }
    std::unique_ptr<TaskHandle> createTimer(Timer*) override { return nullptr; }
    std::unique_ptr<TaskHandle> postQueuedTask(QueuedTask* task) override {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(task);
        return std::make_unique<Handle>(*this, task);
    }

    std::size_t queued() const {
        std::lock_guard lock(m_mutex);
        return m_queue.size();
    }

    // Takes what is queued now, as a loop picks postings it is about to run: a
    // cancel no longer reaches them, and the loop still hands them to runPosted.
    std::deque<QueuedTask*> takeQueued() {
        std::lock_guard lock(m_mutex);
        return std::exchange(m_queue, {});
    }

    // Runs what is queued now, in order, outside the lock; how many ran.
    std::size_t runQueued() {
        auto const tasks = takeQueued();
        std::size_t ran = 0;
        for (auto* task : tasks)
            ran += QueuedTask::runPosted(*this, task) ? 1 : 0;
        return ran;
    }

private:
    class Handle final : public TaskHandle {
    public:
        Handle(ManualLoop& loop, QueuedTask* task) : m_loop(loop), m_task(task) {}
        void cancel() override {
            std::lock_guard lock(m_loop.m_mutex);
            std::erase(m_loop.m_queue, m_task);
        }

    private:
        ManualLoop& m_loop;
        QueuedTask* m_task;
    };

    mutable std::mutex m_mutex;
    std::deque<QueuedTask*> m_queue;
};

}  // namespace korvi::test
