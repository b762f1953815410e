#include "controller/speed_event_handlers.h"

#include <QList>

#include "api/engine.h"
#include "base/display_helpers.h"
#include "base/page_registry.h"
#include "controller/application_controller.h"
#include "controller/controller_front_end.h"
#include "controller/speed_event_texts.h"
#include "part_hosts/phase_bar_host.h"
#include "part_hosts/pool_list_host.h"
#include "part_hosts/speed_page_host.h"

namespace {

// More pools than this already held keep the list in use when a refresh fails.
constexpr std::size_t kPoolsKeptOnError = 100;

SpeedPageHost* speedPage() {
    return PageRegistry::host<SpeedPageHost>(RegistryEntry::PageSpeedTest);
}

QString latencyText(double value) {
    return formatNumberDigits(7, true, QStringLiteral("right"), value);
}

QString rateText(double value) {
    return formatNumberDigits(5, true, QStringLiteral("right"), value);
}

std::optional<korvi::TestSpeed> runningSpeed() {
    auto const test = korvi::Engine::getInstance().test();
    return test ? test->speed() : std::nullopt;
}

std::optional<korvi::TestConfig> runningConfig() {
    auto const test = korvi::Engine::getInstance().test();
    return test ? std::optional(test->config()) : std::nullopt;
}

void poolEvent(ApplicationController& controller, ControllerFrontEnd& frontEnd, std::uint32_t code) {
    SpeedPageHost* const page = speedPage();
    PoolListHost* const list = page ? page->serverList() : nullptr;
    if (controller.appAction != ApplicationController::List || !list)
        return;
    auto const pools = korvi::Engine::getInstance().info().serversPoolsList();
    if (code == 31000) {
        list->setPools(QList<korvi::InfoPool>(pools.begin(), pools.end()));
        list->setLoading(true);
        list->fillList();
        frontEnd.display(OverlayKind::Close,
                         QStringLiteral("from appc.receiveFromEngine KorviEventTestSpeedServersPoolsReady"),
                         OverlayClose::Stay);
        list->setMessage(frontEnd.text("MapsRetreivingInfo") + QStringLiteral("\n") + QString::number(pools.size()));
        return;
    }
    if (code == 31020 && pools.size() <= kPoolsKeptOnError) {
        page->closeChooseServer();
        frontEnd.display(OverlayKind::Close,
                         QStringLiteral("from appc.receiveFromEngine KorviEventTestSpeedServersPoolsError"),
                         OverlayClose::Stay);
        frontEnd.display(OverlayKind::Toast, frontEnd.text("GetPoolError"), OverlayClose::Stay);
        return;
    }
    list->setLoading(false);
    list->rebuild();
}

void configReady(ControllerFrontEnd& frontEnd) {
    frontEnd.display(OverlayKind::Close,
                     QStringLiteral("from appc.receiveFromEngine KorviEventTestSpeedGetConfigReady"),
                     OverlayClose::Stay);
    auto const speed = runningSpeed();
    SpeedPageHost* const page = speedPage();
    if (!speed || !page)
        return;
    QStringList const texts = poolInfoText(speed->pool());
    if (texts.size() > 6)
        page->showServer(texts[0], texts[1], texts[2], texts[3], texts[4], texts[5], texts[6] == QLatin1String("1"));
}

void downloadReady(SpeedPageHost& page) {
    auto const speed = runningSpeed();
    auto const download = speed ? speed->download() : std::nullopt;
    if (!download)
        return;
    page.downloadStatsReady(rateText(download->peak()), rateText(download->averageExcludingSlowStart()),
                            transferStatText(download->tcpPacketLoss()), transferStatText(download->tcpLoadedLatency()),
                            transferStatText(download->tcpLoadedJitter()));
}

void uploadReady(SpeedPageHost& page) {
    auto const speed = runningSpeed();
    auto const upload = speed ? speed->upload() : std::nullopt;
    if (!upload)
        return;
    page.uploadStatsReady(rateText(upload->peak()), rateText(upload->averageExcludingSlowStart()),
                          transferStatText(upload->tcpLoadedLatency()), transferStatText(upload->tcpLoadedJitter()));
}

void newLatencySamples(SpeedPageHost* page) {
    auto const speed = runningSpeed();
    auto const latency = speed ? speed->latency() : std::nullopt;
    if (!latency || !page)
        return;
    std::vector<double> values;
    for (auto const& sample : latency->samples())
        values.push_back(sample.latency());
    page->latencyNewSample(values);
}

void latencyReady(SpeedPageHost& page) {
    auto const speed = runningSpeed();
    auto const latency = speed ? speed->latency() : std::nullopt;
    if (!latency)
        return;
    page.latencyStatsReady(latencyText(latency->minimum()), latencyText(latency->average()),
                           latencyText(latency->jitter()));
}

void newBitrateSamples(SpeedPageHost* page, bool download, ControllerFrontEnd& frontEnd) {
    auto const speed = runningSpeed();
    if (!speed || !page)
        return;
    page->setPhaseText(frontEnd.text(download ? "DataReception" : "DataUpload"));
    if (download) {
        if (auto const phase = speed->download())
            page->bitrateNewSample(phase->samples());
    } else if (auto const phase = speed->upload()) {
        page->bitrateNewSample(phase->samples());
    }
}

}  // namespace

