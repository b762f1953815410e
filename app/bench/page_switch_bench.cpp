// Memory of the main window over page switches: the real window, its engine on
// the Qt loop against the stand-in, ends its start-up; then rounds of 200
// switches between two pages, each built as a page of labels, and the resident
// size after each round beside the size after the start-up. Growth from round to
// round beyond noise would be pages that are never freed.
//   korvi_page_switch_bench [rounds, default 3]
#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <cstdlib>

#include <unistd.h>

#include "api/engine.h"
#include "bench/bench_loop.h"
#include "bench/bench_stand_in.h"
#include "bench_figures.h"
#include "shell/main_window.h"
#include "testbed/fixture/testbed_process.h"
#include "tests/stand_in_start_up.h"

namespace {

constexpr int kSwitchesPerRound = 200;

QWidget* pageOfLabels(QWidget* container, QString const& name) {
    auto* page = new QWidget(container);
    auto* grid = new QGridLayout(page);
    for (int i = 0; i < 60; ++i)
        grid->addWidget(new QLabel(QStringLiteral("%1 %2").arg(name).arg(i), page), i / 6, i % 6);
    page->resize(container->size());
    return page;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    int const rounds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 3;
    auto const standIn = startBenchStandIn();
    if (!standIn)
        return 1;
    standIn->setEngineSettings();
    standIn->trustCa();
    // The window's start-up asks the account service and the consent, both played by the stand-in.
    pointStartUpAtStandIn(*standIn);

    QTemporaryDir folder;
    storeStandInConsent(folder.filePath(QStringLiteral("data/")));
    MainWindow window(0, folder.filePath(QStringLiteral("data/")), folder.filePath(QStringLiteral("tmp/")));
    window.show();
    if (!runUntil([&] { return startUpEnded(window); }, 60000)) {
        std::fprintf(stderr, "the start-up did not end\n");
        return 1;
    }
    window.setPageBuilder(MainWindow::SpeedPage, RegistryEntry::PageSpeedTest,
                          [](QWidget* container) { return pageOfLabels(container, QStringLiteral("speed")); });
    window.setPageBuilder(MainWindow::HistoryPage, RegistryEntry::PageHistory,
                          [](QWidget* container) { return pageOfLabels(container, QStringLiteral("history")); });
    runUntil([] { return false; }, 500);
    double const afterStartUp = residentKiB(getpid());
    std::printf("resident after the start-up: %.0f KiB\n", afterStartUp);

    std::vector<double> growth;
    for (int round = 1; round <= rounds; ++round) {
        double const before = residentKiB(getpid());
        for (int i = 0; i < kSwitchesPerRound; ++i) {
            window.showPage(i % 2 ? int(MainWindow::HistoryPage) : int(MainWindow::SpeedPage));
            // Each page is painted before the next switch, as a user would see it.
            window.repaint();
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        double const after = residentKiB(getpid());
        growth.push_back(after - before);
        std::printf("round %d: resident after %d switches %.0f KiB (%+.0f KiB in the round)\n", round,
                    kSwitchesPerRound, after, after - before);
    }
    printFigures("growth per round of 200 switches", growth, "KiB");
    window.close();
    runUntil([] { return !korvi::Engine::getInstance().active(); }, 30000);
    return 0;
}
