#include <QTest>
#include <cstddef>

#include <malloc.h>

#include "tests/widgets_tests.h"
#include "widgets/loader.h"
#include "widgets/progress_bar.h"
#include "widgets/svg_view.h"
#include "widgets/waiting_gauge.h"

namespace {

constexpr int kViewsPerPage = 4;

std::size_t heapInUse() {
    struct mallinfo2 const heap = mallinfo2();
    return heap.uordblks + heap.hblkhd;
}

// A page as the test pages are: put up under a styled parent with one view of
// each kind, drawn, then deleted as a page replaced by the next test's.
void putUpAndTakeDown(QWidget& window) {
    auto* page = new QWidget(&window);
    page->setStyleSheet(QStringLiteral("background-color:#F5F9FC;"));
    page->setGeometry(0, 0, 400, 200);
    QWidget* const views[] = {new SVG(page), new Loader(page), new ProgressBar(page), new WaitingGauge(page)};
    for (int i = 0; i < kViewsPerPage; ++i)
        views[i]->setGeometry(i * 100, 0, 100, 100);
    page->show();
    QCoreApplication::processEvents();
    window.grab();
    delete page;
}

}  // namespace

void ViewLifetimeTest::goneViewsLeaveNoStyleBehind() {
    // A sheet on the window, as the main window has, is what sends the
    // viewports through the style-sheet cache.
    QWidget window;
    window.setObjectName(QStringLiteral("window"));
    window.setStyleSheet(QStringLiteral("QWidget#window{background-color:#FFFFFF;}"));
    window.resize(400, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The first pages fill the caches that keep a bound.
    for (int page = 0; page < 20; ++page)
        putUpAndTakeDown(window);
    std::size_t const before = heapInUse();
    int const pages = 100;
    for (int page = 0; page < pages; ++page)
        putUpAndTakeDown(window);
    double const perView = (double(heapInUse()) - double(before)) / (pages * kViewsPerPage);
    // A view whose viewport Qt's style-sheet cache kept left about a kilobyte.
    QVERIFY2(perView < 200, qPrintable(QStringLiteral("%1 bytes left per view gone").arg(perView)));
}