void handleSpeedEvent(ApplicationController& controller, ControllerFrontEnd& frontEnd, std::uint32_t code) {
    SpeedPageHost* const page = speedPage();
    switch (code) {
    case 31000:
    case 31010:
    case 31020:
        poolEvent(controller, frontEnd, code);
        return;
    case 31100:
        if (page)
            page->setPhaseText(frontEnd.text("GetServerConfig"));
        return;
    case 31110:
        configReady(frontEnd);
        return;
    case 31140:
        controller.showAppError(ApplicationController::KorviAppErrorNetworkWsError, 31140);
        return;
    case 32030:
        if (page) {
            page->setPhaseText(frontEnd.text("ServerConnection"));
            if (auto const config = runningConfig())
                page->transferConnect(config->speed().download().duration(), QStringLiteral("download"));
            page->downloadConnect();
        }
        topBarForEvent(code);
        return;
    case 33030:
        topBarForEvent(code);
        if (page) {
            if (auto const config = runningConfig())
                page->transferConnect(config->speed().upload().duration(), QStringLiteral("upload"));
            page->setPhaseText(frontEnd.text("ServerConnection"));
            page->uploadConnect();
        }
        return;
    case 32050:
        topBarForEvent(code);
        if (page) {
            page->setPhaseText(frontEnd.text("CachingData"));
            page->downloadSlowStartPeriod();
        }
        return;
    case 33050:
        if (page) {
            page->setPhaseText(frontEnd.text("CachingData"));
            page->uploadSlowStartPeriod();
        }
        topBarForEvent(code);
        return;
    case 32100:
    case 33100:
        topBarForEvent(code);
        if (page) {
            page->setPhaseText(frontEnd.text(code == 32100 ? "DataReception" : "DataUpload"));
            code == 32100 ? page->downloadRegularPeriod() : page->uploadRegularPeriod();
        }
        return;
    case 32110:
    case 33110:
        newBitrateSamples(page, code == 32110, frontEnd);
        return;
    case 32400:
    case 33400:
        topBarForEvent(code);
        if (page)
            code == 32400 ? page->downloadStats() : page->uploadStats();
        return;
    case 32410:
        if (page)
            downloadReady(*page);
        return;
    case 33410:
        if (page)
            uploadReady(*page);
        return;
    case 32500:
        if (page)
            page->downloadPause();
        return;
    case 33500:
        if (page)
            page->uploadPause();
        return;
    case 33000:
        if (page)
            page->uploadDataGeneration();
        return;
    case 34000:
        if (page && runningSpeed()) {
            if (auto const config = runningConfig())
                page->latencyStart(config->speed().latency().samples());
            page->latencyStartSample();
        }
        return;
    case 34100:
        topBarForEvent(code);
        newLatencySamples(page);
        return;
    case 34400:
        if (page)
            page->latencyStats();
        return;
    case 34410:
        topBarForEvent(code);
        if (page)
            latencyReady(*page);
        return;
    case 34500:
        if (page)
            page->latencyPause();
        if (controller.testKind == ApplicationController::Full) {
            frontEnd.slidePage(0);
            frontEnd.switchToPage(PageIds::BrowsePage);
        }
        return;
    default:
        return;
    }
}
