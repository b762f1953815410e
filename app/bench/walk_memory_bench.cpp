// Memory over a long session: the real window, its engine on the Qt loop
// against the stand-in, walks through every page from the side menu, the
// information page with its web views (the about page, then the terms), the
// server choice with its globe opened by a click on its button, tests of each
// kind in turn, and back to the start page. After each step, once the loop has
// settled: the resident size and its anonymous part (the rest is the pages of
// mapped libraries, which the system may drop and other processes share), its
// proportional size (each shared page split between the processes mapping it), the
// resident size after the allocator returned its free pages, the bytes it has
// handed out and not had back, and apart from them the web engine's own
// processes, its host and the host's helpers (korvi's cost to the user all the same). Beside
// them what the program keeps on purpose: the history's rows and the engine's
// log lines, and the resident pages of mapped files with the five files that
// hold the most of them. Each round is a process of its own; a further argument names
// another build of this benchmark, run in turn beside it, the order swapped
// each round.
//   korvi_walk_memory_bench [tests, default 10] [rounds, default 3] [other build's bench]
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <dirent.h>
#include <malloc.h>
#include <unistd.h>

#include "../web_service/bench/bench_environment.h"
#include "base/allocator_arenas.h"
#include "bench_figures.h"
#include "engine_log/engine_log_sink.h"
#include "live_window_setup.h"
#include "pages/account/page_info.h"
#include "pages/live/tests/short_server_configuration.h"
#include "window/application.h"

