// An account side that answers every start-up request at once, for the tests of
// the window and its overlays, which are not about the web service.
#pragma once

#include <QString>
#include <memory>

#include "controller/account_client.h"
#include "controller/application_controller.h"
#include "shell/main_window.h"
#include "web_service/models/hello_messages.h"
#include "web_service/models/service_messages.h"

// Online, authenticated, a hello without a user, and the configuration given.
class AnsweringAccount final : public AccountClient {
public:
    AnsweringAccount(ApplicationController& controller, QString const& eulaVersion, QString const& newVersion)
        : m_controller(controller), m_eulaVersion(eulaVersion), m_newVersion(newVersion) {}

    void checkConnectivity(std::function<void(bool)> answer) override { answer(true); }
    void startAuthentication() override {
        m_controller.initializeAC_nextStep(QString::fromLatin1(kAuthenticationDoneNotice));
    }
    void hello() override {
        m_hello = std::make_unique<M_HelloResponseApp>();
        m_controller.initializeAC_nextStep(QStringLiteral("HelloResponse"));
    }
    void getAppConfig() override {
        m_config = std::make_unique<M_GetAppConfigResponse>();
        m_config->setEULAVersion(m_eulaVersion);
        m_config->NewApp()->setVersion(m_newVersion);
        m_controller.initializeAC_nextStep(QStringLiteral("GetAppConfig"));
    }
    void synchronizeHistory(QString const&, std::vector<std::uint64_t> const&) override {}
    M_HelloResponseApp* helloResponse() override { return m_hello.get(); }
    M_GetAppConfigResponse* appConfigResponse() override { return m_config.get(); }

private:
    ApplicationController& m_controller;
    QString m_eulaVersion;
    QString m_newVersion;
    std::unique_ptr<M_HelloResponseApp> m_hello;
    std::unique_ptr<M_GetAppConfigResponse> m_config;
};

// Gives the window's controller such an account side for as long as the window lives.
inline void answerAccountAtOnce(MainWindow& window, QString const& eulaVersion = {}, QString const& newVersion = {}) {
    auto* account = new AnsweringAccount(*window.controller(), eulaVersion, newVersion);
    window.controller()->webService = account;
    QObject::connect(&window, &QObject::destroyed, [account] { delete account; });
}
