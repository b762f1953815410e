#include "results/result_queue.h"

#include <exception>
#include <utility>

#include "database/local_database.h"
#include "results/answer_conversion.h"
#include "results/log.h"
#include "results/queued_result_row.h"
#include "runtime/events/event_bus.h"
#include "web_service/save_result_exchange.h"

namespace korvi::results {

using events::EventPosition;

ResultQueue::ResultQueue(AsyncContext* parent, web_service::WebServiceComponent& webService, events::EventBus& bus,
                         database::LocalDatabase& database, model::EngineSettings& engine)
    : AsyncContext(parent), m_webService(&webService), m_bus(&bus), m_database(&database), m_engine(&engine) {
    recount();
}

ResultQueue::~ResultQueue() {
    resume(async::ResumeReason::Cancelled);
}

void ResultQueue::enqueue(web_service::SaveResultRequest const& request,
                          std::optional<model::TestResultModel> const& result) {
    resultQueueLogger().info("enqueueing result");
    auto const text = queuedResultRowText(request, result);
    if (!text || !m_database->insertResult(*text)) {
        resultQueueLogger().error("failed to enqueue result");
        m_bus->publishEvent(EventPosition::KorviEventDatabaseErrorGeneral);
        return;
    }
    m_queuedSinceFlush = true;
    recount();
}

void ResultQueue::flush(bool force) {
    auto const count = m_database->countResults();
    if (!count) {
        resultQueueLogger().error("failed to count result in queue: {}", count.error().message);
        return;
    }
    bool const heldBack = !force && std::exchange(m_queuedSinceFlush, false);
    if (*count == 0 || m_flushing || (!force && testRunning()) || heldBack || !networkUsable()) {
        m_bus->publishEvent(EventPosition::KorviEventTestResultsQueueFlushUnnecessary);
        return;
    }
    m_queuedSinceFlush = false;
    m_flushing = true;
    m_flushTask = flushAll(*count, force);
}

Task<void> ResultQueue::flushAll(std::int32_t count, bool force) {
    // Whatever escapes a row (a throwing listener, a failed allocation) ends this
    // flush only: the flags must come down, or no flush would start again until
    // the engine restarts.
    try {
        co_await sendRows(count, force);
    } catch (std::exception const& error) {
        resultQueueLogger().error("flush stopped: {}", error.what());
    } catch (...) {
        resultQueueLogger().error("flush stopped by an unknown exception");
    }
    endFlush();
}

Task<void> ResultQueue::sendRows(std::int32_t count, bool force) {
    auto& info = m_engine->info;
    info.queueFlushing = true;
    info.queueSize = static_cast<std::uint32_t>(count);
    m_bus->publishEvent(EventPosition::KorviEventTestResultsQueueFlushStart);
    for (std::int32_t iteration = 0; iteration < count; ++iteration) {
        if (!force && testRunning())
            break;
        m_engine->acceptedQueuedResult.reset();
        Iteration const outcome = co_await sendFirst();
        if (outcome == Iteration::Stop)
            break;
        recount();
        m_bus->publishEvent(EventPosition::KorviEventTestResultsQueueFlushUpdated);
    }
}

void ResultQueue::endFlush() {
    m_engine->info.queueFlushing = false;
    m_flushing = false;
    m_bus->publishEvent(EventPosition::KorviEventTestResultsQueueFlushStop);
}

Task<ResultQueue::Iteration> ResultQueue::sendFirst() {
    auto const first = m_database->firstResult();
    if (!first) {
        resultQueueLogger().error("failed fetching last result in queue: {}", first.error().message);
        co_return Iteration::Stop;
    }
    auto const [id, text] = *first;
    auto row = parseQueuedResultRow(text);
    std::optional<model::TestResultModel> accepted;
    if (!row) {
        // Sending it again would fail again: a row that no longer reads would hold
        // every later result back for ever.
        resultQueueLogger().error("removing unreadable result {} from the queue: {}", id, row.error());
    } else {
        auto const answer = co_await web_service::saveResultExchange(*m_webService, std::move(row->request), this,
                                                                     web_service::IpFamily::Unspecified);
        bool const delivered = answer && answer->Status == "OK";
        bool const rejected = !answer && answer.error().kind == web_service::ErrorKind::badRequest;
        if (!delivered && !rejected)
            co_return Iteration::Stop;
        if (delivered && row->result) {
            accepted = std::move(row->result);
            applyAcceptedAnswer(*accepted, *answer);
        }
    }
    if (auto const removed = m_database->removeResult(id); !removed) {
        // Going on would send this same row again at every iteration: the row
        // stays, and the next flush tries it again.
        resultQueueLogger().error("failed removing result {}: {}", id, removed.error().message);
        co_return Iteration::Stop;
    }
    m_engine->acceptedQueuedResult = std::move(accepted);
    co_return Iteration::RowDone;
}

// The host may read the size at any moment, not only during a flush: it follows
// every change of the table, rows queued while a flush runs included.
void ResultQueue::recount() {
    if (auto const count = m_database->countResults())
        m_engine->info.queueSize = static_cast<std::uint32_t>(*count);
}

bool ResultQueue::testRunning() const {
    return m_engine->test && m_engine->test->running;
}

bool ResultQueue::networkUsable() const {
    auto const& network = m_engine->network;
    return (network.ipV4 && network.ipV4->available) || (network.ipV6 && network.ipV6->available);
}

}  // namespace korvi::results
