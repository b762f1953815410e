#pragma once

#include <memory>

#include "runtime/event_loop/task_handle.h"
#include "runtime/export.h"

namespace korvi {

class SocketWatcher;
class Timer;
class QueuedTask;

// An event loop as the engine sees it: watches sockets, arms timers and runs
// posted tasks on its own thread. Each call may return no handle when the loop
// cannot do what is asked; the object then stays idle.
class KORVI_EXPORT EventLoopDelegate {
public:
    EventLoopDelegate() = default;
    EventLoopDelegate(EventLoopDelegate const&) = delete;
    EventLoopDelegate& operator=(EventLoopDelegate const&) = delete;
    virtual ~EventLoopDelegate();

    // Reads the watcher's descriptor and mask now; reports readiness through
    // onEvents on the loop's thread (4 also for an error or hang-up).
    virtual std::unique_ptr<TaskHandle> createSocketWatcher(SocketWatcher* watcher) = 0;
    // Reads the interval and single-shot flag now; calls timeout() on the loop's thread.
    virtual std::unique_ptr<TaskHandle> createTimer(Timer* timer) = 0;
    // Callable from any thread: calls QueuedTask::runPosted(*this, task) once,
    // later, on the loop's thread, in posting order, outside any lock that the
    // handle's cancel takes. The handle's cancel must work from any thread, from
    // inside that very run and under the task's own lock, so it must never wait
    // for the loop's thread. Once cancel returned the task may be freed, also while
    // the loop is about to run it: runPosted then does nothing, so the loop may
    // keep the pointer until then but never dereferences it itself. For every
    // loop but the engine's default one the pointer is a key of this posting,
    // not the task (see QueuedTask::runPosted).
    virtual std::unique_ptr<TaskHandle> postQueuedTask(QueuedTask* task) = 0;
    // The loop that runs what postQueuedTask is given and so names itself to
    // runPosted and cancelPosted: this one, unless the delegate hands its
    // postings on to another loop. Never dereferenced by the caller.
    virtual EventLoopDelegate const& postingHost() const { return *this; }
};

}  // namespace korvi
