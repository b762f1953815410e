// Queued tasks through the flat interface's loop adapters, run by a host loop
// that picks a posting under its lock and runs it after releasing the lock, while
// other threads cancel and drop the tasks.
#include <condition_variable>
#include <deque>
#include <functional>
#include <latch>
#include <memory>
#include <mutex>
#include <optional>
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

// A socket-less adapter whose host keeps everything it is given: its cancel only
// releases the handle, and its loop passes every posting it picked to
// korvi_run_queued_task, which must run nothing cancelled or freed.
class KeepingHost {
public:
    KeepingHost() : m_adapter(korvi_socket_less_event_loop_delegate_new()) {
        korvi_event_loop_delegate_set_timer_callback(m_adapter, &refuse, &ignore, nullptr);
        korvi_event_loop_delegate_set_queued_task_callback(m_adapter, &keep, &ignore, this);
    }
    ~KeepingHost() { korvi_event_loop_delegate_free(m_adapter); }
    KeepingHost(KeepingHost const&) = delete;
    KeepingHost& operator=(KeepingHost const&) = delete;

    EventLoopDelegate& delegate() { return adapterLoop(m_adapter); }

    // Runs what it was given so far on a thread of its own, as its loop would; which thread that was.
    std::thread::id runGiven() {
        std::vector<void*> given;
        {
            std::lock_guard lock(m_mutex);
            given.swap(m_given);
        }
        std::thread loop([given] {
            for (void* task : given)
                korvi_run_queued_task(task);
        });
        auto const id = loop.get_id();
        loop.join();
        return id;
    }

    // Called by the create callback with what it was given; by default it keeps it.
    std::function<void(void*)> onCreate;

private:
    static void* refuse(void*, void*) { return nullptr; }
    static void ignore(void*, void*) {}
    static void* keep(void* task, void* userData) {
        auto* self = static_cast<KeepingHost*>(userData);
        {
            std::lock_guard lock(self->m_mutex);
            self->m_given.push_back(task);
        }
        if (self->onCreate)
            self->onCreate(task);
        return self;
    }

    void* m_adapter;
    std::mutex m_mutex;
    std::vector<void*> m_given;
};

// Notes the thread each run happens on; built in place, so that the next one made
// in the same storage has the address of the one before.
class ThreadNotingTask final : public QueuedTask {
public:
    explicit ThreadNotingTask(std::vector<std::thread::id>& ranOn) : m_ranOn(ranOn) {}
    ~ThreadNotingTask() override { retire(); }

protected:
    void onRun() override { m_ranOn.push_back(std::this_thread::get_id()); }

private:
    std::vector<std::thread::id>& m_ranOn;
};

TEST(CAdapterTaskIdentity, ATaskMadeAtADroppedTasksAddressRunsOnlyOnItsOwnAdaptersLoop) {
    KeepingHost first;
    KeepingHost second;
    std::vector<std::thread::id> ranOn;
    std::optional<ThreadNotingTask> slot;
    slot.emplace(ranOn);
    slot->post(first.delegate());
    slot.reset();
    slot.emplace(ranOn);
    slot->post(second.delegate());
    first.runGiven();
    EXPECT_TRUE(ranOn.empty()) << "the first adapter's loop ran the second's task";
    EXPECT_TRUE(slot->isPending());
    auto const secondLoop = second.runGiven();
    ASSERT_EQ(ranOn.size(), 1U);
    EXPECT_EQ(ranOn.front(), secondLoop);
    EXPECT_FALSE(slot->isPending());
}

TEST(CAdapterTaskIdentity, ACancelInsideTheCreateCallbackLeavesNothingPosted) {
    KeepingHost host;
    host.onCreate = [](void* task) { korvi_cancel_queued_task(task); };
    std::vector<std::thread::id> ranOn;
    ThreadNotingTask task(ranOn);
    task.post(host.delegate());
    EXPECT_FALSE(task.isPending());
    host.runGiven();
    EXPECT_TRUE(ranOn.empty());
}

}  // namespace
}  // namespace korvi::api::test
