#include "runtime/event_loop/queued_task.h"

#include <condition_variable>
#include <mutex>

#include "runtime/event_loop/delegate_stack.h"
#include "runtime/event_loop/event_loop_delegate.h"

namespace korvi {

namespace {

class FunctionQueuedTask final : public QueuedTask {
public:
    explicit FunctionQueuedTask(std::function<void()> function) : m_function(std::move(function)) {}

protected:
    void onRun() override { m_function(); }

private:
    std::function<void()> m_function;
};

}  // namespace

struct QueuedTask::State {
    mutable std::mutex mutex;
    mutable std::condition_variable completed;
    std::unique_ptr<TaskHandle> pendingHandle;

    ~State() { complete(); }

    // The handle is cancelled under the mutex so that a concurrent post cannot
    // slip a new handle in between; it is deleted after the mutex is released.
    void complete() {
        std::unique_ptr<TaskHandle> handle;
        {
            std::lock_guard lock(mutex);
            handle = std::move(pendingHandle);
            completed.notify_all();
            if (handle)
                handle->cancel();
        }
    }
};

QueuedTask::QueuedTask() : m_state(std::make_shared<State>()) {}

QueuedTask::~QueuedTask() {
    m_state->complete();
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
        state->completed.notify_all();
        state->pendingHandle = delegate.postQueuedTask(this);
    }
}

void QueuedTask::post() {
    if (auto* delegate = utils::event_loop::topDelegate())
        post(*delegate);
}

void QueuedTask::run() {
    struct Completion {
        std::shared_ptr<State> state;
        ~Completion() { state->complete(); }
    } completion{m_state};
    onRun();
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
    state->completed.wait(lock, [&] { return !state->pendingHandle; });
}

bool QueuedTask::waitForCompletion(std::chrono::milliseconds timeLimit) const {
    auto state = m_state;
    std::unique_lock lock(state->mutex);
    if (timeLimit <= std::chrono::milliseconds::zero())
        return !state->pendingHandle;
    return state->completed.wait_until(lock, std::chrono::steady_clock::now() + timeLimit,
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
