#pragma once

#include <memory>
#include <optional>

#include "runtime/async/reason_context.h"
#include "runtime/async/task.h"
#include "runtime/event_loop/default_event_loop.h"
#include "test_manager/speed/transfer/outcome.h"

namespace korvi {
class QueuedTask;
}  // namespace korvi

namespace korvi::speed::transfer {

using async::Task;

// The work of one connection, on the connection's own thread and loop: the
// constructor makes a new loop the calling thread's current one and the
// destructor takes it away again. Every wait of the task hangs below
// context(), which keeps a cancellation for the waits that start after it.
class ConnectionTask {
public:
    ConnectionTask();
    ConnectionTask(ConnectionTask const&) = delete;
    ConnectionTask& operator=(ConnectionTask const&) = delete;
    virtual ~ConnectionTask();

    // The body and how it ended.
    virtual Task<Outcome> run() = 0;

    async::AsyncContext& context() { return m_context; }
    DefaultEventLoop& loop() { return *m_loop; }

    // Any thread, under the owning worker's lock: resumes the context with
    // cancelled on the task's own thread.
    void postCancel();

private:
    std::optional<DefaultEventLoop> m_loop;
    async::ReasonContext m_context;
    std::shared_ptr<QueuedTask> m_cancel;  // guarded by the owning worker's lock
};

}  // namespace korvi::speed::transfer
