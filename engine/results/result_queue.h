#pragma once

#include <cstdint>
#include <optional>

#include "model/result/test_result_model.h"
#include "model/settings/engine_settings.h"
#include "runtime/async/async_context.h"
#include "runtime/async/task.h"
#include "step_manager/next_test_step.h"
#include "web_service/messages/save_result_request.h"

namespace korvi::database {
class LocalDatabase;
}  // namespace korvi::database

namespace korvi::events {
class EventBus;
}  // namespace korvi::events

namespace korvi::web_service {
class WebServiceComponent;
}  // namespace korvi::web_service

namespace korvi::results {

using async::AsyncContext;
using async::Task;

// The results whose upload failed, kept in the engine database until a flush
// delivers them, oldest first. A row leaves the queue when the service accepts it,
// rejects it as a bad request, or when its stored text no longer reads as a
// result. The host follows a flush through the queue events and the information
// record's queueFlushing, reads the number of waiting results in its queueSize at
// any time, and finds an accepted row's result in the engine state's
// acceptedQueuedResult while its update event is published. Engine thread only.
class ResultQueue final : public AsyncContext, public step_manager::QueuedResultsFlush {
public:
    ResultQueue(AsyncContext* parent, web_service::WebServiceComponent& webService, events::EventBus& bus,
                database::LocalDatabase& database, model::EngineSettings& engine);
    // Cancels a running flush first, which ends it with its stop event. A flush that
    // waits for the token waits on the web-service component, not on the queue: the
    // owner cancels the component's work before it lets the queue go.
    ~ResultQueue() override;
    ResultQueue(ResultQueue const&) = delete;
    ResultQueue& operator=(ResultQueue const&) = delete;

    // Stores the request with the engine's record of its result, which the host is
    // given once the service accepts the row; a failure is logged and published,
    // never returned.
    void enqueue(web_service::SaveResultRequest const& request, std::optional<model::TestResultModel> const& result);
    // Starts a flush in the background unless the queue is empty, a flush runs, the
    // network has no usable family, or (not forced) a test runs or a result was queued
    // since the last flush: a send that just failed is not repeated at the same moment,
    // on a service that may still be working on it.
    void flush(bool force) override;
    bool isFlushing() const { return m_flushing; }

private:
    enum class Iteration { RowDone, Stop };

    Task<void> flushAll(std::int32_t count, bool force);
    Task<void> sendRows(std::int32_t count, bool force);
    Task<Iteration> sendFirst();
    void endFlush();
    void recount();
    bool testRunning() const;
    bool networkUsable() const;

    web_service::WebServiceComponent* m_webService;
    events::EventBus* m_bus;
    database::LocalDatabase* m_database;
    model::EngineSettings* m_engine;
    bool m_flushing = false;
    bool m_queuedSinceFlush = false;
    Task<void> m_flushTask;
};

}  // namespace korvi::results
