// The window's own speed test as a client of the shaped-link harness
// (scripts/bench/speed_link.sh): the real window, its engine on the Qt loop,
// started from the side menu, measures the measurement server given; the
// figure it shows is printed as the harness reads it, beside the headless host
// of the engine's speed benches run the same way. A stand-in of the program's
// own, on this namespace's loopback, plays the web service, whose server
// configuration points at the given server.
//   korvi_window_goodput_bench --server URL --slow-start-ms S --duration-ms D [--threads N]
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench_figures.h"
#include "live_window_setup.h"
#include "pages/live/tests/short_server_configuration.h"
#include "window/application.h"

namespace {

struct Options {
    QString server;
    int slowStartMs = 2000;
    int durationMs = 8000;
    int threads = 8;
};

std::optional<Options> parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string const name = argv[i];
        QString const value = QString::fromLocal8Bit(argv[i + 1]);
        if (name == "--server")
            options.server = value;
        else if (name == "--slow-start-ms")
            options.slowStartMs = value.toInt();
        else if (name == "--duration-ms")
            options.durationMs = value.toInt();
        else if (name == "--threads")
            options.threads = value.toInt();
        else
            return std::nullopt;
    }
    if (options.server.isEmpty() || options.durationMs <= 0 || options.threads < 1)
        return std::nullopt;
    return options;
}

// The short configuration, its servers replaced by the given one, the download
// timed as the harness asks.
std::string serverConfiguration(korvi::testbed::TestbedProcess const& standIn, Options const& options) {
    QJsonObject answer = QJsonDocument::fromJson(QByteArray::fromStdString(shortServerConfiguration(standIn))).object();
    QJsonArray servers = answer[QStringLiteral("ServerList")].toArray();
    QJsonObject server = servers.first().toObject();
    server[QStringLiteral("DownloadURL")] = options.server + QStringLiteral("/download");
    server[QStringLiteral("UploadURL")] = options.server + QStringLiteral("/upload");
    server[QStringLiteral("LatencyURL")] = options.server + QStringLiteral("/latency");
    server[QStringLiteral("IP")] = QUrl(options.server).host();
    answer[QStringLiteral("ServerList")] = QJsonArray{server};
    QJsonObject speed = answer[QStringLiteral("SpeedConfig")].toObject();
    QJsonObject download = speed[QStringLiteral("Download")].toObject();
    download[QStringLiteral("Duration")] = options.durationMs;
    download[QStringLiteral("CacheDuration")] = options.slowStartMs;
    download[QStringLiteral("Threads")] = options.threads;
    download[QStringLiteral("ThreadsMax")] = options.threads;
    speed[QStringLiteral("Download")] = download;
    answer[QStringLiteral("SpeedConfig")] = speed;
    return QJsonDocument(answer).toJson(QJsonDocument::Compact).toStdString();
}

}  // namespace

int main(int argc, char** argv) {
    auto const options = parse(argc, argv);
    if (!options) {
        std::fprintf(stderr, "usage: %s --server URL --slow-start-ms S --duration-ms D [--threads N]\n", argv[0]);
        return 2;
    }
    // The engine counts a machine without a default route as offline: the link
    // to the server carries it, in the harness's namespace.
    QByteArray const serverHost = QUrl(options->server).host().toUtf8();
    if (std::system(("ip route replace default via " + serverHost).constData()) != 0) {
        std::fprintf(stderr, "no default route via %s\n", serverHost.constData());
        return 1;
    }
    Application app(argc, argv);
    LiveWindow live;
    if (!live.open(options->threads))
        return 1;
    live.standIn->setWebServiceAnswer("getServers", serverConfiguration(*live.standIn, *options));
    if (!live.startFromMenu(QStringLiteral("speed")) || !live.waitForTestEnd(300000)) {
        std::fprintf(stderr, "the speed test did not run through\n");
        return 1;
    }
    auto const test = korvi::Engine::getInstance().test();
    auto const speed = test ? test->speed() : std::nullopt;
    auto const download = speed ? speed->download() : std::nullopt;
    if (!download) {
        std::fprintf(stderr, "no download figures\n");
        return 1;
    }
    std::printf("goodput_bps %.0f\n", download->averageExcludingSlowStart());
    std::printf("including_slow_start_bps %.0f\n", download->averageIncludingSlowStart());
    std::printf("peak_bps %.0f\n", download->peak());
    std::fflush(stdout);
    live.close();
    return 0;
}
