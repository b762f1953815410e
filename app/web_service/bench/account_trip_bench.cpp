// One account request's whole trip against the stand-in: the controller builds
// "getAppConfig", the transport probes the connection, seals the envelope and
// posts it over HTTPS, opens the answer, and the reply handling fills the
// configuration and steers the start-up queue. Beside it, in the same run, curl
// posts the same envelope bytes (taken from the stand-in's request log) to the
// same address, one process per post; curl's own transfer time is given too.
// Rounds alternate which side goes first; each side's trips run one after another.
//   korvi_account_trip_bench [trips per round, default 100] [rounds, default 3]
#include <QCoreApplication>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "../../bench/bench_figures.h"
#include "base/tls_trust.h"
#include "bench_environment.h"
#include "web_service/authentication_controller_app.h"
#include "web_service/service_hosts.h"
#include "web_service/tests/recording_host.h"
#include "web_service/web_service_controller_app.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Runs the event loop until `done`, waiting for events rather than spinning.
template <typename Done>
void runUntil(Done const& done) {
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

struct CurlTrip {
    double wallMs = 0;      // process start to exit
    double transferMs = 0;  // curl's own time_total
    bool ok = false;
};

// One curl process posting the file's bytes; its output is "<status> <seconds>".
CurlTrip curlPost(std::string const& url, std::string const& caFile, std::string const& bodyFile) {
    std::vector<std::string> arguments = {"curl",
                                          "-s",
                                          "-o",
                                          "/dev/null",
                                          "-w",
                                          "%{http_code} %{time_total}",
                                          "--cacert",
                                          caFile,
                                          "-H",
                                          "Content-Type: application/json",
                                          "--data-binary",
                                          "@" + bodyFile,
                                          url};
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    Clock::time_point const start = Clock::now();
    pid_t pid = -1;
    int const spawned = posix_spawnp(&pid, "curl", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    std::string output;
    CurlTrip trip;
    if (spawned == 0) {
        char buffer[256];
        ssize_t got = 0;
        while ((got = read(pipeFds[0], buffer, sizeof buffer)) > 0)
            output.append(buffer, std::size_t(got));
        int status = 0;
        waitpid(pid, &status, 0);
        trip.wallMs = msSince(start);
        int http = 0;
        double seconds = 0;
        trip.ok = std::sscanf(output.c_str(), "%d %lf", &http, &seconds) == 2 && http == 200 && WIFEXITED(status) &&
            WEXITSTATUS(status) == 0;
        trip.transferMs = seconds * 1000;
    }
    close(pipeFds[0]);
    return trip;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int const trips = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
    int const rounds = argc > 2 ? std::max(3, std::atoi(argv[2])) : 3;
    auto standIn = korvi::testbed::TestbedProcess::start();
    if (!standIn) {
        std::fprintf(stderr, "stand-in: %s\n", standIn.error().c_str());
        return 1;
    }
    for (auto const& variable : programEnvironment(**standIn))
        putenv(strdup(variable.c_str()));
    trustCaFileFromEnvironment();
    QTemporaryDir folder;

    RecordingHost host;
    WebServiceControllerApp controller(host, connectivityProbeHost());
    AuthenticationControllerApp tokens(&controller, controller, folder.filePath(QStringLiteral("token")));
    controller.setTokenController(&tokens);
    controller.authentication();
    runUntil([&] { return !tokens.token().isEmpty(); });

    QString const configured = QStringLiteral("next:GetAppConfig");
    auto const programTrip = [&] {
        qsizetype const before = host.calls.count(configured);
        Clock::time_point const start = Clock::now();
        controller.getAppConfig();
        runUntil([&] { return host.calls.count(configured) > before; });
        return msSince(start);
    };
    // The envelope bytes the program posts, for curl to post as they are.
    programTrip();
    std::string body;
    for (auto const& request : (*standIn)->requests())
        if (request.path == "/ruvaV2/getAppConfig")
            body = request.body;
    std::string const bodyFile = folder.filePath(QStringLiteral("envelope.json")).toStdString();
    if (std::FILE* file = std::fopen(bodyFile.c_str(), "wb")) {
        std::fwrite(body.data(), 1, body.size(), file);
        std::fclose(file);
    }
    std::string const url = (*standIn)->url(korvi::testbed::kHttps, "/ruvaV2/getAppConfig");

    std::printf("load average before: %s", loadAverage().c_str());
    std::vector<double> program;
    std::vector<double> curlWall;
    std::vector<double> curlTransfer;
    int curlFailures = 0;
    for (int round = 0; round < rounds; ++round) {
        std::vector<double> roundProgram;
        std::vector<double> roundCurl;
        for (int side = 0; side < 2; ++side) {
            bool const programSide = (side == 0) == (round % 2 == 0);
            for (int i = 0; i < trips; ++i) {
                if (programSide) {
                    roundProgram.push_back(programTrip());
                    continue;
                }
                CurlTrip const trip = curlPost(url, (*standIn)->caFile(), bodyFile);
                if (!trip.ok) {
                    ++curlFailures;
                    continue;
                }
                roundCurl.push_back(trip.wallMs);
                curlTransfer.push_back(trip.transferMs);
            }
        }
        printFigures("round " + std::to_string(round + 1) + ": program trip", roundProgram, "ms");
        printFigures("round " + std::to_string(round + 1) + ": curl process", roundCurl, "ms");
        program.insert(program.end(), roundProgram.begin(), roundProgram.end());
        curlWall.insert(curlWall.end(), roundCurl.begin(), roundCurl.end());
        (*standIn)->clearRequests();
    }
    printFigures("all: program trip", program, "ms");
    printFigures("all: curl process", curlWall, "ms");
    printFigures("all: curl transfer (time_total)", curlTransfer, "ms");
    std::printf("load average after: %s", loadAverage().c_str());
    if (curlFailures)
        std::printf("curl posts that failed: %d\n", curlFailures);
    return curlFailures ? 1 : 0;
}
