#include "controller/browse_stream_events.h"

#include <QGridLayout>

#include "base/display_helpers.h"
#include "base/page_ids.h"
#include "base/page_registry.h"
#include "controller/application_controller.h"
#include "controller/controller_front_end.h"
#include "part_hosts/browse_page_host.h"
#include "part_hosts/phase_bar_host.h"
#include "part_hosts/stream_page_host.h"

namespace {

// The browse progress counts this many addresses a test.
constexpr int kBrowseCards = 5;

BrowsePageHost* browsePage() {
    return PageRegistry::host<BrowsePageHost>(RegistryEntry::PageBrowseTest);
}

StreamPageHost* streamingPage() {
    return PageRegistry::host<StreamPageHost>(RegistryEntry::PageStreamingTest);
}

bool framesShown(ApplicationController const& controller) {
    return controller.appAction == ApplicationController::Test;
}

void browseConfigReady(ApplicationController const& controller, ControllerFrontEnd& frontEnd) {
    BrowsePageHost* const page = browsePage();
    if (page)
        page->showStatus(false, framesShown(controller), frontEnd.text("GetServerConfig"));
    topBarForEvent(35010);
    auto const test = korvi::Engine::getInstance().test();
    if (!page || !test)
        return;
    std::vector<std::string> const& urls = test->config().browse().urls();
    if (urls.empty())
        return;
    QStringList list;
    for (std::string const& url : urls)
        list << QString::fromStdString(url);
    page->setUrls(list);
}

void browseSample(ApplicationController const& controller) {
    auto const test = korvi::Engine::getInstance().test();
    if (!test || !test->browse())
        return;
    std::vector<std::uint32_t> loadingTimes;
    std::vector<double> rates;
    QStringList statuses;
    for (korvi::TestBrowseSample const& sample : test->browse()->samples()) {
        loadingTimes.push_back(sample.loadingTime());
        rates.push_back(sample.performanceRate());
        statuses << testStatusToText(static_cast<int>(sample.status()));
    }
    BrowsePageHost* const page = browsePage();
    if (!page)
        return;
    auto const count = static_cast<double>(rates.size());
    page->setUrlSample(std::move(loadingTimes), std::move(rates), statuses, controller.browseDisabled);
    page->setProgress(count * 100 / kBrowseCards);
}

void browsePause(ControllerFrontEnd& frontEnd) {
    auto const test = korvi::Engine::getInstance().test();
    if (test && test->browse() && static_cast<int>(test->config().type()) == 7)
        frontEnd.display(OverlayKind::Close, QString(), OverlayClose::Stay);
}

void streamGetConfig(ApplicationController& controller, ControllerFrontEnd& frontEnd) {
    controller.streamDisabled = false;
    if (controller.testKind == ApplicationController::Full) {
        frontEnd.slidePage(0);
        frontEnd.switchToPage(PageIds::StreamPage);
    }
    StreamPageHost* const page = streamingPage();
    if (!page)
        return;
    controller.streamViewLayout = page->streamLayout();
    page->showStatus(true, framesShown(controller), frontEnd.text("GetServerConfig"));
}

void streamConfigReady(ControllerFrontEnd& frontEnd) {
    StreamPageHost* const page = streamingPage();
    if (page)
        page->showStatus(true, true, frontEnd.text("GetServerConfig"));
    topBarForEvent(36010);
    if (!page)
        return;
    std::vector<std::uint16_t> resolutions;
    if (auto const test = korvi::Engine::getInstance().test())
        resolutions = test->config().stream().resolutions();
    page->setResolutions(resolutions);
}

void streamPhase(char const* key, ControllerFrontEnd& frontEnd) {
    if (StreamPageHost* const page = streamingPage())
        page->showStatus(true, true, frontEnd.text(key));
}

void streamProgress() {
    StreamPageHost* const page = streamingPage();
    auto const test = korvi::Engine::getInstance().test();
    if (!page || !test || !test->stream())
        return;
    page->setProgress(test->stream()->currentPlayingProgress(), test->stream()->globalProgress());
    page->raiseStream();
}

void streamSample(ApplicationController const& controller) {
    StreamPageHost* const page = streamingPage();
    auto const test = korvi::Engine::getInstance().test();
    if (!page || !test || !test->stream())
        return;
    std::vector<korvi::TestStreamSample> const samples = test->stream()->samples();
    if (samples.empty())
        return;
    page->setVideoSample(static_cast<int>(samples.size()) - 1, samples.back().copy(), controller.streamDisabled);
}

void fetchErrorToast(ControllerFrontEnd& frontEnd) {
    QString text = frontEnd.text("FetchError");
    text.replace(QStringLiteral("%1"), QStringLiteral("YouTube"));
    frontEnd.display(OverlayKind::Toast, text, OverlayClose::ReturnToPrevious);
}

}  // namespace

void handleBrowseStreamEvent(ApplicationController& controller, ControllerFrontEnd& frontEnd, std::uint32_t code) {
    switch (code) {
    case 35000:
        controller.browseDisabled = false;
        if (BrowsePageHost* const page = browsePage())
            page->showStatus(true, framesShown(controller), frontEnd.text("GetServerConfig"));
        break;
    case 35010:
        browseConfigReady(controller, frontEnd);
        break;
    case 35420:
        browseSample(controller);
        break;
    case 35500:
        topBarForEvent(code);
        break;
    case 35600:
        browsePause(frontEnd);
        break;
    case 36000:
        streamGetConfig(controller, frontEnd);
        break;
    case 36010:
        streamConfigReady(frontEnd);
        break;
    case 36100:
        streamPhase("streamtest_fetching_streams", frontEnd);
        break;
    case 36200:
        streamPhase("streamtest_analyzing_streams", frontEnd);
        break;
    case 36700:
        streamPhase("streamtest_fetching_streams_manifest", frontEnd);
        break;
    case 36800:
        streamPhase("streamtest_analyzing_streams_manifest", frontEnd);
        break;
    case 36300:
        if (StreamPageHost* const page = streamingPage())
            page->showStatus(false, true, QString());
        break;
    case 36130:
    case 36140:
    case 36230:
    case 36730:
    case 36740:
        fetchErrorToast(frontEnd);
        break;
    case 36400:
        if (StreamPageHost* const page = streamingPage())
            page->videoStart();
        break;
    case 36410:
        streamProgress();
        break;
    case 36420:
        streamSample(controller);
        break;
    case 36500:
        controller.testRunning = true;
        topBarForEvent(code);
        break;
    default:
        break;
    }
}
