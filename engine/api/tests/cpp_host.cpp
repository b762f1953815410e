// A host of the object interface built apart from the engine: it derives from
// every class a host implements or extends and links the shared library only, so
// each base class's type information must come from the library's exports.
// Exits non-zero, naming the check, when one fails.
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>

#include "api/delegate.h"
#include "runtime/event_loop/event_loop_delegate.h"
#include "runtime/event_loop/queued_task.h"
#include "runtime/event_loop/socket_watcher.h"
#include "runtime/event_loop/task_handle.h"
#include "runtime/event_loop/timer.h"
#include "runtime/process/view_container.h"

namespace {

int failures = 0;

void check(bool passed, char const* what) {
    if (!passed) {
        std::fprintf(stderr, "failed: %s\n", what);
        ++failures;
    }
}

class HostLoop final : public korvi::EventLoopDelegate {
public:
    std::unique_ptr<korvi::TaskHandle> createSocketWatcher(korvi::SocketWatcher*) override { return nullptr; }
    std::unique_ptr<korvi::TaskHandle> createTimer(korvi::Timer*) override { return nullptr; }
    std::unique_ptr<korvi::TaskHandle> postQueuedTask(korvi::QueuedTask* task) override {
        std::lock_guard lock(m_mutex);
        m_tasks.push_back(task);
        return std::make_unique<Handle>(*this, task);
    }

    // Runs every posting taken so far, outside the lock.
    int runAll() {
        std::deque<korvi::QueuedTask*> tasks;
        {
            std::lock_guard lock(m_mutex);
            tasks.swap(m_tasks);
        }
        int ran = 0;
        for (auto* task : tasks)
            ran += korvi::QueuedTask::runPosted(*this, task) ? 1 : 0;
        return ran;
    }

private:
    class Handle final : public korvi::TaskHandle {
    public:
        Handle(HostLoop& loop, korvi::QueuedTask* task) : m_loop(loop), m_task(task) {}
        void cancel() override {
            std::lock_guard lock(m_loop.m_mutex);
            std::erase(m_loop.m_tasks, m_task);
        }

    private:
        HostLoop& m_loop;
        korvi::QueuedTask* m_task;
    };

    std::mutex m_mutex;
    std::deque<korvi::QueuedTask*> m_tasks;
};

class CountingTask final : public korvi::QueuedTask {
public:
    ~CountingTask() override { retire(); }
    int runs = 0;

protected:
    void onRun() override { ++runs; }
};

class CountingTimer final : public korvi::Timer {
public:
    CountingTimer() : Timer(std::chrono::milliseconds(5), true) {}
    int timeouts = 0;

protected:
    void onTimeout() override { ++timeouts; }
};

class RecordingWatcher final : public korvi::SocketWatcher {
public:
    RecordingWatcher() : SocketWatcher(-1) {}
    int events = 0;
    void onEvents(std::int32_t ready) override { events = ready; }
};

class Screen final : public korvi::ViewContainer {
public:
    korvi::ViewSize size() override { return {0, 2, 1}; }
    void onFrame(std::span<std::uint8_t const> frame) override { bytes = frame.size(); }
    void destroy() override { destroyed = true; }
    std::size_t bytes = 0;
    bool destroyed = false;
};

class Host final : public korvi::Delegate {
public:
    korvi::ViewContainer* browseViewContainer(std::uint32_t, std::uint32_t) override { return &screen; }
    korvi::ViewContainer* streamViewContainer(std::uint32_t, std::uint32_t) override { return nullptr; }
    void onEvent(korvi::EventType) override {}
    Screen screen;
};

}  // namespace

int main() {
    HostLoop loop;
    korvi::EventLoopDelegate* asLoop = &loop;
    check(dynamic_cast<HostLoop*>(asLoop) != nullptr, "a host loop is found again from its base");

    CountingTask task;
    task.post(loop);
    auto dropped = std::make_unique<CountingTask>();
    dropped->post(loop);
    dropped.reset();
    check(loop.runAll() == 1, "only the posting still held runs");
    check(task.runs == 1 && !task.isPending(), "a posted task of the host's own class runs once");

    CountingTimer timer;
    timer.timeout();
    check(timer.timeouts == 1, "a timer of the host's own class fires its hook");

    RecordingWatcher watcher;
    korvi::SocketWatcher* asWatcher = &watcher;
    asWatcher->onEvents(korvi::SocketWatcher::kReadable);
    check(watcher.events == korvi::SocketWatcher::kReadable, "a watcher of the host's own class gets its events");

    Host host;
    korvi::Delegate* asDelegate = &host;
    auto* container = asDelegate->browseViewContainer(2, 1);
    check(dynamic_cast<Screen*>(container) == &host.screen, "a view container is found again from its base");
    std::uint8_t const pixels[6] = {};
    container->onFrame(pixels);
    container->destroy();
    check(host.screen.bytes == 6 && host.screen.destroyed, "a view container gets its frame and its end");

    return failures == 0 ? 0 : 1;
}
