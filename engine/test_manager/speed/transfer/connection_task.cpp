#include "test_manager/speed/transfer/connection_task.h"

#include "runtime/event_loop/delegate_stack.h"
#include "runtime/event_loop/queued_task.h"

namespace korvi::speed::transfer {

ConnectionTask::ConnectionTask() {
    event_loop::makeThreadEventLoop(m_loop);
}

ConnectionTask::~ConnectionTask() {
    // The posted cancel and every loop-local object go before the loop itself.
    m_cancel.reset();
    event_loop::popCurrentDelegate();
}

void ConnectionTask::postCancel() {
    // One cancel is enough: the context keeps it. Replacing a posted one would
    // wait, under the worker's lock, for its run on the connection's thread.
    if (m_cancel)
        return;
    auto* context = &m_context;
    m_cancel = QueuedTask::post(m_loop->delegate(), [context] { context->resume(async::ResumeReason::Cancelled); });
}

}  // namespace korvi::speed::transfer
