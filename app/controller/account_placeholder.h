#pragma once

#include <utility>

#include "controller/account_client.h"

class ApplicationController;

// Stands in for the account web-service client until it exists: every request
// is answered at once as an empty successful answer would be. Online,
// authenticated, a hello without a user, a configuration with no consent
// version and no new version.
class AccountPlaceholder final : public AccountClient {
public:
    explicit AccountPlaceholder(ApplicationController& controller) : m_controller(controller) {}

    bool checkConnectivity() override { return true; }
    void startAuthentication() override;
    void hello() override;
    void getAppConfig() override;
    void synchronizeHistory(QString const& action, std::vector<std::uint64_t> const& ids) override;

    // The configuration the next getAppConfig answers, e.g. a consent version
    // to accept; by default none.
    void setAppConfig(AppConfigAnswer config) { m_nextConfig = std::move(config); }

    HelloAnswer* helloAnswer() override { return m_hello ? &*m_hello : nullptr; }
    std::optional<AppConfigAnswer> appConfig() const override { return m_config; }

private:
    ApplicationController& m_controller;
    std::optional<HelloAnswer> m_hello;
    std::optional<AppConfigAnswer> m_config;
    AppConfigAnswer m_nextConfig;
};
