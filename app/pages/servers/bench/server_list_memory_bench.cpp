// The memory and the time of the server list with 10,000 pools, beside a plain
// QListWidget of 10,000 text rows: the resident size before filling, after
// filling and its peak meanwhile, after a filter, after the filter is emptied
// again (every row shown) and its peak by then, and after the list is closed
// (also once the allocator has handed its free pages back); and the times to
// fill, to filter and to show every row again. Each side of each round runs in
// a process of its own, so that no side inherits another's heap; rounds
// alternate the order of the sides.
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <malloc.h>
#include <unistd.h>

#include "bench/bench_figures.h"
#include "bench/work_time.h"
#include "pages/servers/page_servers_list.h"
#include "pages/servers/tests/servers_test_support.h"

namespace {

constexpr int kPools = 10000;
constexpr int kRounds = 5;
QString const kFilter = QStringLiteral("pool 11");
char const* const kSides[] = {"list", "plain"};

double residentMiB() {
    return residentKiB(getpid()) / 1024.0;
}

double peakMiB() {
    return procKiB(getpid(), "status", "VmHWM:") / 1024.0;
}

// The peak starts again from the present size.
void resetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

void settle() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// What one side does at each step; its figures are printed as "name value" lines.
struct Side {
    std::function<void()> build;
    std::function<void()> fill;
    std::function<void()> filter;
    std::function<void()> showAll;
    std::function<void()> close;
};

Side serverList(QList<korvi::InfoPool> const& pools, std::unique_ptr<PageServersList>& page) {
    return {
        [&] {
            page = std::make_unique<PageServersList>(nullptr, nullptr, ServerListHosts{}, nullptr);
            page->show();
        },
        [&] {
            page->setPools(pools);
            page->fillList();
        },
        [&] {
            page->findChild<QLineEdit*>(QStringLiteral("EDIT_filter"))->setText(kFilter);
            page->filterMe();
        },
        [&] {
            page->findChild<QLineEdit*>(QStringLiteral("EDIT_filter"))->clear();
            page->filterMe();
        },
        [&] {
            page->clear();
            page.reset();
        },
    };
}

void filterRows(QListWidget& list, QList<korvi::InfoPool> const& pools, QString const& text) {
    for (int row = 0; row < list.count(); ++row)
        list.item(row)->setHidden(!QString::fromStdString(pools[row].name()).contains(text, Qt::CaseInsensitive));
}

Side plainList(QList<korvi::InfoPool> const& pools, std::unique_ptr<QListWidget>& list) {
    return {
        [&] {
            list = std::make_unique<QListWidget>();
            list->resize(420, 383);
            list->show();
        },
        [&] {
            for (auto const& pool : pools)
                list->addItem(QString::fromStdString(pool.name()));
        },
        [&] { filterRows(*list, pools, kFilter); },
        [&] { filterRows(*list, pools, QString()); },
        [&] { list.reset(); },
    };
}

int runSide(std::string const& name) {
    QList<korvi::InfoPool> const pools = testPools(kPools);
    std::unique_ptr<PageServersList> page;
    std::unique_ptr<QListWidget> list;
    Side const side = name == "list" ? serverList(pools, page) : plainList(pools, list);
    side.build();
    settle();
    std::printf("before %.2f\n", residentMiB());
    resetPeak();
    std::printf("fill-ms %.2f\n", elapsedMs(side.fill));
    settle();
    std::printf("peak %.2f\n", peakMiB());
    std::printf("filled %.2f\n", residentMiB());
    std::printf("filter-ms %.2f\n", elapsedMs(side.filter));
    settle();
    std::printf("filtered %.2f\n", residentMiB());
    std::printf("all-ms %.2f\n", elapsedMs(side.showAll));
    settle();
    std::printf("all-shown %.2f\n", residentMiB());
    std::printf("all-peak %.2f\n", peakMiB());
    side.close();
    settle();
    std::printf("closed %.2f\n", residentMiB());
    malloc_trim(0);
    std::printf("closed-trimmed %.2f\n", residentMiB());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc == 3 && std::string(argv[1]) == "--side")
        return runSide(argv[2]);

    std::map<std::string, std::vector<double>> figures;
    for (int round = 0; round < kRounds; ++round) {
        std::vector<char const*> order(std::begin(kSides), std::end(kSides));
        if (round % 2)
            std::reverse(order.begin(), order.end());
        for (char const* side : order) {
            QProcess child;
            child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--side"), QString::fromLatin1(side)});
            if (!child.waitForFinished(120000) || child.exitCode() != 0) {
                std::fprintf(stderr, "the %s side did not finish\n", side);
                return 1;
            }
            for (QByteArray const& line : child.readAllStandardOutput().split('\n')) {
                QList<QByteArray> const words = line.split(' ');
                if (words.size() == 2)
                    figures[std::string(side) + " " + words[0].toStdString()].push_back(words[1].toDouble());
            }
        }
    }
    double load[3] = {};
    getloadavg(load, 3);
    std::printf("%d pools, %d rounds, each side in its own process; load average %.2f %.2f %.2f\n", kPools, kRounds,
                load[0], load[1], load[2]);
    std::printf("list: the server list; plain: a QListWidget of text rows\n");
    for (auto const& [name, values] : figures)
        printFigures(name, values, name.find("-ms") != std::string::npos ? "ms" : "MiB");
    return 0;
}
