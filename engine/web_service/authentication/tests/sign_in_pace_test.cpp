// The engine's token holder on the stand-in, as a host that asks for a token-needing
// call every second while the service fails sees it: the sign-ins the stand-in
// records, on a clock the test sets.

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "database/local_database.h"
#include "database/tests/temp_directory.h"
#include "web_service/authentication/tests/clocked_manager.h"
#include "web_service/authorized_web_service_call.h"
#include "web_service/tests/stand_in.h"
#include "web_service/web_service_component.h"

namespace korvi::web_service {
namespace {

class SignInPaceTest : public test::StandInTest {
protected:
    // A fresh token holder, with nothing stored, and its component.
    void build(std::uint64_t timeoutMs) {
        m_component.reset();
        m_manager.reset();
        m_database.reset();
        m_database.emplace(
            database::LocalDatabase::open(m_directory.file("engine" + std::to_string(++m_builds) + ".db")).value());
        m_manager.emplace(*m_database, &m_root);
        m_settings.info.app.appPlatform = "desktop";
        m_component.emplace(m_settings, m_bus, *m_manager, std::nullopt, timeoutMs,
                            bed().url(testbed::kHttps, "/ruvaV2"),
                            Url::parse(bed().url(testbed::kCheck, "/check.json")).value(), &m_root);
    }

    ~SignInPaceTest() override {
        m_root.resume(async::ResumeReason::Cancelled);
        m_component.reset();
        m_manager.reset();
    }

    std::size_t signIns() {
        std::size_t count = 0;
        for (auto const& request : bed().requests())
            count += request.path == "/ruvaV2/authentication";
        return count;
    }

    database::testing::TempDirectory m_directory;
    int m_builds = 0;
    std::optional<database::LocalDatabase> m_database;
    model::EngineSettings m_settings;
    events::EventBus m_bus;
    std::optional<test::ClockedManager> m_manager;
    std::optional<WebServiceComponent> m_component;
};

// Each failed sign-in once let the next call sign in again: 77 sign-ins in 75 s.
TEST_F(SignInPaceTest, AHostAskingEverySecondSignsInAfterPausesThatGrow) {
    struct Case {
        char const* name;
        testbed::Fault fault;
        std::uint64_t timeoutMs;
    };
    Case const cases[] = {
        {"the service answers an error", {.path = "/ruvaV2/authentication", .status = 500}, kWebServiceTimeoutMs},
        // Short, so that each sign-in ends by its time-out soon; long enough for a TLS
        // handshake on a busy machine under a sanitizer.
        {"the service never answers",
         {.path = "/ruvaV2/authentication", .action = testbed::FaultAction::StallAfter},
         1000},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        build(c.timeoutMs);
        bed().setFault(c.fault);
        ASSERT_EQ(m_loop.run(m_component->startAuthentication()), AuthenticationOutcome::Failed);

        std::vector<std::int64_t> signedInAt{0};
        for (std::int64_t second = 1; second < 75; ++second) {
            m_manager->clock = test::kClockStart + second;
            auto const before = signIns();
            auto const answer =
                m_loop.run(authorizedWebServiceCall(*m_component, HelloRequest{}, &m_root, IpFamily::Unspecified));
            ASSERT_TRUE(answer && !*answer) << second;
            if (signIns() != before)
                signedInAt.push_back(second);
        }
        EXPECT_EQ(signedInAt, (std::vector<std::int64_t>{0, 2, 6, 14, 30, 60}));
        EXPECT_EQ(signIns(), signedInAt.size()) << "one request each";
    }
}

}  // namespace
}  // namespace korvi::web_service
