#include "runtime/event_loop/queued_task.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "runtime/event_loop/delegate_stack.h"
#include "runtime/event_loop/detail/default_event_loop_delegate.h"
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
    explicit State(QueuedTask const* task) : owner(task) {}

    // The key of this task's host posting; never dereferenced.
    QueuedTask const* owner;
    mutable std::mutex mutex;
    // Signalled on every completion and at the end of every run.
    mutable std::condition_variable changed;
    std::unique_ptr<TaskHandle> pendingHandle;
    // The number of the latest posting. Atomic, for the default loop claims under
    // its own lock, where this mutex must not be taken (complete takes the loop's
    // lock under this one).
    std::atomic<std::uint64_t> posting = 0;
    // The latest posting is listed among the host postings.
    bool hosted = false;
    // The threads inside a run, or about to enter one. Its mutex is a leaf, so
    // that claims can take it under the loop's lock or the host postings' lock.
    std::mutex runnersMutex;
    std::vector<std::thread::id> runners;

    ~State() { complete(); }

    // The handle is cancelled under the mutex so that a concurrent post cannot
    // slip a new handle in between; it is deleted after the mutex is released.
    void complete() {
        std::unique_ptr<TaskHandle> handle;
        {
            std::lock_guard lock(mutex);
            handle = takePosting();
        }
    }

    // Under the mutex: ends the latest posting and releases its waiters.
    std::unique_ptr<TaskHandle> takePosting() {
        auto handle = std::move(pendingHandle);
        forgetHosted();
        changed.notify_all();
        if (handle)
            handle->cancel();
        return handle;
    }

    // Under the mutex.
    void forgetHosted();

    void beginRun() {
        std::lock_guard lock(runnersMutex);
        runners.push_back(std::this_thread::get_id());
    }

    void endRun() {
        {
            std::lock_guard lock(runnersMutex);
            runners.erase(std::find(runners.begin(), runners.end(), std::this_thread::get_id()));
        }
        // Taken and released so that a waiter between its check and its sleep is woken.
        { std::lock_guard lock(mutex); }
        changed.notify_all();
    }

    // A run on this very thread is the task ending itself from inside its run.
    void waitForRunElsewhere() {
        auto const self = std::this_thread::get_id();
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] {
            std::lock_guard runnersLock(runnersMutex);
            return std::all_of(runners.begin(), runners.end(), [&](auto thread) { return thread == self; });
        });
    }
};

// The postings to host loops that are still pending, by task. A host's loop holds
// only the task's address, which may be gone by the time it runs the posting:
// the claim looks the address up here, so the engine never touches a task that
// was dropped. The default loop claims from its own list instead.
class QueuedTask::HostPostings {
public:
    struct Entry {
        State* state;
        EventLoopDelegate const* loop;
        std::uint64_t posting;
    };

    // Never destroyed: tasks may still be dropped while statics are destroyed.
    static HostPostings& instance() {
        static auto* postings = new HostPostings;
        return *postings;
    }

    void add(QueuedTask const* task, Entry entry) {
        auto& shard = shardOf(task);
        std::lock_guard lock(shard.mutex);
        shard.entries.insert_or_assign(task, entry);
    }

    void remove(QueuedTask const* task, std::uint64_t posting) {
        auto& shard = shardOf(task);
        std::lock_guard lock(shard.mutex);
        if (auto found = shard.entries.find(task); found != shard.entries.end() && found->second.posting == posting)
            shard.entries.erase(found);
    }

    // The entry is removed under the shard's lock before its state goes, so a
    // listed task is alive; the claim marks the run before that lock is released.
    std::optional<std::uint64_t> claim(QueuedTask const* task, EventLoopDelegate const& loop) {
        auto& shard = shardOf(task);
        std::lock_guard lock(shard.mutex);
        auto found = shard.entries.find(task);
        if (found == shard.entries.end() || found->second.loop != &loop)
            return std::nullopt;
        auto const posting = found->second.posting;
        found->second.state->beginRun();
        shard.entries.erase(found);
        return posting;
    }

private:
    struct Shard {
        std::mutex mutex;
        std::unordered_map<QueuedTask const*, Entry> entries;
    };

    Shard& shardOf(QueuedTask const* task) { return m_shards[std::hash<QueuedTask const*>{}(task) % m_shards.size()]; }

    std::array<Shard, 16> m_shards;
};

void QueuedTask::State::forgetHosted() {
    if (hosted)
        HostPostings::instance().remove(owner, posting.load());
    hosted = false;
}

QueuedTask::QueuedTask() : m_state(std::make_shared<State>(this)) {}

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
        previous = state->takePosting();
        auto const posting = state->posting.fetch_add(1) + 1;
        // Listed before the loop sees the posting, so that a run cannot miss it.
        state->hosted = typeid(delegate) != typeid(utils::event_loop::DefaultEventLoopDelegate);
        if (state->hosted)
            HostPostings::instance().add(this, {state.get(), &delegate.postingHost(), posting});
        state->pendingHandle = delegate.postQueuedTask(this);
        if (!state->pendingHandle)
            state->forgetHosted();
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

bool QueuedTask::runPosted(EventLoopDelegate const& loop, QueuedTask* task) {
    auto const posting = HostPostings::instance().claim(task, loop);
    return posting && task->runClaimed(*posting);
}

bool QueuedTask::cancelPosted(EventLoopDelegate const& loop, QueuedTask* task) {
    auto const posting = HostPostings::instance().claim(task, loop);
    return posting && task->cancelClaimed(*posting);
}

std::uint64_t QueuedTask::claimRun() {
    m_state->beginRun();
    return m_state->posting.load();
}

bool QueuedTask::runClaimed(std::uint64_t posting) {
    struct Completion {
        std::shared_ptr<State> state;
        bool ran = false;
        ~Completion() {
            if (ran)
                state->complete();
            state->endRun();
        }
    } completion{m_state};
    {
        // A cancel or a new post between the claim and here wins.
        std::lock_guard lock(completion.state->mutex);
        if (!completion.state->pendingHandle || completion.state->posting.load() != posting)
            return false;
    }
    completion.ran = true;
    onRun();
    return true;
}

void QueuedTask::cancelClaimed() {
    auto state = m_state;
    state->complete();
    state->endRun();
}

bool QueuedTask::cancelClaimed(std::uint64_t posting) {
    auto state = m_state;
    std::unique_ptr<TaskHandle> handle;
    {
        std::lock_guard lock(state->mutex);
        // A cancel or a new post between the claim and here wins.
        if (state->pendingHandle && state->posting.load() == posting)
            handle = state->takePosting();
    }
    bool const cancelled = handle != nullptr;
    handle.reset();
    state->endRun();
    return cancelled;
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
