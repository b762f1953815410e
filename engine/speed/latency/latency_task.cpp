#include "speed/latency/latency_task.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <utility>

#include "network/http/connection_pool.h"
#include "network/http/http_client.h"
#include "runtime/async/awaitable_context.h"
#include "runtime/async/interval_context.h"
#include "runtime/event_loop/delegate_stack.h"
#include "runtime/event_loop/timer.h"
#include "speed/setup/log.h"
#include "speed/setup/test_request.h"
#include "speed/setup/timed_socket.h"

namespace korvi::speed::latency {
namespace {

using Clock = std::chrono::steady_clock;
using utils::event_loop::AwaitableContext;
using utils::event_loop::IntervalContext;

std::int64_t microsecondsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
}

// Runs the sample loop to its end, keeps its result and stops the loop it runs on.
Task<> runLatencyTaskToEnd(LatencyTask* task, DefaultEventLoop* loop, ResumeReason* result) {
    try {
        *result = co_await task->run();
    } catch (std::exception const& error) {
        taskExecutorLogger().critical("caught exception: {}", error.what());
        *result = ResumeReason::Error;
    }
    loop->stop();
}

}  // namespace

LatencyTask::LatencyTask(LatencyJob const& job, LatencySampleSink& sink)
    : m_job(job), m_sink(sink), m_loop(&utils::event_loop::makeThreadEventLoop(m_loopStorage)) {}

LatencyTask::~LatencyTask() {
    // A cancellation still queued must not outlive the loop it was posted to.
    m_pendingCancel.reset();
    utils::event_loop::popCurrentDelegate();
    m_loopStorage.reset();
}

std::optional<ResumeReason> LatencyTask::pendingResumeReason() const {
    if (m_cancelled)
        return ResumeReason::Cancelled;
    return AsyncContext::pendingResumeReason();
}

void LatencyTask::resume(ResumeReason reason) {
    if (reason == ResumeReason::Cancelled)
        m_cancelled = true;
    AsyncContext::resume(reason);
}

void LatencyTask::postCancel() {
    m_pendingCancel = QueuedTask::post(m_loop->delegate(), [this] { resume(ResumeReason::Cancelled); });
}

ResumeReason LatencyTask::runLoop() {
    auto result = ResumeReason::OtherReason;
    auto body = runLatencyTaskToEnd(this, m_loop, &result);
    if (!body.isReady())
        m_loop->run();
    return result;
}

Task<ResumeReason> LatencyTask::run() {
    auto const headers = buildTestRequestHeaders(m_job.transfer, "Latency", "close");
    IntervalContext interval(m_job.samplesInterval, this);
    for (int sample = 0; sample < m_job.samples; ++sample) {
        int const outcome = co_await request(headers);
        if (outcome == 1)
            co_return ResumeReason::Cancelled;
        auto const tick = co_await interval;
        if (tick == ResumeReason::Cancelled)
            co_return ResumeReason::Cancelled;
    }
    co_return ResumeReason::Finished;
}

Task<int> LatencyTask::request(network::http::HttpRequestHeaderMap headers) {
    auto const onTimeout = [this] {
        m_sink.onTimeout();
        resume(ResumeReason::TimedOut);
    };
    auto sampleTimer = Timer::singleShot(m_job.samplesTimeout, onTimeout);
    auto start = Clock::now();
    std::optional<std::int64_t> connectMicros;

    // The time counts from a ready connection: resolution, connect and handshake stay outside it.
    auto const onReady = [&](ConnectTimings const& timings) {
        sampleTimer->start();
        connectMicros = static_cast<std::int64_t>(timings.connectMicros);
        start = Clock::now();
    };
    auto const configure = [&onReady](std::shared_ptr<network::http::SocketConnection> socket) {
        return std::shared_ptr<network::http::SocketConnection>(
            std::make_shared<TimedSocket>(std::move(socket), onReady));
    };
    // A pool for this request alone: every sample opens a connection of its own.
    network::http::ConfiguredConnectionPool pool(configure);
    network::http::HttpRequestOptions options;
    options.ipFamily = m_job.transfer.family;
    options.pool = &pool;
    options.connectTimeout = m_job.connectTimeout;
    options.resolveTimeout = m_job.ioTimeout;
    options.headers = std::move(headers);

    auto response = co_await network::http::HttpClient::getText(m_job.transfer.url, std::move(options), this);
    if (response) {
        // Bounded by one TCP connect: an exchange cannot take less than that on a fresh path.
        auto latency = microsecondsSince(start);
        if (connectMicros)
            latency = std::min(latency, *connectMicros);
        m_sink.onSample(readServerHeaders(response->headers()), latency);
        co_return 0;
    }
    auto const kind = response.error().kind;
    if (kind == network::http::ErrorKind::Cancelled)
        co_return 1;
    spdlog::info("{}", network::http::errorKindName(kind));
    m_sink.onError();
    if (kind == network::http::ErrorKind::Timeout)
        co_return 2;
    // A failure that came before the time-out waits for it, so every sample
    // takes its place in the series with a timed-out sample.
    AwaitableContext parked(this);
    auto const reason = co_await parked;
    co_return reason == ResumeReason::Cancelled ? 1 : 2;
}

}  // namespace korvi::speed::latency
