#pragma once

#include <memory>

#include "runtime/event_loop/delegate_stack.h"
#include "runtime/event_loop/event_loop_delegate.h"

namespace korvi::test {

// Stands in front of the calling thread's loop for its lifetime and hands every
// call on to it; a test's delegate overrides what it watches or changes.
class ForwardingDelegate : public EventLoopDelegate {
public:
    explicit ForwardingDelegate(EventLoopDelegate& inner) : m_inner(inner) { event_loop::pushCurrentDelegate(*this); }
    ~ForwardingDelegate() override { event_loop::popCurrentDelegate(); }

    std::unique_ptr<TaskHandle> createSocketWatcher(SocketWatcher* watcher) override {
        return m_inner.createSocketWatcher(watcher);
    }
    std::unique_ptr<TaskHandle> createTimer(Timer* timer) override { return m_inner.createTimer(timer); }
    std::unique_ptr<TaskHandle> postQueuedTask(QueuedTask* task) override { return m_inner.postQueuedTask(task); }

protected:
    EventLoopDelegate& inner() const { return m_inner; }

private:
    EventLoopDelegate& m_inner;
};

}  // namespace korvi::test
