// The start-up sequence, from the engine's start event (KorviEventEngineStart) to
// the start page: the real window and engine against the stand-in, each start in
// a fresh process over a fresh data folder whose consent is already stored, so
// that the sequence runs its network check, authentication, hello, configuration
// and the steps after them without a dialog. Prints min/median/max of the starts
// and the load average before and after.
//   korvi_startup_sequence_bench [starts, default 20]
#include <QApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "../../bench/bench_figures.h"
#include "bench_environment.h"
#include "shell/main_window.h"
#include "shell/settings_store.h"
#include "shell/tls_trust.h"
#include "testbed/fixture/testbed_process.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kStartBoundMs = 60000;
constexpr char kEngineStartLine[] = "] Received event: 20010";

std::optional<Clock::time_point> engineStartedAt;

// Notes the engine's start event among the window's diagnostics; passes on warnings and worse.
void watchDiagnostics(QtMsgType type, QMessageLogContext const&, QString const& message) {
    if (type != QtDebugMsg && type != QtInfoMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
    if (!engineStartedAt && message.contains(QLatin1String(kEngineStartLine)))
        engineStartedAt = Clock::now();
}

// One start in this process: prints "sequence_ms <ms>" once the start page is shown.
int startOnce(int argc, char** argv, QString const& folder) {
    QLoggingCategory::setFilterRules(QStringLiteral("korvi.gui.debug=true"));
    qInstallMessageHandler(watchDiagnostics);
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
        if (engineStartedAt && window.currentPage() == MainWindow::StartPage) {
            std::printf("sequence_ms %.3f\n",
                        std::chrono::duration<double, std::milli>(Clock::now() - *engineStartedAt).count());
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

// Runs this program once with --once over a fresh folder; the sequence's milliseconds.
std::optional<double> measureStart(std::vector<std::string> const& environment) {
    char folder[] = "/tmp/korvi-startup-bench-XXXXXX";
    if (!mkdtemp(folder))
        return std::nullopt;
    std::vector<std::string> own = environment;
    own.push_back(std::string("HOME=") + folder);
    // This process's variables less those the start gets its own of (getenv takes the first).
    std::vector<std::string> variables;
    for (char** entry = environ; *entry; ++entry) {
        std::string_view const variable = *entry;
        std::string_view const name = variable.substr(0, variable.find('=') + 1);
        if (std::ranges::none_of(own, [&](std::string const& given) { return given.starts_with(name); }))
            variables.emplace_back(variable);
    }
    variables.insert(variables.end(), own.begin(), own.end());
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
    std::string once = "--once";
    std::string where = folder;
    char* argv[] = {self.data(), once.data(), where.data(), nullptr};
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
    double ms = 0;
    if (auto const at = output.find("sequence_ms ");
        at != std::string::npos && std::sscanf(output.c_str() + at, "sequence_ms %lf", &ms) == 1)
        return ms;
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 2 && std::string(argv[1]) == "--once")
        return startOnce(argc, argv, QString::fromLocal8Bit(argv[2]));
    int const starts = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    auto standIn = korvi::testbed::TestbedProcess::start();
    if (!standIn) {
        std::fprintf(stderr, "stand-in: %s\n", standIn.error().c_str());
        return 1;
    }
    std::printf("load average before: %s", loadAverage().c_str());
    std::vector<double> samples;
    int failures = 0;
    for (int i = 0; i < starts; ++i) {
        if (auto const ms = measureStart(programEnvironment(**standIn)))
            samples.push_back(*ms);
        else
            ++failures;
    }
    printFigures("KorviEventEngineStart to start page", samples, "ms");
    std::printf("load average after: %s", loadAverage().c_str());
    if (failures)
        std::printf("starts that did not reach the start page: %d\n", failures);
    return failures ? 1 : 0;
}
