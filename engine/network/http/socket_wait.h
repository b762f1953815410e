#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "network/http/connection_pool.h"
#include "network/http/detail/async.h"
#include "network/http/request_options.h"
#include "runtime/event_loop/socket_watcher.h"
#include "runtime/event_loop/timer.h"

namespace korvi::network::http {

// One step of a connection (connect, handshake, a read or write into the caller's buffer).
using SocketStep = std::function<SocketResult(SocketConnection&)>;

// Waits for one leased connection's readiness; the caller's cancellation and
// time-outs reach the wait through its parent. Event-loop thread only.
class SocketWaitContext : public AwaitableContext {
public:
    // `idleTimeout`: when set, a wait that sees no readiness for that long ends as timed-out.
    SocketWaitContext(int32_t events, std::shared_ptr<ConnectionLease> lease, AsyncContext* parent,
                      std::optional<std::chrono::milliseconds> idleTimeout = std::nullopt);
    ~SocketWaitContext() override;

    // The lease, or none once a step reported Closed and it was discarded.
    std::shared_ptr<ConnectionLease> const& lease() const { return m_lease; }
    SocketConnection& connection() { return *m_connection; }

    // Suspends until readiness for `events` (hang-up always included), a
    // parent's reason or the idle time-out.
    Task<ResumeReason> waitReady(int32_t events);
    // Gives the loop a turn when this operation has run for longer than the
    // yield interval since its last yield.
    Task<ResumeReason> yieldIfDue();
    // Whether yieldIfDue would give the loop a turn now.
    bool isYieldDue() const {
        return std::chrono::steady_clock::now() - m_lastYield > HttpClientDefaults::socketYieldInterval;
    }
    void discardLease();

private:
    class Watcher : public SocketWatcher {
    public:
        Watcher(int fd, SocketWaitContext& context) : SocketWatcher(fd), m_context(context) {}
        void onEvents(int32_t events) override;

    private:
        SocketWaitContext& m_context;
    };

    std::shared_ptr<ConnectionLease> m_lease;
    std::shared_ptr<SocketConnection> m_connection;
    Watcher m_watcher;
    std::optional<std::chrono::milliseconds> m_idleTimeout;
    std::shared_ptr<Timer> m_deadline;
    std::chrono::steady_clock::time_point m_lastYield;
};

// Runs the step until it is done: finished, error when the step reports Closed
// (the lease is then discarded), or the reason that ended a wait.
Task<ResumeReason> runSocketOperation(SocketWaitContext* context, SocketStep* step);

// Connects the lease's connection and completes its handshake.
Task<ResumeReason> connectSocket(std::shared_ptr<ConnectionLease> lease, HttpRequestOptions* options,
                                 AsyncContext* parent);

// Shuts the connection down in `how` and drains it until the peer closes.
Task<ResumeReason> waitForSocket(std::shared_ptr<ConnectionLease> lease, int how, AsyncContext* parent);

}  // namespace korvi::network::http
