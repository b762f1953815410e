// Page switches as a user sees them: the real window, its engine on the Qt loop
// against the stand-in, ends its start-up. Then rounds of switches between the
// real speed-test and history pages, each timed from the switch to the new
// page's first paint, beside the same switches between two pages of labels, the
// reference (a switch that costs only the window's own work); the two kinds
// alternate, the order swapped each round. Each round also opens the server
// choice from a real click on its button, timed until the globe window shows
// and has painted. The resident size after each round stands beside the size
// after the start-up: growth from round to round beyond noise would be pages
// that are never freed.
//   korvi_page_switch_bench [rounds, default 3]
#include <QApplication>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <cstdlib>

#include <unistd.h>

#include "../web_service/bench/bench_environment.h"
#include "api/engine.h"
#include "base/page_registry.h"
#include "bench/bench_loop.h"
#include "bench/bench_stand_in.h"
#include "bench_figures.h"
#include "controller/application_controller.h"
#include "pages/history/history_pages.h"
#include "pages/live/page_speed_test.h"
#include "testbed/fixture/testbed_process.h"
#include "tests/stand_in_start_up.h"
#include "widgets/first_paint.h"
#include "window/main_window.h"

namespace {

constexpr int kSwitchesPerRound = 20;

QWidget* pageOfLabels(QWidget* container, QString const& name) {
    auto* page = new QWidget(container);
    auto* grid = new QGridLayout(page);
    for (int i = 0; i < 60; ++i)
        grid->addWidget(new QLabel(QStringLiteral("%1 %2").arg(name).arg(i), page), i / 6, i % 6);
    page->resize(container->size());
    return page;
}

void useLabelPages(MainWindow& window) {
    window.setPageBuilder(MainWindow::SpeedPage, RegistryEntry::PageSpeedTest,
                          [](QWidget* container) { return pageOfLabels(container, QStringLiteral("speed")); });
    window.setPageBuilder(MainWindow::HistoryPage, RegistryEntry::PageHistory,
                          [](QWidget* container) { return pageOfLabels(container, QStringLiteral("history")); });
}

void useRealPages(MainWindow& window) {
    installSpeedPage(window, {window, window, window}, *window.controller());
    addHistoryPages(window, window, window, *window.controller());
}

// Milliseconds from the call to `act` until `painted` says the result has painted; -1 past the bound.
double timed(std::function<void()> const& act, std::function<bool()> const& painted) {
    QElapsedTimer clock;
    clock.start();
    act();
    if (!runUntil(painted, 30000))
        return -1;
    return double(clock.nsecsElapsed()) / 1e6;
}

// Switches between the two pages; the milliseconds of each switch until the new page has painted.
std::vector<double> switchPages(MainWindow& window) {
    std::vector<double> times;
    for (int i = 0; i < kSwitchesPerRound; ++i) {
        bool const toHistory = window.currentPage() != MainWindow::HistoryPage;
        bool painted = false;
        double const ms = timed(
            [&] {
                window.showPage(toHistory ? int(MainWindow::HistoryPage) : int(MainWindow::SpeedPage));
                whenFirstPainted(
                    PageRegistry::widget(toHistory ? RegistryEntry::PageHistory : RegistryEntry::PageSpeedTest),
                    [&painted] { painted = true; });
            },
            [&painted] { return painted; });
        if (ms >= 0)
            times.push_back(ms);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return times;
}

// The server choice opened by a click on the speed page's button, until the globe window has painted.
double openServerChoice(MainWindow& window) {
    // Left first, the speed page is built again by the real pages' builder:
    // the last switches may have left the page of labels showing in its place.
    window.showPage(MainWindow::HistoryPage);
    window.showPage(MainWindow::SpeedPage);
    runFor(300);
    auto* page = PageRegistry::find<PageSpeedTest>(RegistryEntry::PageSpeedTest);
    auto* button = page ? page->findChild<QPushButton*>(QStringLiteral("BUTTON_serverChoice")) : nullptr;
    if (!button || !button->isVisible())
        return -1;
    bool painted = false;
    bool watching = false;
    double const ms = timed([&] { QTest::mouseClick(button, Qt::LeftButton); },
                            [&] {
                                QWidget* globe = PageRegistry::widget(RegistryEntry::NoBorder3D);
                                if (globe && globe->isVisible() && !watching) {
                                    watching = true;
                                    whenFirstPainted(globe, [&painted] { painted = true; });
                                    globe->update();
                                }
                                return painted;
                            });
    window.showPage(MainWindow::HistoryPage);
    runFor(300);
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    int const rounds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 3;
    auto const standIn = startBenchStandIn();
    if (!standIn)
        return 1;
    // The window's start-up asks the account service and the consent, both played by the stand-in.
    pointStartUpAtStandIn(*standIn);
    std::printf("load average before: %s", loadAverage().c_str());

    QTemporaryDir folder;
    storeStandInConsent(folder.filePath(QStringLiteral("data/")));
    MainWindow window(0, folder.filePath(QStringLiteral("data/")), folder.filePath(QStringLiteral("tmp/")));
    window.show();
    if (!runUntil([&] { return startUpEnded(window); }, 60000)) {
        std::fprintf(stderr, "the start-up did not end\n");
        return 1;
    }
    runFor(500);
    double const afterStartUp = residentKiB(getpid());
    std::printf("resident after the start-up: %.0f KiB\n", afterStartUp);

    std::vector<double> real;
    std::vector<double> labels;
    std::vector<double> serverChoice;
    std::vector<double> growth;
    for (int round = 1; round <= rounds; ++round) {
        double const before = residentKiB(getpid());
        for (int turn = 0; turn < 2; ++turn) {
            bool const isReal = (turn == 0) == (round % 2 == 1);
            isReal ? useRealPages(window) : useLabelPages(window);
            std::vector<double> const times = switchPages(window);
            (isReal ? real : labels).insert((isReal ? real : labels).end(), times.begin(), times.end());
        }
        useRealPages(window);
        double const opened = openServerChoice(window);
        if (opened >= 0)
            serverChoice.push_back(opened);
        else
            std::printf("round %d: the server choice did not open\n", round);
        double const after = residentKiB(getpid());
        growth.push_back(after - before);
        std::printf("round %d: resident %.0f KiB (%+.0f KiB in the round)\n", round, after, after - before);
        std::fflush(stdout);
    }
    printFigures("switch to a real page, to its paint", real, "ms");
    printFigures("switch to a page of labels, to its paint", labels, "ms");
    printFigures("server choice, click to globe painted", serverChoice, "ms");
    printFigures("resident growth per round", growth, "KiB");
    std::printf("load average after: %s", loadAverage().c_str());
    window.close();
    runUntil([] { return !korvi::Engine::getInstance().active(); }, 30000);
    return 0;
}
