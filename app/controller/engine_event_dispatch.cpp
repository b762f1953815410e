#include <QCoreApplication>
#include <QTime>
#include <algorithm>
#include <array>

#include "base/allocator_arenas.h"
#include "controller/application_controller.h"
#include "controller/browse_stream_events.h"
#include "controller/controller_front_end.h"
#include "controller/environment_events.h"
#include "controller/results_events.h"
#include "controller/speed_event_handlers.h"
#include "part_hosts/phase_bar_host.h"

// Each engine event code goes to its group's handlers, which update the pages,
// the bars and the overlay; codes of no group are only recorded.

namespace {

constexpr std::uint32_t code(korvi::EventType type) {
    return static_cast<std::uint32_t>(type);
}

// The steps whose interruption is a web-service or connection failure worth telling.
constexpr std::array<std::uint32_t, 15> kReportedInterruptSteps = {
    31100, 32030, 32400, 33030, 33400, 34010, 34420, 35000, 35300, 36000, 36100, 36120, 36200, 36300, 36720};

bool hasResultsPageKind(korvi::TestType type) {
    auto const value = static_cast<int>(type);
    return value == 4 || value == 5 || value == 6 || value == 7;
}

}  // namespace

void ApplicationController::receiveFromEngine(std::uint32_t eventCode) {
    m_frontEnd.appendLog(QStringLiteral("[") + QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz")) +
                         QStringLiteral("] Received event: ") + QString::number(eventCode));
    auto& facade = korvi::Engine::getInstance();
    switch (eventCode) {
    case code(korvi::EventType::KorviEventEngineStart):
        m_frontEnd.setVersion(QStringLiteral("v") + QString::fromStdString(facade.info().app().appVersion()), {});
        initializeAC_nextStep(QStringLiteral("_KorviEventEngineStart_"));
        break;
    case code(korvi::EventType::KorviEventEngineStop):
        showAppError(KorviAppErrorEngineStop, kNoEngineEvent);
        QCoreApplication::quit();
        break;
    case code(korvi::EventType::KorviEventEngineCriticalError):
        showEngineCriticalError(static_cast<std::uint16_t>(facade.errorCode()));
        break;
    case 30100:
        if (auto const test = facade.test()) {
            browseDisabled = false;
            streamDisabled = false;
            m_frontEnd.setInfosActive(true);
            if (hasResultsPageKind(test->config().type()))
                m_frontEnd.rebuildResultsPage();
            testRunning = true;
        }
        break;
    case 30300:
        testRunning = false;
        giveBackFreeMemorySoon();
        // A cancelled or failed test shows no result to reset the top bar, and a
        // pointer that entered the stop button while the test was ending left it
        // there: with no test left, it is the menu button again.
        topBarForEvent(code(korvi::EventType::KorviEventNone));
        break;
    case 30500:
        if (auto const test = facade.test()) {
            m_frontEnd.setInfosActive(false);
            if (test->interruptEvent() == korvi::EventType::KorviEventAppForceCancelTest) {
                m_frontEnd.display(OverlayKind::Toast, m_frontEnd.text("TestCanceled"), OverlayClose::ReturnToPrevious);
                // The window is going: the previous event stays the last one handled.
                if (m_frontEnd.isClosing())
                    return;
            } else if (auto const step = static_cast<std::uint32_t>(test->interruptStep());
                       std::ranges::find(kReportedInterruptSteps, step) != kReportedInterruptSteps.end()) {
                showAppError(KorviAppErrorNetworkWsError, step);
            }
        }
        break;
    case 30600:
        showAppError(KorviAppErrorEngineDisabled, kNoEngineEvent);
        if (lastEngineEvent == 35010)
            browseDisabled = true;
        else if (lastEngineEvent == 36010)
            streamDisabled = true;
        // The results page: a disabled part hides its share and compare tabs.
        hideResultsShareAndCompare();
        break;
    case 40020:
        showAppError(KorviAppErrorEngineAuthorizationFailure, kNoEngineEvent);
        break;
    // Speed test and server pool events.
    case 31000:
    case 31010:
    case 31020:
    case 31100:
    case 31110:
    case 31140:
    case 32030:
    case 32050:
    case 32100:
    case 32110:
    case 32400:
    case 32410:
    case 32500:
    case 33000:
    case 33030:
    case 33050:
    case 33100:
    case 33110:
    case 33400:
    case 33410:
    case 33500:
    case 34000:
    case 34100:
    case 34400:
    case 34410:
    case 34500:
        handleSpeedEvent(*this, m_frontEnd, eventCode);
        break;
    // The browse and streaming test events.
    case 35000:
    case 35010:
    case 35420:
    case 35500:
    case 35600:
    case 36000:
    case 36010:
    case 36100:
    case 36130:
    case 36140:
    case 36200:
    case 36230:
    case 36300:
    case 36400:
    case 36410:
    case 36420:
    case 36500:
    case 36700:
    case 36730:
    case 36740:
    case 36800:
        handleBrowseStreamEvent(*this, m_frontEnd, eventCode);
        break;
    // The end of a test and the environment the engine watches.
    case 37000:
    case 37100:
    case 37110:
    case 37210:
    case 37220:
    case 37320:
        if (!handleResultsEvent(*this, m_frontEnd, eventCode))
            return;
        break;
    case 23000:
    case 24000:
    case 26000:
    case 26020:
    case 26100:
    case 27100:
    case 27200:
    case 27210:
    case 27300:
    case 27400:
    case 27410:
    case 27420:
    case 27440:
    case 27700:
        handleEnvironmentEvent(*this, m_frontEnd, eventCode);
        break;
    default:
        break;
    }
    lastEngineEvent = eventCode;
}
