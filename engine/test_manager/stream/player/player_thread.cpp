#include "test_manager/stream/player/player_thread.h"

#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

#include "runtime/async/awaitable_context.h"
#include "runtime/async/owner_timer.h"
#include "runtime/async/sleep_context.h"
#include "runtime/event_loop/queued_task_set.h"

namespace korvi::stream {

using async::AwaitableContext;

// Shared by the engine side and the worker: the worker's end, and the posting of it.
struct PlayerThread::Control {
    explicit Control(EventLoopDelegate& engine) : ends(engine) {}

    event_loop::QueuedTaskSet ends;
    std::atomic<bool> ended{false};
    AwaitableContext* waiter = nullptr;  // engine thread only
};

namespace {

struct LetGo {
    std::shared_ptr<void const> control;
    std::atomic<bool> const* ended;
};

// Workers let go, detached: counted until they end. Neither the engine's stop nor
// the process's exit waits for one past a bound, since FFmpeg may keep one busy
// for minutes; each keeps alive what it uses itself.
class LetGoThreads {
public:
    void add(LetGo worker) {
        std::lock_guard lock(m_mutex);
        forgetEnded();
        m_workers.push_back(std::move(worker));
    }

    std::size_t running() {
        std::lock_guard lock(m_mutex);
        forgetEnded();
        return m_workers.size();
    }

private:
    void forgetEnded() {
        std::erase_if(m_workers, [](LetGo const& worker) { return worker.ended->load(); });
    }

    std::mutex m_mutex;
    std::vector<LetGo> m_workers;
};

// Never destroyed: a worker may still be let go while statics are destroyed.
LetGoThreads& letGoThreads() {
    static auto* threads = new LetGoThreads;
    return *threads;
}

// How often the engine's stop looks at the workers let go: they reach the loop no
// more, so it must look.
constexpr std::chrono::milliseconds kLetGoPoll{50};

}  // namespace

PlayerThread::PlayerThread(EventLoopDelegate& engine, std::function<void()> work)
    : m_control(std::make_shared<Control>(engine)) {
    m_thread = std::thread([control = m_control, work = std::move(work)] {
        work();
        control->ended.store(true);
        control->ends.post([raw = control.get()] {
            if (raw->waiter)
                raw->waiter->resume(ResumeReason::Finished);
        });
    });
}

PlayerThread::~PlayerThread() {
    // After this no posted end runs: the worker may outlive this object.
    m_control->ends.close();
    if (!m_thread.joinable())
        return;
    if (m_control->ended.load()) {
        m_thread.join();
        return;
    }
    std::atomic<bool> const* ended = &m_control->ended;
    m_thread.detach();
    letGoThreads().add({std::move(m_control), ended});
}

Task<ResumeReason> PlayerThread::join(AsyncContext* parent, std::chrono::milliseconds bound) {
    if (!m_thread.joinable())
        co_return ResumeReason::Finished;
    AwaitableContext end(parent);
    if (!m_control->ended.load()) {
        m_control->waiter = &end;
        async::OwnerTimer limit(bound, &end, ResumeReason::TimedOut);
        auto reason = co_await end;
        m_control->waiter = nullptr;
        if (!m_control->ended.load())
            co_return reason.value_or(ResumeReason::OtherReason);
    }
    m_thread.join();
    co_return ResumeReason::Finished;
}

std::size_t PlayerThread::runningAlone() {
    return letGoThreads().running();
}

Task<bool> PlayerThread::awaitRunningAlone(std::chrono::milliseconds bound) {
    auto const deadline = std::chrono::steady_clock::now() + bound;
    while (runningAlone() > 0) {
        if (std::chrono::steady_clock::now() >= deadline)
            co_return false;
        async::SleepContext pause(kLetGoPoll, nullptr);
        co_await pause;
    }
    co_return true;
}

}  // namespace korvi::stream
