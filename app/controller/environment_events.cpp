#include "controller/environment_events.h"

#include <QTimer>

#include "controller/application_controller.h"
#include "controller/controller_front_end.h"
#include "menus/front_of_all.h"
#include "pages/tests/page_speed_test.h"
#include "shell/page_registry.h"
#include "web_service/account_host.h"

namespace {

// The notice waits this long after the overlay closed: the engine reports the
// interruption meanwhile and the notice can name the test's status.
constexpr int kNoticeDelayMs = 500;

void noticeNetworkLoss(ApplicationController& controller, QString const& key) {
    if (auto* front = PageRegistry::find<FrontOfAll>(RegistryEntry::FrontOfAll))
        front->kill();
    QTimer::singleShot(kNoticeDelayMs, &controller,
                       [&controller, key] { controller.testAbortedNetworkUnavailable(key); });
}

void networkUnavailable(ApplicationController& controller, ControllerFrontEnd& frontEnd) {
    if (controller.testsActive()) {
        noticeNetworkLoss(controller, QStringLiteral("NoConnection"));
        return;
    }
    if (controller.appAction != ApplicationController::List)
        return;
    auto* speedPage = PageRegistry::find<PageSpeedTest>(RegistryEntry::PageSpeedTest);
    // A list already drawn stays usable offline.
    if (speedPage && speedPage->serverList())
        return;
    if (speedPage)
        speedPage->closeChooseServer();
    frontEnd.display(5, frontEnd.text("GetPoolError"), true, false);
}

}  // namespace

DeviceTexts deviceTexts(korvi::Device const& device) {
    QString system = QString::fromStdString(device.systemModel());
    QString const brand = QString::fromStdString(device.systemBrand());
    if (!system.isEmpty() && !brand.isEmpty())
        system += QStringLiteral(" / ");
    system += brand;
    return {system,
            QString::fromStdString(device.kernelType()) + QStringLiteral(" / ") +
                QString::fromStdString(device.kernelVersion())};
}

void handleEnvironmentEvent(ApplicationController& controller, ControllerFrontEnd& frontEnd, std::uint32_t code) {
    switch (code) {
    case 24000:
        if (auto* host = dynamic_cast<AccountHost*>(controller.webService))
            host->handleLocationEvent();
        break;
    case 26020:
        if (korvi::Engine::getInstance().test() && controller.testsActive())
            noticeNetworkLoss(controller, QStringLiteral("NoConnection"));
        break;
    case 26000:
        networkUnavailable(controller, frontEnd);
        break;
    case 27100:
    case 27200:
    case 27210:
    case 27300:
    case 27700:
    case 27400:
    case 27410:
    case 27420:
    case 27440:
        if (controller.testsActive())
            noticeNetworkLoss(controller, QStringLiteral("CancelNetworkChanged"));
        break;
    default:
        break;
    }
}
