#pragma once

#include <atomic>
#include <cstdint>

#include "runtime/async/cross_thread_signal.h"
#include "runtime/async/reason_context.h"
#include "runtime/event_loop/queued_task_set.h"
#include "runtime/events/event_position.h"
#include "test_manager/speed/setup/server_headers.h"
#include "test_manager/speed/setup/timed_socket.h"

namespace korvi::events {
class EventBus;
}  // namespace korvi::events

namespace korvi::speed::transfer {

using async::AsyncContext;
using async::CrossThreadSignal;
using async::ResumeReason;

// What distinguishes the variants of a transfer test for its monitor.
struct TransferVariant {
    // A file variant waits for a length in the first answer and gives up at the first failure.
    bool file = false;
    events::EventPosition streamError;
    events::EventPosition fileLengthError;
};

// Where the connections' threads report to the engine thread during one
// transfer test: the first connection and the first answer, events, and in a
// file test the content length and the cancellation. Built and destroyed on
// the engine thread, after every connection thread was joined; its report
// operations may be called from any thread.
class TransferMonitor : public async::ReasonContext {
public:
    TransferMonitor(AsyncContext* parent, EventLoopDelegate& owner, events::EventBus& bus, TransferVariant variant);
    ~TransferMonitor() override;

    CrossThreadSignal<ConnectTimings>& firstConnection() { return m_firstConnection; }
    CrossThreadSignal<int>& firstResponse() { return m_firstResponse; }

    // A 200 answer arrived: the first response of a timed test; of a file test
    // only when it announces a length.
    void reportResponse(ServerHeaders const& headers);
    void checkContentLength(ServerHeaders const& headers);
    void reportStreamError();
    // Publishes the row on the engine thread.
    void postEvent(events::EventPosition position);
    // Resumes the monitor with cancelled on the engine thread.
    void postCancel();

    std::uint64_t contentLength() const { return m_contentLength.load(); }

private:
    events::EventBus& m_bus;
    TransferVariant m_variant;
    CrossThreadSignal<ConnectTimings> m_firstConnection;
    CrossThreadSignal<int> m_firstResponse;
    std::atomic<std::uint64_t> m_contentLength{0};
    // Declared last: closed first, so no posted work runs on a monitor being destroyed.
    event_loop::QueuedTaskSet m_postedTasks;
};

}  // namespace korvi::speed::transfer
