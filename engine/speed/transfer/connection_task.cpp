#include "speed/transfer/connection_task.h"

#include "runtime/event_loop/delegate_stack.h"
#include "runtime/event_loop/queued_task.h"

namespace korvi::speed::transfer {

ConnectionTask::ConnectionTask() {
    utils::event_loop::makeThreadEventLoop(m_loop);
}

ConnectionTask::~ConnectionTask() {
    // The posted cancel and every loop-local object go before the loop itself.
    m_cancel.reset();
    utils::event_loop::popCurrentDelegate();
}

void ConnectionTask::postCancel() {
    // One cancel is enough: the context keeps it. Replacing a posted one would
    // wait, under the worker's lock, for its run on the connection's thread.
    if (m_cancel)
        return;
    auto* context = &m_context;
    m_cancel = QueuedTask::post(m_loop->delegate(),
                                [context] { context->resume(utils::event_loop::ResumeReason::Cancelled); });
}

}  // namespace korvi::speed::transfer
