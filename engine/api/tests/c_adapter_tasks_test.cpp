// Queued tasks through the flat interface's loop adapters, run by a host loop
// that picks a posting under its lock and runs it after releasing the lock, while
// other threads cancel and drop the tasks.
#include <condition_variable>
#include <deque>
#include <latch>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "api/c_loop_adapter.h"
#include "api/korvi.h"
#include "runtime/event_loop/queued_task.h"
#include "runtime/event_loop/tests/loop_test_support.h"

namespace korvi::api::test {
namespace {

// The host's side, as a C host writes it: entries under one lock; a cancelled
// entry is marked and left for the loop to drop.
class HostLoop {
public:
    explicit HostLoop(bool socketLess)
        : m_adapter(socketLess ? korvi_socket_less_event_loop_delegate_new() : korvi_event_loop_delegate_new()) {
        korvi_event_loop_delegate_set_timer_callback(m_adapter, &refuse, &ignore, nullptr);
        korvi_event_loop_delegate_set_queued_task_callback(m_adapter, &create, &cancel, this);
        korvi_event_loop_delegate_set_socket_watcher_callback(m_adapter, &refuse, &ignore, nullptr);
        m_thread = std::thread([this] { loop(); });
    }
    ~HostLoop() {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        m_thread.join();
        korvi_event_loop_delegate_free(m_adapter);
    }
    HostLoop(HostLoop const&) = delete;
    HostLoop& operator=(HostLoop const&) = delete;

    EventLoopDelegate& delegate() { return adapterLoop(m_adapter); }
    std::thread::id id() const { return m_thread.get_id(); }

    // Returns once every posting made before the call has been run or dropped.
    void settle() {
        QueuedTask::post(delegate(), [] {})->waitForCompletion();
    }

private:
    struct Entry {
        void* task;
        bool cancelled = false;
    };

    static void* refuse(void*, void*) { return nullptr; }
    static void ignore(void*, void*) {}

    static void* create(void* task, void* userData) {
        auto* self = static_cast<HostLoop*>(userData);
        auto entry = std::make_shared<Entry>(Entry{task});
        {
            std::lock_guard lock(self->m_mutex);
            self->m_entries.push_back(entry);
        }
        self->m_wake.notify_all();
        return new std::shared_ptr<Entry>(std::move(entry));
    }

    static void cancel(void* handle, void* userData) {
        auto* self = static_cast<HostLoop*>(userData);
        auto* entry = static_cast<std::shared_ptr<Entry>*>(handle);
        {
            std::lock_guard lock(self->m_mutex);
            (*entry)->cancelled = true;
        }
        delete entry;
    }

    void loop() {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [&] { return m_stopping || !m_entries.empty(); });
            if (m_entries.empty())
                return;
            auto entry = m_entries.front();
            m_entries.pop_front();
            if (entry->cancelled)
                continue;
            // The window the claim closes: from here on another thread may cancel
            // and free the task before it runs.
            lock.unlock();
            korvi_run_queued_task(entry->task);
            lock.lock();
        }
    }

    void* m_adapter;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::shared_ptr<Entry>> m_entries;
    bool m_stopping = false;
    std::thread m_thread;
};

class CAdapterTasks : public testing::TestWithParam<bool> {};

TEST_P(CAdapterTasks, TasksCancelledAndDroppedOnAnotherThreadNeverRunFreed) {
    HostLoop host(GetParam());
    korvi::test::DroppedTaskRuns seen;
    std::thread poster([&] { korvi::test::postAndDropRounds(host.delegate(), seen); });
    poster.join();
    host.settle();
    EXPECT_EQ(seen.intact, seen.runs);
}

TEST_P(CAdapterTasks, PostingsThatAreKeptRunOnceEachOnTheLoopThread) {
    HostLoop host(GetParam());
    std::vector<std::thread::id> ranOn;
    std::vector<std::shared_ptr<QueuedTask>> kept;
    for (int i = 0; i < 64; ++i)
        kept.push_back(QueuedTask::post(host.delegate(), [&] { ranOn.push_back(std::this_thread::get_id()); }));
    for (auto& task : kept)
        task->waitForCompletion();
    ASSERT_EQ(ranOn.size(), 64u);
    for (auto const& thread : ranOn)
        EXPECT_EQ(thread, host.id());
}

// The host's cancel takes the lock its loop picks under; a cancel from a worker
// while the task runs must return while the run goes on.
TEST_P(CAdapterTasks, CancelFromAWorkerWhileTheTaskRunsReturns) {
    HostLoop host(GetParam());
    std::latch running{1};
    std::latch cancelled{1};
    auto task = QueuedTask::post(host.delegate(), [&] {
        running.count_down();
        cancelled.wait();
    });
    running.wait();
    std::thread worker([&] {
        task->cancel();
        cancelled.count_down();
    });
    worker.join();
    EXPECT_FALSE(task->isPending());
    host.settle();
}

INSTANTIATE_TEST_SUITE_P(Adapters, CAdapterTasks, testing::Values(false, true),
                         [](auto const& info) { return info.param ? "SocketLess" : "Plain"; });

}  // namespace
}  // namespace korvi::api::test
