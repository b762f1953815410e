#include "runtime/event_loop/queued_task.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "runtime/event_loop/delegate_stack.h"
#include "runtime/event_loop/event_loop_delegate.h"

namespace korvi {

namespace {

class FunctionQueuedTask final : public QueuedTask {
public:
    explicit FunctionQueuedTask(std::function<void()> function) : m_function(std::move(function)) {}
    ~FunctionQueuedTask() override { retire(); }

protected:
    void onRun() override { m_function(); }

private:
    std::function<void()> m_function;
};

}  // namespace

struct QueuedTask::State {
    mutable std::mutex mutex;
    // Signalled on every completion and at the end of every run.
    mutable std::condition_variable changed;
    std::unique_ptr<TaskHandle> pendingHandle;
    // The thread inside run, or about to enter it; none otherwise. Atomic, for the
    // default loop claims a run under its own lock, where this mutex must not be
    // taken (complete takes the loop's lock under this one).
    std::atomic<std::thread::id> runner;

    ~State() { complete(); }

    // The handle is cancelled under the mutex so that a concurrent post cannot
    // slip a new handle in between; it is deleted after the mutex is released.
    void complete() {
        std::unique_ptr<TaskHandle> handle;
        {
            std::lock_guard lock(mutex);
            handle = std::move(pendingHandle);
            changed.notify_all();
            if (handle)
                handle->cancel();
        }
    }

    void beginRun() { runner.store(std::this_thread::get_id()); }

    void endRun() {
        runner.store(std::thread::id());
        // Taken and released so that a waiter between its check and its sleep is woken.
        { std::lock_guard lock(mutex); }
        changed.notify_all();
    }

    // A run on this very thread is the task ending itself from inside its run.
    void waitForRunElsewhere() {
        auto const self = std::this_thread::get_id();
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] {
            auto const thread = runner.load();
            return thread == std::thread::id() || thread == self;
        });
    }
};

QueuedTask::QueuedTask() : m_state(std::make_shared<State>()) {}

QueuedTask::~QueuedTask() {
    retire();
}

void QueuedTask::retire() {
    m_state->complete();
    m_state->waitForRunElsewhere();
}

void QueuedTask::post(EventLoopDelegate& delegate) {
    auto state = m_state;
    std::unique_ptr<TaskHandle> previous;
    {
        // Held across postQueuedTask: a run on the loop's thread that starts
        // before the handle is stored then completes only after it is stored,
        // so one posting never stays pending after its run.
        std::lock_guard lock(state->mutex);
        previous = std::move(state->pendingHandle);
        if (previous)
            previous->cancel();
        state->changed.notify_all();
        state->pendingHandle = delegate.postQueuedTask(this);
    }
}

void QueuedTask::post() {
    if (auto* delegate = utils::event_loop::topDelegate())
        post(*delegate);
}

void QueuedTask::run() {
    // Holds the state past onRun: the work may drop the last reference to this task.
    struct Completion {
        std::shared_ptr<State> state;
        ~Completion() {
            state->complete();
            state->endRun();
        }
    } completion{m_state};
    completion.state->beginRun();
    onRun();
}

void QueuedTask::claimRun() {
    m_state->beginRun();
}

void QueuedTask::cancelClaimed() {
    auto state = m_state;
    state->complete();
    state->endRun();
}

void QueuedTask::cancel() {
    m_state->complete();
}

bool QueuedTask::isPending() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->pendingHandle != nullptr;
}

void QueuedTask::waitForCompletion() const {
    auto state = m_state;
    std::unique_lock lock(state->mutex);
    state->changed.wait(lock, [&] { return !state->pendingHandle; });
}

bool QueuedTask::waitForCompletion(std::chrono::milliseconds timeLimit) const {
    auto state = m_state;
    std::unique_lock lock(state->mutex);
    if (timeLimit <= std::chrono::milliseconds::zero())
        return !state->pendingHandle;
    return state->changed.wait_until(lock, std::chrono::steady_clock::now() + timeLimit,
                                     [&] { return !state->pendingHandle; });
}

void QueuedTask::onRun() {}

std::shared_ptr<QueuedTask> QueuedTask::post(EventLoopDelegate& delegate, std::function<void()> function) {
    auto task = init(std::move(function));
    task->post(delegate);
    return task;
}

std::shared_ptr<QueuedTask> QueuedTask::post(std::function<void()> function) {
    auto task = init(std::move(function));
    task->post();
    return task;
}

std::shared_ptr<QueuedTask> QueuedTask::init(std::function<void()> function) {
    return std::make_shared<FunctionQueuedTask>(std::move(function));
}

}  // namespace korvi
