#include "web_service/authorized_web_service_call.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/events/event_listener.h"
#include "web_service/tests/component_fixture.h"

namespace korvi::web_service {
namespace {

using events::EventPosition;
using testbed::Fault;

constexpr std::string_view kCalledHelloPath = "/ruvaV2/hello";

class PublishedEvents final : public events::EventListener {
public:
    void handleEvent(events::Event const& event) override { positions.push_back(event.position); }
    std::vector<EventPosition> positions;
};

class AuthorizedWebServiceCallTest : public test::ComponentTest {
protected:
    void SetUp() override {
        ComponentTest::SetUp();
        m_bus.addListener(m_published);
    }

    Result<HelloResponse> hello() {
        HelloRequest request;
        request.version = "2.0.1";
        auto result = m_loop.run(authorizedWebServiceCall(component(), request, &m_root, IpFamily::Unspecified));
        EXPECT_TRUE(result) << "the call did not end";
        return result ? std::move(*result) : std::unexpected(Error(ErrorKind::logicalError, {}, "did not end"));
    }

    PublishedEvents m_published;
};

TEST_F(AuthorizedWebServiceCallTest, WithoutATokenNothingIsSentOrPublished) {
    struct Case {
        char const* name;
        AuthenticationOutcome outcome;
        bool serviceAlive;
        ErrorKind kind;
        EventPosition event;
        char const* message;
    };
    Case const cases[] = {
        {"refused while the service is up", AuthenticationOutcome::Failed, true,
         ErrorKind::authenticationErrorForbidden, EventPosition::KorviEventEngineInvalidToken, "invalid token"},
        {"refused while the service is down", AuthenticationOutcome::Failed, false, ErrorKind::communicationError,
         EventPosition::KorviEventNetworkWsErrorInfraDown, "infra down"},
        {"cancelled", AuthenticationOutcome::Cancelled, true, ErrorKind::parsingCancelled,
         EventPosition::KorviEventNetworkWsErrorCancel, "Authentication cancelled"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        m_published.positions.clear();
        m_settings.info.infraCheck.alive = c.serviceAlive;
        m_authenticator.answer = std::unexpected(c.outcome);

        auto const result = hello();
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().kind, c.kind);
        EXPECT_EQ(result.error().event, c.event);
        EXPECT_EQ(result.error().message, c.message);
        EXPECT_TRUE(m_published.positions.empty());
        EXPECT_EQ(requestsTo(kCalledHelloPath), 0u);
    }
}

TEST_F(AuthorizedWebServiceCallTest, AFailureAfterTheTokenPublishesItsFinalEventOnce) {
    struct Case {
        char const* name;
        int checkStatus;  // the infrastructure check's answer after the failure
        EventPosition event;
    };
    Case const cases[] = {
        {"service up: the failure's own event", 503, EventPosition::KorviEventNetworkWsErrorSystem},
        {"service down: the check's verdict", 200, EventPosition::KorviEventNetworkWsErrorInfraDown},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        m_authenticator.answer = token();
        m_published.positions.clear();
        m_settings.info.infraCheck.alive = true;
        bed().clearFaults();
        bed().setFault(Fault{.path = std::string(kCalledHelloPath), .status = 400});
        bed().setFault(Fault{.path = "/check.json", .status = c.checkStatus});

        auto const result = hello();
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().event, c.event);
        EXPECT_EQ(m_published.positions, std::vector<EventPosition>{c.event});
    }
}

TEST_F(AuthorizedWebServiceCallTest, AnAnswerPublishesNothing) {
    m_authenticator.answer = token();
    EXPECT_TRUE(hello());
    EXPECT_TRUE(m_published.positions.empty());
    EXPECT_EQ(requestsTo(kCalledHelloPath), 1u);
}

}  // namespace
}  // namespace korvi::web_service
