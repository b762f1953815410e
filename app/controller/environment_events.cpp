#include "controller/environment_events.h"

#include <QTimer>

#include "base/page_registry.h"
#include "controller/account_client.h"
#include "controller/application_controller.h"
#include "controller/controller_front_end.h"
#include "controller/hardware_feed.h"
#include "part_hosts/bottom_bar_host.h"
#include "part_hosts/hardware_panel_host.h"
#include "part_hosts/pool_list_host.h"
#include "part_hosts/speed_page_host.h"
#include "web_service/account_host.h"

namespace {

// The notice waits this long after the overlay closed: the engine reports the
// interruption meanwhile and the notice can name the test's status.
constexpr int kNoticeDelayMs = 500;

void noticeNetworkLoss(ApplicationController& controller, ControllerFrontEnd& frontEnd, QString const& key) {
    frontEnd.display(OverlayKind::Close, QStringLiteral("from FrontOfAll::kill"), OverlayClose::Stay);
    QTimer::singleShot(kNoticeDelayMs, &controller,
                       [&controller, key] { controller.testAbortedNetworkUnavailable(key); });
}

void networkUnavailable(ApplicationController& controller, ControllerFrontEnd& frontEnd) {
    if (controller.testsActive()) {
        noticeNetworkLoss(controller, frontEnd, QStringLiteral("NoConnection"));
        return;
    }
    if (controller.appAction != ApplicationController::List)
        return;
    auto* speedPage = PageRegistry::host<SpeedPageHost>(RegistryEntry::PageSpeedTest);
    // A list already drawn stays usable offline.
    if (speedPage && speedPage->serverList() && speedPage->serverList()->rowCount() >= 1)
        return;
    if (speedPage)
        speedPage->closeChooseServer();
    frontEnd.display(OverlayKind::Toast, frontEnd.text("GetPoolError"), OverlayClose::ReturnToPrevious);
}

void showDevice(korvi::Device const& device) {
    auto const utf8 = [](std::string const& text) { return QString::fromStdString(text); };
    DeviceTexts const texts = deviceTexts(device);
    if (auto* view = PageRegistry::host<HardwarePanelHost>(RegistryEntry::HardwareInfos))
        view->setSystem(utf8(device.osType()), utf8(device.os()), utf8(device.osVersion()), texts.kernel,
                        utf8(device.cpuModel()), utf8(device.cpuArchitecture()), device.cpuAesSupport(), device.ram(),
                        device.cpuCores(), device.cpuFrequency(), texts.system);
    if (auto* bar = PageRegistry::host<BottomBarHost>(RegistryEntry::RootMenuBottom))
        bar->setDevice(utf8(device.os()), utf8(device.osVersion()), texts.kernel, utf8(device.KorviHashtag()));
}

}  // namespace

DeviceTexts deviceTexts(korvi::Device const& device) {
    return {systemNameText(QString::fromStdString(device.systemModel()), QString::fromStdString(device.systemBrand())),
            kernelText(QString::fromStdString(device.kernelType()), QString::fromStdString(device.kernelVersion()))};
}

void handleEnvironmentEvent(ApplicationController& controller, ControllerFrontEnd& frontEnd, std::uint32_t code) {
    switch (code) {
    case 23000:
        showDevice(korvi::Engine::getInstance().device());
        break;
    case 24000:
        if (auto* host = dynamic_cast<AccountHost*>(controller.webService))
            host->handleLocationEvent();
        break;
    case 26100:
        controller.updateNetworkInfo();
        break;
    case 26020:
        controller.updateNetworkInfo();
        if (korvi::Engine::getInstance().test() && controller.testsActive())
            noticeNetworkLoss(controller, frontEnd, QStringLiteral("NoConnection"));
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
            noticeNetworkLoss(controller, frontEnd, QStringLiteral("CancelNetworkChanged"));
        break;
    default:
        break;
    }
}
