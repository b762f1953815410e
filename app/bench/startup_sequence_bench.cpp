// The start-up sequence, from the engine's start event (KorviEventEngineStart) to
// the start page painted (the page the start opened at once, the preferred
// test's): the real window and engine against the stand-in, each start in a
// fresh process over a fresh data folder whose consent is already stored, so
// that the sequence runs its network check, authentication, hello,
// configuration and the steps after them without a dialog. Each start is also
// timed from the application object to that paint, beside a bare window's
// start in a fresh process, from its application object to its first paint;
// the two alternate. Prints min/median/max and the load average before and after.
//   korvi_startup_sequence_bench [starts, default 20]
#include <QApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "../web_service/bench/bench_environment.h"
#include "base/settings_store.h"
#include "base/tls_trust.h"
#include "bench_figures.h"
#include "runtime/events/event_type.h"
#include "testbed/fixture/testbed_process.h"
#include "widgets/first_paint.h"
#include "window/main_window.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kStartBoundMs = 60000;
// The window's line for the engine's start event.
QString engineStartLine() {
    return QStringLiteral("] Received event: ") + QString::number(int(korvi::EventType::KorviEventEngineStart));
}
constexpr char kStartPageLine[] = "Start page painted: ";

std::optional<Clock::time_point> engineStartedAt;
std::optional<Clock::time_point> startPageAt;

// Notes the engine's start event and the start page's paint among the window's
// diagnostics; passes on warnings and worse.
void watchDiagnostics(QtMsgType type, QMessageLogContext const&, QString const& message) {
    if (type != QtDebugMsg && type != QtInfoMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
    if (!engineStartedAt && message.contains(engineStartLine()))
        engineStartedAt = Clock::now();
    if (!startPageAt && message.contains(QLatin1String(kStartPageLine)))
        startPageAt = Clock::now();
}

double msBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// The reference in this process: prints "shown_ms <ms>" once a bare window has painted.
int bareOnce(int argc, char** argv) {
    Clock::time_point const started = Clock::now();
    QApplication app(argc, argv);
    QWidget window;
    window.setFixedSize(1000, 680);
    window.show();
    whenFirstPainted(&window, [&] {
        std::printf("shown_ms %.3f\n", msBetween(started, Clock::now()));
        std::fflush(stdout);
        app.quit();
    });
    QTimer::singleShot(kStartBoundMs, &app, &QApplication::quit);
    app.exec();
    return 0;
}

// One start in this process: prints "sequence_ms <ms>" and "shown_ms <ms>" once the start page has painted.
int startOnce(int argc, char** argv, QString const& folder) {
    QLoggingCategory::setFilterRules(QStringLiteral("korvi.gui.debug=true"));
    qInstallMessageHandler(watchDiagnostics);
    Clock::time_point const started = Clock::now();
    QApplication app(argc, argv);
    // As the program does at start: the stand-in's CA, named by SSL_CERT_FILE, is trusted.
    trustCaFileFromEnvironment();
    QString const data = folder + QStringLiteral("/data/");
    MainWindow window(0, data, folder + QStringLiteral("/tmp/"));
    // The stand-in's terms version: consent is already given when the sequence starts.
    writeUserValue(userTableOf(data), QStringLiteral("GDPR"), QStringLiteral("3"));
    window.show();
    int status = 1;
    QTimer poll;
    poll.setTimerType(Qt::PreciseTimer);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (engineStartedAt && startPageAt) {
            std::printf("sequence_ms %.3f\nshown_ms %.3f\n", msBetween(*engineStartedAt, *startPageAt),
                        msBetween(started, *startPageAt));
            std::fflush(stdout);
            status = 0;
            app.quit();
        }
    });
    poll.start(1);
    QTimer::singleShot(kStartBoundMs, &app, [&] {
        std::fprintf(stderr, "no start page after %d ms (engine start %s)\n", kStartBoundMs,
                     engineStartedAt ? "seen" : "not seen");
        app.quit();
    });
    app.exec();
    return status;
}

struct Start {
    double sequenceMs = 0;
    double shownMs = 0;
};

// Runs this program once with `mode` (--once or --bare) over a fresh folder; its times.
std::optional<Start> measureStart(std::vector<std::string> const& environment, std::string mode) {
    char folder[] = "/tmp/korvi-startup-bench-XXXXXX";
    if (!mkdtemp(folder))
        return std::nullopt;
    std::vector<std::string> own = environment;
    own.push_back(std::string("HOME=") + folder);
    std::vector<std::string> variables = childEnvironment(own);
    std::vector<char*> envp;
    for (auto& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);

    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::string self = "/proc/self/exe";
    std::string where = folder;
    char* argv[] = {self.data(), mode.data(), where.data(), nullptr};
    pid_t pid = -1;
    int const spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    std::string output;
    if (spawned == 0) {
        char buffer[4096];
        ssize_t got = 0;
        while ((got = read(pipeFds[0], buffer, sizeof buffer)) > 0)
            output.append(buffer, std::size_t(got));
        int status = 0;
        waitpid(pid, &status, 0);
    }
    close(pipeFds[0]);
    std::system((std::string("rm -rf ") + folder).c_str());
    Start start;
    auto const read = [&output](char const* name, double& ms) {
        auto const at = output.find(name);
        return at != std::string::npos && std::sscanf(output.c_str() + at + std::strlen(name), " %lf", &ms) == 1;
    };
    if (!read("shown_ms", start.shownMs))
        return std::nullopt;
    if (mode == "--once" && !read("sequence_ms", start.sequenceMs))
        return std::nullopt;
    return start;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 2 && std::string(argv[1]) == "--once")
        return startOnce(argc, argv, QString::fromLocal8Bit(argv[2]));
    if (argc > 2 && std::string(argv[1]) == "--bare")
        return bareOnce(argc, argv);
    int const starts = argc > 1 ? std::max(3, std::atoi(argv[1])) : 20;
    auto standIn = korvi::testbed::TestbedProcess::start();
    if (!standIn) {
        std::fprintf(stderr, "stand-in: %s\n", standIn.error().c_str());
        return 1;
    }
    std::printf("load average before: %s", loadAverage().c_str());
    std::vector<double> sequence;
    std::vector<double> shown;
    std::vector<double> bare;
    int failures = 0;
    for (int i = 0; i < starts; ++i) {
        // The order alternates, so that neither always starts on a warmer machine.
        for (int turn = 0; turn < 2; ++turn) {
            bool const isKorvi = (turn == 0) == (i % 2 == 0);
            auto const start = measureStart(programEnvironment(**standIn), isKorvi ? "--once" : "--bare");
            if (!start) {
                ++failures;
            } else if (isKorvi) {
                sequence.push_back(start->sequenceMs);
                shown.push_back(start->shownMs);
            } else {
                bare.push_back(start->shownMs);
            }
        }
    }
    printFigures("KorviEventEngineStart to start page", sequence, "ms");
    printFigures("korvi: application to start page", shown, "ms");
    printFigures("bare: application to first paint", bare, "ms");
    std::printf("load average after: %s", loadAverage().c_str());
    if (failures)
        std::printf("starts that did not reach the start page: %d\n", failures);
    return failures ? 1 : 0;
}
