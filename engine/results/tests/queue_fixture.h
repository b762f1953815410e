#pragma once

#include <optional>
#include <string>
#include <vector>

#include "database/local_database.h"
#include "database/tests/temp_directory.h"
#include "model/settings/engine_settings.h"
#include "results/result_queue.h"
#include "runtime/json/value.h"
#include "step_manager/tests/step_fixture.h"
#include "web_service/messages/save_result_request_text.h"
#include "web_service/tests/component_fixture.h"

namespace korvi::results::test {

inline constexpr std::string_view kSaveResultPath = "/ruvaV2/saveResult";

// A result queue over a fresh engine database and a web-service component on the
// stand-in, with a token the stand-in knows and a network that may carry a flush.
class QueueTest : public web_service::test::ComponentTest {
protected:
    void SetUp() override {
        ComponentTest::SetUp();
        // The service publishes its check document only while its infrastructure is
        // down; without one, a failed call keeps its own error.
        bed().setFault({.path = "/check.json", .status = 404});
        m_bus.addListener(recorder);
        engine.network.ipV4.emplace().available = true;
        m_authenticator.answer = token();
        database.emplace(database::LocalDatabase::open(directory.file("engine.db")).value());
        queue.emplace(&m_root, component(), m_bus, *database, engine);
    }

    void TearDown() override { queue.reset(); }

    // A request that the stand-in's records tell apart by its run id.
    static web_service::SaveResultRequest requestNamed(std::string const& runId) {
        web_service::SaveResultRequest request;
        request.scenarioRunId = runId;
        request.engineVersion = "4.15.11.1";
        return request;
    }

    void queueRows(std::initializer_list<char const*> runIds) {
        for (auto const* runId : runIds)
            ASSERT_TRUE(database->insertResult(web_service::saveResultRequestText(requestNamed(runId)).value()));
    }

    std::int32_t rowCount() { return database->countResults().value(); }

    // Starts a flush and runs the loop until it has ended.
    void flushAndWait(bool force) {
        queue->flush(force);
        ASSERT_TRUE(m_loop.runUntil([this] { return !queue->isFlushing(); }));
    }

    // The run ids of the saveResult calls that reached the stand-in, in order.
    std::vector<std::string> sentRunIds() {
        std::vector<std::string> runIds;
        for (auto const& request : bed().requests()) {
            if (request.path == kSaveResultPath && request.deciphered)
                runIds.push_back(json::parseStrict(*request.deciphered).at("scenarioRunId").get<std::string>());
        }
        return runIds;
    }

    database::testing::TempDirectory directory;
    step_manager::test::EventRecorder recorder;
    model::EngineSettings engine;
    std::optional<database::LocalDatabase> database;
    std::optional<ResultQueue> queue;
};

}  // namespace korvi::results::test