namespace {

constexpr int kSettleMs = 3000;
constexpr char const* kRoundFlag = "--round";
constexpr std::array<char const*, 4> kTestKinds = {"speed", "browse", "stream", "full"};

struct Reading {
    double resident = 0;
    double anonymous = 0;
    double trimmed = 0;
    double allocated = 0;
    double webEngine = 0;
    double engineLog = 0;
    double historyRows = 0;
    double fileBacked = 0;
    double proportional = 0;
};

constexpr char const* kPrintFormat =
    "step %s: resident %.0f KiB, anonymous %.0f KiB, trimmed %.0f KiB, allocated "
    "%.0f KiB, web engine %.0f KiB, engine log %.0f KiB, history rows %.0f, file-backed %.0f KiB, "
    "proportional %.0f KiB\n";
constexpr char const* kReadFormat =
    "step %63[^:]: resident %lf KiB, anonymous %lf KiB, trimmed %lf KiB, allocated "
    "%lf KiB, web engine %lf KiB, engine log %lf KiB, history rows %lf, file-backed %lf KiB, "
    "proportional %lf KiB";

// The parent of a process and its short name, from its stat line; -1 when gone.
int parentOf(int pid, std::string& name) {
    std::string const path = "/proc/" + std::to_string(pid) + "/stat";
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (!file)
        return -1;
    std::array<char, 512> line{};
    bool const read = std::fgets(line.data(), int(line.size()), file) != nullptr;
    std::fclose(file);
    std::string const text = read ? line.data() : "";
    std::size_t const open = text.find('(');
    std::size_t const close = text.rfind(')');
    if (open == std::string::npos || close == std::string::npos)
        return -1;
    name = text.substr(open + 1, close - open - 1);
    int parent = -1;
    char state = 0;
    std::sscanf(text.c_str() + close + 1, " %c %d", &state, &parent);
    return parent;
}

// The proportional resident size of this process's web engine processes (the
// web host and the engine's helpers), at any depth below it: they share most of
// their pages with one another.
double webEngineKiB() {
    std::map<int, std::pair<int, std::string>> processes;
    if (DIR* proc = opendir("/proc")) {
        while (dirent const* entry = readdir(proc)) {
            int const pid = std::atoi(entry->d_name);
            std::string name;
            if (pid > 0)
                processes[pid] = {parentOf(pid, name), name};
        }
        closedir(proc);
    }
    int const self = getpid();
    double total = 0;
    for (auto const& [pid, process] : processes) {
        if (process.second.rfind("QtWebEngine", 0) != 0 && process.second != "korvi_web_host")
            continue;
        for (int up = process.first; up > 1; up = processes.count(up) ? processes[up].first : -1)
            if (up == self) {
                total += procKiB(pid, "smaps_rollup", "Pss:");
                break;
            }
    }
    return total;
}

// The resident KiB of this process's mappings of each file, by the file's name, most first.
std::vector<std::pair<double, std::string>> residentByFile() {
    std::map<std::string, double> byFile;
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    std::string file;
    while (std::getline(smaps, line)) {
        std::istringstream fields(line);
        std::string first;
        fields >> first;
        if (first.find('-') != std::string::npos && first.back() != ':') {
            std::string permissions, offset, device, inode;
            fields >> permissions >> offset >> device >> inode;
            std::getline(fields >> std::ws, file);
            file = file.empty() || file.front() != '/' ? std::string() : file.substr(file.rfind('/') + 1);
        } else if (first == "Rss:" && !file.empty()) {
            double kib = 0;
            fields >> kib;
            byFile[file] += kib;
        }
    }
    std::vector<std::pair<double, std::string>> sorted;
    for (auto const& [name, kib] : byFile)
        sorted.emplace_back(kib, name);
    std::sort(sorted.begin(), sorted.end(), std::greater<>());
    return sorted;
}

void printReading(LiveWindow& live, char const* step) {
    runFor(kSettleMs);
    Reading reading;
    reading.resident = residentKiB(getpid());
    reading.anonymous = procKiB(getpid(), "status", "RssAnon:");
    reading.fileBacked = procKiB(getpid(), "status", "RssFile:") + procKiB(getpid(), "status", "RssShmem:");
    reading.proportional = procKiB(getpid(), "smaps_rollup", "Pss:");
    auto const files = residentByFile();
    malloc_trim(0);
    reading.trimmed = residentKiB(getpid());
    struct mallinfo2 const allocator = mallinfo2();
    reading.allocated = double(allocator.uordblks + allocator.hblkhd) / 1024;
    reading.webEngine = webEngineKiB();
    reading.engineLog = double(engineLogBuffer().copy().size()) / 1024;
    reading.historyRows = double(live.window->historyResultIds().size());
    std::printf(kPrintFormat, step, reading.resident, reading.anonymous, reading.trimmed, reading.allocated,
                reading.webEngine, reading.engineLog, reading.historyRows, reading.fileBacked, reading.proportional);
    std::printf("  most resident files:");
    for (std::size_t rank = 0; rank < std::min<std::size_t>(5, files.size()); ++rank)
        std::printf("%s %s %.0f KiB", rank ? "," : "", files[rank].second.c_str(), files[rank].first);
    std::printf("\n");
    std::fflush(stdout);
}

// The information page shown and its web view loaded; the terms opened from its button, loaded, and closed.
bool walkInformationPage(LiveWindow& live) {
    live.window->openMenuEntry(QStringLiteral("infos"));
    auto loaded = [] {
        auto const* info = PageRegistry::find<PageInfo>(RegistryEntry::PageInfo);
        return info && !info->isLoading();
    };
    if (!runUntil(loaded, 60000))
        return false;
    printReading(live, "information page");
    auto* info = PageRegistry::find<PageInfo>(RegistryEntry::PageInfo);
    auto* terms = info->findChild<QPushButton*>(QStringLiteral("BUTTON_contract"));
    if (!terms)
        return false;
    QTest::mouseClick(terms, Qt::LeftButton);
    if (!runUntil(loaded, 60000))
        return false;
    printReading(live, "information page terms");
    auto* close = info->findChild<QPushButton*>(QStringLiteral("BUTTON_close"));
    if (close)
        QTest::mouseClick(close, Qt::LeftButton);
    return runUntil(loaded, 60000);
}

// The server choice opened by a click on the speed page's button, until its globe shows; then left for the history.
bool walkServerChoice(LiveWindow& live) {
    live.window->openMenuEntry(QStringLiteral("speed"));
    runFor(500);
    auto* page = PageRegistry::find<PageSpeedTest>(RegistryEntry::PageSpeedTest);
    auto* button = page ? page->findChild<QPushButton*>(QStringLiteral("BUTTON_serverChoice")) : nullptr;
    if (!button || !button->isVisible())
        return false;
    QTest::mouseClick(button, Qt::LeftButton);
    bool const shown = runUntil(
        [] {
            QWidget const* globe = PageRegistry::widget(RegistryEntry::NoBorder3D);
            return globe && globe->isVisible();
        },
        30000);
    if (!shown)
        return false;
    printReading(live, "server choice with its globe");
    live.window->openMenuEntry(QStringLiteral("history"));
    return true;
}

int runRound(int argc, char** argv, int tests) {
    // As the program does, before any thread starts.
    setUpAllocator();
    endIdlePoolThreadsSoon();
    if (!enterBenchNetwork())
        return 1;
    Application app(argc, argv);
    korvi::internal::set_log_callback(engineLogSink);
    LiveWindow live;
    if (!live.open(4))
        return 1;
    live.standIn->setWebServiceAnswer("getServers", shortServerConfiguration(*live.standIn));
    printReading(live, "start page");
    for (char const* page : {"history", "parameters", "contact", "account"}) {
        live.window->openMenuEntry(QString::fromLatin1(page));
        printReading(live, (std::string("page ") + page).c_str());
    }
    if (!walkInformationPage(live)) {
        std::fprintf(stderr, "the information page did not load\n");
        return 1;
    }
    live.window->openMenuEntry(QStringLiteral("history"));
    printReading(live, "information page left");
    if (!walkServerChoice(live)) {
        std::fprintf(stderr, "the server choice did not open\n");
        return 1;
    }
    printReading(live, "server choice left");
    for (int test = 1; test <= tests; ++test) {
        char const* kind = kTestKinds[std::size_t(test - 1) % kTestKinds.size()];
        if (!live.startFromMenu(QString::fromLatin1(kind)) || !live.waitForTestEnd(300000)) {
            std::fprintf(stderr, "%s test %d did not run through\n", kind, test);
            return 1;
        }
        printReading(live, (std::string("test ") + std::to_string(test) + " " + kind).c_str());
    }
    live.window->openMenuEntry(QStringLiteral("history"));
    printReading(live, "history after the tests");
    live.window->showPage(MainWindow::StartPage);
    printReading(live, "start page again");
    live.close();
    return 0;
}

using Readings = std::vector<std::pair<std::string, Reading>>;

Readings roundReadings(std::string const& program, int tests) {
    std::string const command = "'" + program + "' " + kRoundFlag + " " + std::to_string(tests);
    std::FILE* round = popen(command.c_str(), "r");
    if (!round)
        return {};
    Readings readings;
    std::array<char, 1024> line{};
    while (std::fgets(line.data(), int(line.size()), round)) {
        std::fputs(line.data(), stdout);
        std::array<char, 64> step{};
        Reading reading;
        // An earlier build's lines end before the file-backed or the proportional part, left at 0.
        if (std::sscanf(line.data(), kReadFormat, step.data(), &reading.resident, &reading.anonymous, &reading.trimmed,
                        &reading.allocated, &reading.webEngine, &reading.engineLog, &reading.historyRows,
                        &reading.fileBacked, &reading.proportional) >= 8)
            readings.emplace_back(step.data(), reading);
    }
    std::fflush(stdout);
    if (pclose(round) != 0)
        return {};
    return readings;
}

struct Side {
    std::string name;
    std::string program;
    std::map<std::string, std::vector<Reading>> byStep;
    std::vector<std::string> order;
};

void printSide(Side const& side) {
    std::printf("%s:\n", side.name.c_str());
    for (std::string const& step : side.order) {
        std::vector<Reading> const& readings = side.byStep.at(step);
        auto series = [&readings](double Reading::*field) {
            std::vector<double> values;
            for (Reading const& each : readings)
                values.push_back(each.*field);
            return values;
        };
        std::printf("  %s\n", step.c_str());
        printFigures("    resident", series(&Reading::resident), "KiB");
        printFigures("    resident, anonymous", series(&Reading::anonymous), "KiB");
        printFigures("    resident, file-backed", series(&Reading::fileBacked), "KiB");
        printFigures("    proportional: shared pages split between their processes", series(&Reading::proportional),
                     "KiB");
        printFigures("    resident once trimmed", series(&Reading::trimmed), "KiB");
        printFigures("    allocated", series(&Reading::allocated), "KiB");
        printFigures("    web engine processes", series(&Reading::webEngine), "KiB");
        printFigures("    kept: history rows", series(&Reading::historyRows), "rows");
        printFigures("    kept: engine log", series(&Reading::engineLog), "KiB");
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 2 && std::string(argv[1]) == kRoundFlag)
        return runRound(argc, argv, std::atoi(argv[2]));
    int const tests = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    int const rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    std::vector<Side> sides{{"this build", argv[0], {}, {}}};
    if (argc > 3)
        sides.push_back({std::string("other build ") + argv[3], argv[3], {}, {}});
    std::printf("%d rounds of a walk with %d tests\n", rounds, tests);
    std::printf("load average before: %s", loadAverage().c_str());
    for (int round = 1; round <= rounds; ++round) {
        for (std::size_t turn = 0; turn < sides.size(); ++turn) {
            Side& side = sides[(turn + std::size_t(round)) % sides.size()];
            std::printf("round %d, %s (load average %s)", round, side.name.c_str(), loadAverage().c_str());
            std::fflush(stdout);
            Readings const readings = roundReadings(side.program, tests);
            if (readings.empty()) {
                std::fprintf(stderr, "round %d of %s did not run through\n", round, side.name.c_str());
                return 1;
            }
            for (auto const& [step, reading] : readings) {
                if (!side.byStep.count(step))
                    side.order.push_back(step);
                side.byStep[step].push_back(reading);
            }
        }
    }
    for (Side const& side : sides)
        printSide(side);
    std::printf("load average after: %s", loadAverage().c_str());
    return 0;
}
