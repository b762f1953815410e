#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "runtime/event_loop/delegate_stack.h"
#include "runtime/event_loop/event_loop_delegate.h"
#include "runtime/event_loop/timer.h"

namespace korvi::test {

// A delegate that arms nothing and records what the engine asks of it, in order.
class RecordingDelegate final : public EventLoopDelegate {
public:
    std::vector<std::string> calls;
    std::vector<Timer*> timers;  // every timer armed, so that a test can fire one
    std::vector<std::chrono::milliseconds> timerIntervals;
    std::vector<QueuedTask*> postings;  // what each postQueuedTask was handed, to give back
    bool refuse = false;                // returns no handles

    std::unique_ptr<TaskHandle> createSocketWatcher(SocketWatcher*) override { return make("watch"); }
    std::unique_ptr<TaskHandle> createTimer(Timer* timer) override {
        timers.push_back(timer);
        timerIntervals.push_back(timer->interval());
        return make("timer");
    }
    std::unique_ptr<TaskHandle> postQueuedTask(QueuedTask* key) override {
        postings.push_back(key);
        return make("post");
    }

private:
    class Handle final : public TaskHandle {
    public:
        Handle(RecordingDelegate& owner, std::string name) : m_owner(owner), m_name(std::move(name)) {}
        ~Handle() override { m_owner.calls.push_back("delete " + m_name); }
        void cancel() override { m_owner.calls.push_back("cancel " + m_name); }

    private:
        RecordingDelegate& m_owner;
        std::string m_name;
    };

    std::unique_ptr<TaskHandle> make(std::string const& kind) {
        if (refuse)
            return nullptr;
        auto name = kind + std::to_string(++m_count);
        calls.push_back("create " + name);
        return std::make_unique<Handle>(*this, name);
    }

    int m_count = 0;
};

// A recording delegate pushed on the calling thread for the length of a test.
struct CurrentRecordingDelegate {
    RecordingDelegate delegate;
    CurrentRecordingDelegate() { event_loop::pushCurrentDelegate(delegate); }
    ~CurrentRecordingDelegate() { event_loop::popCurrentDelegate(); }
};

}  // namespace korvi::test
