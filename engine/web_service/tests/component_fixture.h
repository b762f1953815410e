#pragma once

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/settings/engine_settings.h"
#include "runtime/events/event_bus.h"
#include "web_service/authenticator.h"
#include "web_service/tests/fake_authenticator.h"
#include "web_service/tests/stand_in.h"
#include "web_service/web_service_component.h"

namespace korvi::web_service::test {

// A component on the stand-in: the general address overridden by its HTTPS listener,
// the infrastructure check on its check listener.
class ComponentTest : public StandInTest {
protected:
    void SetUp() override {
        StandInTest::SetUp();
        m_settings.info.app.appPlatform = "desktop";
        m_settings.info.app.appVersion = "2.0.1";
        m_settings.info.app.engineVersion = "4.15.11.1";
        m_settings.appId = "korvi.desktop";
        build(std::nullopt);
    }

    void build(std::optional<IpFamily> localFamilies, std::uint64_t timeoutMs = kWebServiceTimeoutMs,
               std::optional<std::string> overrideUrl = std::nullopt) {
        m_component.reset();
        m_component.emplace(m_settings, m_bus, m_authenticator, localFamilies, timeoutMs,
                            overrideUrl ? overrideUrl : bed().url(testbed::kHttps, "/ruvaV2"),
                            Url::parse(bed().url(testbed::kCheck, "/check.json")).value(), &m_root);
    }

    WebServiceComponent& component() { return *m_component; }

    // A token the stand-in knows, from one authentication exchange.
    std::string token() {
        auto const result = m_loop.run(component().authenticate());
        EXPECT_TRUE(result && *result) << "no token";
        return result && *result ? (*result)->token : std::string();
    }

    // Requests that reached a path of the stand-in.
    std::size_t requestsTo(std::string_view path) {
        std::size_t count = 0;
        for (auto const& request : bed().requests())
            count += request.path == path;
        return count;
    }

    model::EngineSettings m_settings;
    events::EventBus m_bus;
    FakeAuthenticator m_authenticator;
    std::optional<WebServiceComponent> m_component;
};

}  // namespace korvi::web_service::test
