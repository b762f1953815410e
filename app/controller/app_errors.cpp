#include <QColor>
#include <QDebug>

#include "controller/account_client.h"
#include "controller/application_controller.h"
#include "controller/controller_front_end.h"
#include "shell/display_helpers.h"

namespace {

QString withFirstPlaceholder(QString text, QString const& value) {
    if (auto const at = text.indexOf(QLatin1String("%1")); at >= 0)
        text.replace(at, 2, value);
    return text;
}

}  // namespace

void ApplicationController::showAppError(int code, std::uint32_t eventCode) {
    m_frontEnd.setInfosActive(false);
    auto const unexpected = [&] {
        return withFirstPlaceholder(m_frontEnd.text("unexpected_error_occured"),
                                    QStringLiteral("AE") + QString::number(code));
    };
    switch (code) {
    case KorviAppErrorNone:
    case KorviAppErrorEngineAuthorizationFailure:
    case KorviAppErrorEngineInitializationFailure:
    case KorviAppErrorEngineStop:
    case KorviAppErrorNoGdprHelloFailed:
        m_frontEnd.display(3, unexpected(), false, false);
        m_frontEnd.setupActionButton(code);
        break;
    case KorviAppErrorNoGdprNoNetwork:
        m_frontEnd.display(1, unexpected(), false, false);
        m_frontEnd.setupActionButton(code);
        break;
    case KorviAppErrorSynchroError:
        m_frontEnd.display(1, unexpected(), false, false);
        break;
    case KorviAppErrorNetworkWsError:
        if (eventCode == kNoEngineEvent) {
            m_frontEnd.display(1, unexpected(), false, false);
        } else {
            auto const text = cancelText();
            qInfo().noquote() << text;
            m_frontEnd.display(1, text, true, false);
        }
        break;
    case KorviAppErrorNoGdprAuthenticationFailed:
    case KorviAppErrorNoGdprHelloNoVersion:
        m_frontEnd.display(2, m_frontEnd.text("CancelTestError"), false, false);
        break;
    case KorviAppErrorEngineDisabled:
        m_frontEnd.display(8, m_frontEnd.text("testui_v2_test_disabled"), false, false);
        break;
    default:
        break;
    }
}

QString ApplicationController::cancelText() const {
    auto const base = m_frontEnd.text("cancel_unexpected_error");
    auto const test = korvi::Engine::getInstance().test();
    if (!test)
        return base;
    auto const status = m_frontEnd.text(testStatusToText(static_cast<int>(test->globalStatus())).toUtf8().constData());
    auto const saved = withFirstPlaceholder(m_frontEnd.text("TestSavedWithStatus", true), status);
    return htmlToPlainText(base) + QStringLiteral("<br/>") + htmlToPlainText(saved);
}

void ApplicationController::showEngineCriticalError(std::uint16_t) {
    m_frontEnd.showLogo();
}

void ApplicationController::showSignInFailure() {
    m_frontEnd.display(1, m_frontEnd.text("CantSignIn"), false, false);
}

void ApplicationController::registerFinished(bool, QString const&) {
    // The account page reports the outcome; it comes with the account issue.
}

void ApplicationController::showContactResult(bool success) {
    if (success) {
        m_frontEnd.setCurrentPageId(0);
        auto const toast = QStringLiteral("<font size=\"12\" color=\"") + colorName(QColor(148, 193, 28)) +
            QStringLiteral("\">") + m_frontEnd.text("ContactSent") + QStringLiteral("</font><br/><br/>") +
            m_frontEnd.text("ContactResponse");
        m_frontEnd.display(5, toast, true, false);
    } else {
        showAppError(KorviAppErrorEngineAuthorizationFailure, kNoEngineEvent);
    }
    m_frontEnd.setTitle(QString());
}

bool ApplicationController::checkGDPRexist() {
    if (!m_frontEnd.userValue(QStringLiteral("GDPR")).isEmpty())
        return true;
    if (!webService->checkConnectivity())
        showAppError(KorviAppErrorNoGdprNoNetwork, kNoEngineEvent);
    return false;
}

void ApplicationController::updateUser(QString const& name, int tests, int testsOnDevice) {
    auto const* answer = webService->helloAnswer();
    if (answer && answer->user)
        m_frontEnd.setCrashReportUser(QString::number(answer->user->id), answer->user->name, answer->user->email);
    else
        m_frontEnd.setCrashReportUser(QString(), name, QString());
    m_frontEnd.setUserCard(name, tests, testsOnDevice);
}

void ApplicationController::loginFinished(bool success) {
    auto const* answer = webService->helloAnswer();
    if (!success || !answer || !answer->user)
        return;
    updateUser(answer->user->name, answer->user->stats.tests, answer->user->stats.testsOnDevice);
    m_frontEnd.showPage(5, false);
}

void ApplicationController::countFinishedTest(int testType) {
    auto* answer = webService->helloAnswer();
    if (!answer || !answer->user)
        return;
    auto& stats = answer->user->stats;
    ++stats.tests;
    ++stats.testsOnDevice;
    switch (testType) {
    case 4:
        ++stats.testsSpeed;
        ++stats.testsOnDeviceSpeed;
        break;
    case 5:
        ++stats.testsBrowse;
        ++stats.testsOnDeviceBrowse;
        break;
    case 6:
        ++stats.testsStream;
        ++stats.testsOnDeviceStream;
        break;
    case 7:
        ++stats.testsFull;
        ++stats.testsOnDeviceFull;
        break;
    default:
        break;
    }
    updateUser(answer->user->name, stats.tests, stats.testsOnDevice);
}
