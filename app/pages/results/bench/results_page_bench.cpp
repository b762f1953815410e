// The result page after a test: from the controller's last-result road (the
// results page rebuilt, the results shown for a speed test) to the page painted
// on its analysis tab, beside building and painting a plain tree of as many
// widgets in the same window; then the resident size over 50 result pages built
// one after another, which must not grow beyond noise.
//   korvi_results_page_bench [samples per side, default 20]
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

#include <unistd.h>

#include "bench/bench_figures.h"
#include "pages/results/page_results.h"
#include "tests/test_window.h"
#include "window/main_window.h"

namespace {

void settle() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

double resultPageMs(MainWindow& window) {
    QElapsedTimer timer;
    timer.start();
    window.createResultsPage();
    window.showResults(MainWindow::SpeedPage);
    window.formZone("ZONE_results")->repaint();
    double const ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    settle();
    return ms;
}

double plainTreeMs(MainWindow& window, int widgets) {
    QWidget* const zone = window.formZone("ZONE_results");
    QElapsedTimer timer;
    timer.start();
    for (QWidget* old : zone->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        delete old;
    auto* root = new QWidget(zone);
    root->resize(zone->size());
    for (int i = 1; i < widgets; ++i) {
        auto* label = new QLabel(QStringLiteral("..."), root);
        label->setGeometry((i * 37) % 940, (i * 23) % 520, 60, 20);
    }
    root->show();
    zone->show();
    zone->repaint();
    double const ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    settle();
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    int const samples = argc > 1 ? std::max(3, std::atoi(argv[1])) : 20;
    QTemporaryDir home;
    auto window = makeTestWindow(home);
    window->createResultsPage();
    settle();
    auto* page = PageRegistry::find<PageResults>(RegistryEntry::PageResults);
    int const widgets = page ? static_cast<int>(page->findChildren<QWidget*>().size()) + 1 : 0;
    std::printf("result page: %d widgets\n", widgets);

    std::vector<double> results;
    std::vector<double> plain;
    for (int i = 0; i < samples; ++i) {
        // Alternate which side runs first.
        if (i % 2) {
            plain.push_back(plainTreeMs(*window, widgets));
            results.push_back(resultPageMs(*window));
        } else {
            results.push_back(resultPageMs(*window));
            plain.push_back(plainTreeMs(*window, widgets));
        }
    }
    printFigures("result page shown and painted", results, "ms");
    printFigures("plain tree as large, painted", plain, "ms");

    settle();
    double const before = residentKiB(getpid());
    for (int i = 1; i <= 50; ++i) {
        resultPageMs(*window);
        if (i == 25 || i == 50)
            std::printf("resident after %d result pages: %.0f KiB (%+.0f KiB)\n", i, residentKiB(getpid()),
                        residentKiB(getpid()) - before);
    }
    return 0;
}
