#include "test_manager/stream/player/player_thread.h"

#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

#include "runtime/async/awaitable_context.h"
#include "runtime/async/owner_timer.h"
#include "runtime/event_loop/queued_task_set.h"

namespace korvi::stream {

using utils::event_loop::AwaitableContext;

// Shared by the engine side and the worker: the worker's end, and the posting of it.
struct PlayerThread::Control {
    explicit Control(EventLoopDelegate& engine) : ends(engine) {}

    utils::event_loop::QueuedTaskSet ends;
    std::atomic<bool> ended{false};
    AwaitableContext* waiter = nullptr;  // engine thread only
};

namespace {

struct LetGo {
    std::thread thread;
    std::shared_ptr<void const> control;
    std::atomic<bool> const* ended;
};

// Workers let go, joined once they have ended; at the process's exit, the rest are
// joined there: they were asked to stop, and every wait of theirs is bounded.
class LetGoThreads {
public:
    ~LetGoThreads() {
        std::lock_guard lock(m_mutex);
        for (auto& worker : m_workers)
            worker.thread.join();
    }

    void add(LetGo worker) {
        std::lock_guard lock(m_mutex);
        joinEnded();
        m_workers.push_back(std::move(worker));
    }

    std::size_t running() {
        std::lock_guard lock(m_mutex);
        joinEnded();
        return m_workers.size();
    }

private:
    void joinEnded() {
        std::erase_if(m_workers, [](LetGo& worker) {
            if (!worker.ended->load())
                return false;
            worker.thread.join();
            return true;
        });
    }

    std::mutex m_mutex;
    std::vector<LetGo> m_workers;
};

LetGoThreads& letGoThreads() {
    static LetGoThreads threads;
    return threads;
}

}  // namespace

PlayerThread::PlayerThread(EventLoopDelegate& engine, std::function<void()> work)
    : m_control(std::make_shared<Control>(engine)) {
    // Made now, so that it outlives every worker it may be given.
    letGoThreads();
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
    letGoThreads().add({std::move(m_thread), std::move(m_control), ended});
}

Task<ResumeReason> PlayerThread::join(AsyncContext* parent, std::chrono::milliseconds bound) {
    if (!m_thread.joinable())
        co_return ResumeReason::Finished;
    AwaitableContext end(parent);
    if (!m_control->ended.load()) {
        m_control->waiter = &end;
        utils::event_loop::OwnerTimer limit(bound, &end, ResumeReason::TimedOut);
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

}  // namespace korvi::stream
