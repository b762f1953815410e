// The CPU a page costs while it shows and nothing happens: the real window,
// its engine on the Qt loop against the stand-in, shows in turn its start page
// (the ring turning around the start button) and pages that show nothing
// moving (the history, the settings), in an order shifted each round. Each page
// is left 2 s to settle, then the process's CPU time (every thread's) and the
// X server's are read over a fixed interval, in percent of a core, and the
// widgets painted meanwhile are counted (each painted once in ten seconds or
// more is named).
//   korvi_idle_pages_bench [rounds, default 3] [seconds a page, default 10]
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include "../web_service/bench/bench_environment.h"
#include "bench_figures.h"
#include "bench_loop.h"
#include "frame_recorder.h"
#include "live_window_setup.h"
#include "pages/live/tests/short_server_configuration.h"
#include "process_cpu.h"
#include "window/application.h"

namespace {

struct Reading {
    double ownPercent = 0;
    double serverPercent = -1;
    std::map<std::string, int> paintsByWidget;
};

Reading idleReading(QWidget* window, std::optional<pid_t> server, int seconds) {
    runFor(2000);
    PaintTally paints(window);
    paints.setRecording(true);
    double const ownFrom = cpuSeconds();
    long long const serverFrom = server ? cpuTicks(*server) : -1;
    QElapsedTimer clock;
    clock.start();
    runFor(seconds * 1000);
    double const elapsed = double(clock.nsecsElapsed()) / 1e9;
    Reading reading;
    reading.paintsByWidget = paints.paintsByWidget();
    reading.ownPercent = 100 * (cpuSeconds() - ownFrom) / elapsed;
    if (server && serverFrom >= 0)
        reading.serverPercent = 100 * double(cpuTicks(*server) - serverFrom) / double(sysconf(_SC_CLK_TCK)) / elapsed;
    return reading;
}

}  // namespace

int main(int argc, char** argv) {
    if (!enterBenchNetwork())
        return 1;
    Application app(argc, argv);
    int const rounds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 3;
    int const seconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
    LiveWindow live;
    if (!live.open(4))
        return 1;
    live.standIn->setWebServiceAnswer("getServers", shortServerConfiguration(*live.standIn));
    std::optional<pid_t> const server = displayServer();
    if (!server)
        std::printf("no X server process found for DISPLAY: its CPU time is not measured\n");
    std::printf("load average before: %s", loadAverage().c_str());
    std::vector<std::string> const pages{"speed", "history", "parameters"};
    std::map<std::string, std::vector<double>> own;
    std::map<std::string, std::vector<double>> ofServer;
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t i = 0; i < pages.size(); ++i) {
            std::string const& page = pages[(i + std::size_t(round)) % pages.size()];
            live.window->openMenuEntry(QString::fromStdString(page));
            Reading const reading = idleReading(live.window.get(), server, seconds);
            std::printf("round %d %-10s own %.2f %%, X server %.2f %% of a core\n", round + 1, page.c_str(),
                        reading.ownPercent, reading.serverPercent);
            printPaintsByWidget(reading.paintsByWidget, std::size_t(seconds), "a second");
            std::fflush(stdout);
            own[page].push_back(reading.ownPercent);
            if (reading.serverPercent >= 0)
                ofServer[page].push_back(reading.serverPercent);
        }
    }
    for (std::string const& page : pages) {
        printFigures(page + ": own CPU", own[page], "% of a core");
        printFigures(page + ": X server's CPU", ofServer[page], "% of a core");
    }
    std::printf("load average after: %s", loadAverage().c_str());
    live.close();
    return 0;
}
