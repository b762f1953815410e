#include "controller/account_service.h"

#include "api/engine.h"
#include "controller/application_controller.h"
#include "controller/controller_front_end.h"
#include "menus/root_menu_bottom.h"
#include "pages/servers/coos_tooltip.h"
#include "shell/application_setting.h"
#include "shell/page_registry.h"
#include "web_service/authentication_controller_app.h"
#include "web_service/service_hosts.h"
#include "web_service/web_service_controller_app.h"

AccountService::AccountService(ApplicationController& controller, ControllerFrontEnd& frontEnd,
                               QString const& tokenFile)
    : m_controller(controller),
      m_frontEnd(frontEnd),
      m_webService(new WebServiceControllerApp(*this, connectivityProbeHost(), &controller)),
      m_authentication(new AuthenticationControllerApp(&controller, *m_webService, tokenFile)) {
    m_webService->setTokenController(m_authentication);
}

void AccountService::checkConnectivity(std::function<void(bool)> answer) {
    m_webService->checkConnectivity(std::move(answer));
}

void AccountService::startAuthentication() {
    m_authentication->startProcess();
}

void AccountService::hello() {
    m_webService->hello(QString(), QString());
    handleLocationEvent();
}

void AccountService::getAppConfig() {
    m_webService->getAppConfig();
}

void AccountService::synchronizeHistory(QString const& action, std::vector<std::uint64_t> const& ids) {
    m_webService->synchronizeHistory(action, ids);
}

M_HelloResponseApp* AccountService::helloResponse() {
    return m_webService->helloResponse.get();
}

M_GetAppConfigResponse* AccountService::appConfigResponse() {
    return m_webService->appConfigResponse.get();
}

void AccountService::initializeAC_nextStep(QString const& notice) {
    m_controller.initializeAC_nextStep(notice);
}

bool AccountService::initStepsDone() const {
    return m_controller.initStepsDone();
}

void AccountService::repeatInitStep() {
    m_controller.repeatInitStep();
}

int AccountService::appAction() const {
    return m_controller.appAction;
}

void AccountService::showAppError(int code) {
    m_controller.showAppError(code, kNoEngineEvent);
}

void AccountService::showSignInFailure() {
    m_controller.showSignInFailure();
}

void AccountService::checkGDPRexist(std::function<void(bool)> answer) {
    m_controller.checkGDPRexist(std::move(answer));
}

void AccountService::loginFinished(bool success) {
    m_controller.loginFinished(success);
}

void AccountService::showContactResult(bool success) {
    m_controller.showContactResult(success);
}

void AccountService::registerFinished(bool success, QString const& errorText) {
    m_controller.registerFinished(success, errorText);
}

void AccountService::importResults(QString const& replyText) {
    m_controller.importResults(replyText);
}

void AccountService::reloadHistoryPage() {
    m_frontEnd.reloadHistoryPage();
}

void AccountService::selectHistoryMenu() {
    m_frontEnd.selectHistoryMenu();
}

void AccountService::handleLocationEvent() {
    // The address still missing: the engine's location's, else the one the user chose.
    auto& web = *m_webService;
    if (web.autoAddress.isEmpty()) {
        if (auto const location = korvi::Engine::getInstance().location())
            web.reverseGeocode(false, location->latitude(), location->longitude());
    } else if (web.manualAddress.isEmpty() && userValue(QStringLiteral("autoGeo")) == QLatin1String("false")) {
        web.reverseGeocode(true, userValue(QStringLiteral("lat")).toDouble(),
                           userValue(QStringLiteral("lng")).toDouble());
    }
}

void AccountService::drawReverseGeocode(bool automatic) {
    m_controller.drawReverseGeocode(automatic);
}

void AccountService::setBottomLocation(QString const& location, QString const& method) {
    if (auto* bar = PageRegistry::find<RootMenuBottom>(RegistryEntry::RootMenuBottom))
        bar->setLocation(location, method);
}

QString AccountService::locationSource() const {
    auto const* tooltip = PageRegistry::find<CoosTooltip>(RegistryEntry::CoosTooltip);
    return tooltip ? tooltip->locationSource() : QString();
}

void AccountService::setEngineLocation(double latitude, double longitude) {
    korvi::Engine::getInstance().setLocation(latitude, longitude);
}

void AccountService::display(int kind, QString const& text, bool flag, bool flag2) {
    m_frontEnd.display(kind, text, flag, flag2);
}

QString AccountService::userValue(QString const& key) const {
    return m_frontEnd.userValue(key);
}

QString AccountService::text(char const* key) const {
    return m_frontEnd.text(key);
}

QString AccountService::languageCode() const {
    return m_controller.settings ? m_controller.settings->currentLanguage() : QStringLiteral("en");
}

bool AccountService::engineActive() const {
    return korvi::Engine::getInstance().active();
}

std::uint8_t AccountService::defaultIpStack() const {
    auto const stack = korvi::Engine::getInstance().network().ipDefaultStack();
    return stack == 4 || stack == 6 ? static_cast<std::uint8_t>(stack) : 0;
}
