#pragma once

#include <memory>
#include <optional>

#include "network/http/http_request.h"
#include "runtime/async/async_context.h"
#include "runtime/async/task.h"
#include "runtime/event_loop/default_event_loop.h"
#include "runtime/event_loop/queued_task.h"
#include "speed/latency/latency_job.h"
#include "speed/latency/latency_sample_sink.h"

namespace korvi::speed::latency {

using utils::event_loop::ResumeReason;
using utils::event_loop::Task;

// The requests of one latency phase, one after the other, each on a new
// connection, on an event loop of its own that is the worker thread's current
// loop for the task's life. A root context: cancellation reaches it only as a
// task posted into its loop. Worker thread only, except postCancel.
class LatencyTask final : public utils::event_loop::AsyncContext {
public:
    LatencyTask(LatencyJob const& job, LatencySampleSink& sink);
    ~LatencyTask() override;
    LatencyTask(LatencyTask const&) = delete;
    LatencyTask& operator=(LatencyTask const&) = delete;

    // Once cancelled, every later wait of the task ends at once as cancelled,
    // so a cancellation that comes between two waits is not lost.
    std::optional<ResumeReason> pendingResumeReason() const override;
    void resume(ResumeReason reason) override;

    // Any thread, under the lock that guards the task's existence: has the
    // task's own loop resume it with cancelled.
    void postCancel();

    // Runs the sample loop on the task's loop until it ends: finished or
    // cancelled, error when it threw, other reason when the loop ended without a result.
    ResumeReason runLoop();
    // The sample loop: finished or cancelled.
    Task<ResumeReason> run();
    // One sample: 0 measured, 1 cancelled, 2 timed out.
    Task<int> request(network::http::HttpRequestHeaderMap headers);

private:
    LatencyJob const& m_job;
    LatencySampleSink& m_sink;
    std::optional<DefaultEventLoop> m_loopStorage;
    DefaultEventLoop* m_loop;
    std::shared_ptr<QueuedTask> m_pendingCancel;
    bool m_cancelled = false;
};

}  // namespace korvi::speed::latency
