#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "runtime/async/task.h"
#include "runtime/event_loop/default_event_loop.h"
#include "runtime/event_loop/delegate_stack.h"
#include "runtime/event_loop/event_loop_delegate.h"
#include "runtime/event_loop/queued_task.h"
#include "runtime/event_loop/queued_task_auto_complete.h"
#include "runtime/event_loop/timer.h"

namespace korvi::test {

// A default loop running on a thread of its own, as engine worker threads run one.
class LoopThread {
public:
    LoopThread() {
        m_thread = std::thread([this] {
            std::optional<DefaultEventLoop> storage;
            auto& loop = event_loop::makeThreadEventLoop(storage);
            m_loop.store(&loop);
            m_loop.notify_all();
            loop.run();
            event_loop::popCurrentDelegate();
        });
        m_loop.wait(nullptr);
    }
    ~LoopThread() {
        m_loop.load()->stop();
        m_thread.join();
    }

    DefaultEventLoop& loop() { return *m_loop.load(); }
    EventLoopDelegate& delegate() { return loop().delegate(); }
    std::thread::id id() const { return m_thread.get_id(); }
    // Runs the function on the loop's thread and returns once it has run there.
    void call(std::function<void()> function) { QueuedTaskAutoComplete::post(delegate(), std::move(function)); }

private:
    std::atomic<DefaultEventLoop*> m_loop{nullptr};
    std::thread m_thread;
};

// A default loop pushed on the calling thread for the length of a test.
class CurrentLoop {
public:
    CurrentLoop() { event_loop::makeThreadEventLoop(m_storage); }
    ~CurrentLoop() {
        event_loop::popCurrentDelegate();
        m_storage.reset();
    }

    DefaultEventLoop& loop() { return *m_storage; }

    // Runs the loop until done() holds; false when the generous deadline passed first.
    bool runUntil(std::function<bool()> const& done, std::chrono::milliseconds deadline = kDeadline) {
        bool expired = false;
        auto guard = Timer::singleShot(deadline, [&] { expired = true; });
        // Wakes the loop now and then, so that conditions outside it (another
        // process, another thread) are seen.
        Timer ticker(std::chrono::milliseconds(10), false);
        ticker.start();
        while (!done() && !expired)
            m_storage->runOnce();
        return done();
    }

    // Runs the loop until the task has ended and gives its result, or rethrows
    // its exception; none when the deadline passed first.
    template <typename T>
    std::optional<T> run(async::Task<T> task, std::chrono::milliseconds deadline = kDeadline) {
        if (!runUntil([&] { return task.isReady(); }, deadline))
            return std::nullopt;
        return std::move(task).operator co_await().await_resume();
    }

private:
    static constexpr std::chrono::milliseconds kDeadline = std::chrono::seconds(20);

    std::optional<DefaultEventLoop> m_storage;
};

// What the tasks of postAndDropRounds saw: each run counts, and counts as intact
// when the captures it read were still alive.
struct DroppedTaskRuns {
    std::atomic<int> runs{0};
    std::atomic<int> intact{0};
};

// From the calling thread: 1000 rounds of 64 tasks posted to the loop, each round
// dropped front to back as the loop drains it, every other task cancelled first.
inline void postAndDropRounds(EventLoopDelegate& loop, DroppedTaskRuns& seen) {
    for (int round = 0; round < 1000; ++round) {
        std::vector<std::shared_ptr<QueuedTask>> batch;
        for (int i = 0; i < 64; ++i)
            batch.push_back(QueuedTask::post(loop, [&seen, witness = std::string(256, 'w')] {
                ++seen.runs;
                if (witness == std::string(256, 'w'))
                    ++seen.intact;
            }));
        for (std::size_t i = 0; i < batch.size(); ++i) {
            if (i % 2 == 0)
                batch[i]->cancel();
            batch[i].reset();
        }
    }
}

}  // namespace korvi::test
