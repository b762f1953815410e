#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "detection/interface_scan.h"
#include "detection/network_detector.h"
#include "detection/network_information.h"
#include "process/log.h"
#include "runtime/async/awaitable_context.h"
#include "runtime/events/event_bus.h"
#include "runtime/events/event_listener.h"
#include "runtime/util/build_settings.h"
#include "runtime/util/tests/log_lines.h"
#include "web_service/tests/fake_authenticator.h"
#include "web_service/tests/stand_in.h"

namespace korvi::process::test {

using async::AsyncContext;
using async::AwaitableContext;
using async::ResumeReason;
using async::Task;

// The stand-in of the test program, with the engine's built-in web-service and
// infrastructure-check hosts pointed at it before anything reads them.
class ProcessStandInTest : public web_service::test::StandInTest {
protected:
    static void SetUpTestSuite() {
        StandInTest::SetUpTestSuite();
        bed().setEngineSettings();
        auto const local = [](int port) { return "127.0.0.1:" + std::to_string(port); };
        // The hosts are read once per process: a reader before this would have fixed others.
        ASSERT_EQ(util::endpointHosts().webService, local(bed().httpsPort()));
        ASSERT_EQ(util::endpointHosts().infraCheck, local(bed().checkPort()));
    }

    void SetUp() override {
        StandInTest::SetUp();
        bed().resetWebService();
    }

    // The recorded requests whose path is this one.
    static std::vector<testbed::RecordedRequest> requestsTo(std::string const& path) {
        std::vector<testbed::RecordedRequest> matching;
        for (auto& request : bed().requests())
            if (request.path == path)
                matching.push_back(std::move(request));
        return matching;
    }
};

// The names of the events published on a bus, in order.
class EventRecorder final : public events::EventListener {
public:
    explicit EventRecorder(events::EventBus& bus) { bus.addListener(*this); }
    void handleEvent(events::Event const& event) override { names.emplace_back(event.snapshot.name()); }

    std::vector<std::string> names;
};

// Every line of the "engine-process" logger, at every level, while it lives.
class ProcessLogLines : public korvi::test::LogLines {
public:
    ProcessLogLines() : LogLines(engineProcessLogger()) {}
};

// Stands in for the network-information manager: each update waits until the test
// finishes it with a reason. Its waits are children of the given context, as the
// manager's are of the process, so cancelling that context ends them as cancelled.
class FakeNetworkInformation final : public detection::NetworkInformation {
public:
    explicit FakeNetworkInformation(AsyncContext* parent) : m_parent(parent) {}

    void update(std::optional<network::http::IpFamily> families) override {
        updates.push_back(families);
        m_updates.push_back(std::make_unique<Update>(m_parent));
    }
    Task<ResumeReason> result() override { return awaitUpdate(m_updates.back().get()); }

    void finish(std::size_t update, ResumeReason reason) {
        m_updates.at(update)->value = reason;
        m_updates.at(update)->done.resume(ResumeReason::Finished);
    }

    std::vector<std::optional<network::http::IpFamily>> updates;

private:
    struct Update {
        explicit Update(AsyncContext* parent) : done(parent) {}
        AwaitableContext done;
        ResumeReason value = ResumeReason::Cancelled;
    };

    static Task<ResumeReason> awaitUpdate(Update* update) {
        auto const reason = co_await update->done;
        co_return reason == ResumeReason::Finished ? update->value : ResumeReason::Cancelled;
    }

    AsyncContext* m_parent;
    std::vector<std::unique_ptr<Update>> m_updates;
};

// A scan worker that never scans: the process's network detector then reports only
// what a test hands to the process itself.
inline detection::NetworkDetector::WorkerFactory idleScanWorker() {
    struct Idle final : detection::ScanWorkerHandle {};
    return [](detection::RouteResolvers, detection::ScanWorker::ResultFunction) { return std::make_unique<Idle>(); };
}

}  // namespace korvi::process::test
