#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <variant>

#include "detection/interface_scan.h"
#include "detection/snapshot.h"
#include "model/core/network_model.h"
#include "runtime/async/async_context.h"
#include "runtime/async/awaitable_context.h"
#include "runtime/async/task.h"
#include "runtime/events/event_bus.h"

namespace korvi::detection {

using async::AsyncContext;
using async::AwaitableContext;
using async::ResumeReason;
using async::Task;

// Keeps the engine's current and best network records in step with the scans of a
// worker thread, publishes what changed, and reports routing changes. Engine thread
// only, apart from the worker, which shares nothing but the results it hands over.
class NetworkDetector : public AsyncContext {
public:
    using RoutingChange = std::function<void(DefaultRouteFamilies)>;
    // Starts one worker that hands each scan result to the function; tests give a
    // worker of their own.
    using WorkerFactory = std::function<std::unique_ptr<ScanWorkerHandle>(RouteResolvers, ScanWorker::ResultFunction)>;

    NetworkDetector(events::EventBus& bus, model::NetworkModel& network, model::NetworkModel& networkBest,
                    AsyncContext* parent, RoutingChange onRoutingChange, WorkerFactory workerFactory = {});
    // Ends the watch first.
    ~NetworkDetector() override;
    NetworkDetector(NetworkDetector const&) = delete;
    NetworkDetector& operator=(NetworkDetector const&) = delete;

    // Starts a new watch; a previous one is let go, not stopped.
    void refresh();
    // Ends when the current watch has ended (at once without one), rethrowing what ended it.
    Task<void> network();
    DefaultRouteFamilies defaultRouteFamilies() const { return m_families; }
    // Forgets the best snapshot: the next scan with an interface becomes the best.
    void resetBest() { m_best.reset(); }

    std::optional<ResumeReason> pendingResumeReason() const override;
    void resume(ResumeReason reason) override;

private:
    // Handles one scan result as the watch does. The first result of a watch is
    // always reported as a routing change, even the empty one of a machine offline:
    // the engine start waits for network information that only a report asks for.
    void handleResult(ScanResult result, InterfaceSnapshot& previous, bool firstOfWatch);
    Task<void> watch();
    static Task<void> awaitWatch(Task<void> const* watch);

    events::EventBus* m_bus;
    model::NetworkModel* m_network;
    model::NetworkModel* m_networkBest;
    RoutingChange m_onRoutingChange;
    WorkerFactory m_workerFactory;
    DefaultRouteFamilies m_families;
    std::optional<InterfaceSnapshot> m_best;
    std::optional<ResumeReason> m_pending;
    Task<void> m_watch;
};

}  // namespace korvi::detection
