// What the main window does for the live speed page: its TCP details go on to
// the results page, and leaving or showing it again closes its server choice.
#include "pages/live/page_speed_test.h"
#include "part_hosts/results_page_hosts.h"
#include "window/main_window.h"

void MainWindow::showDownloadLatencyResults(bool fullLayout, QString const& loss, QString const& latency,
                                            QString const& jitter) {
    m_zones.results->show();
    if (auto* results = PageRegistry::host<TcpDetailsHost>(RegistryEntry::PageResults))
        results->setTcpDownloadDetails(fullLayout, loss, latency, jitter);
}

void MainWindow::showUploadLatencyResults(bool fullLayout, QString const& latency, QString const& jitter) {
    m_zones.results->show();
    if (auto* results = PageRegistry::host<TcpDetailsHost>(RegistryEntry::PageResults))
        results->setTcpUploadDetails(fullLayout, latency, jitter);
}

void MainWindow::speedPageLeaving(bool shownAgain) {
    auto* page = PageRegistry::find<PageSpeedTest>(RegistryEntry::PageSpeedTest);
    if (!page)
        return;
    page->closeChooseServer();
    if (shownAgain)
        page->setTexts();
}
