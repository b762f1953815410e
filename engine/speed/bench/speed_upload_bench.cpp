// The engine's upload phase on loopback beside curl, or against given servers.
//
//   korvi_speed_upload_bench [--threads N] [--duration-ms D] [--rounds R]
//       Starts the stand-in; each round runs the engine's timed upload phase with
//       N connections (no doubling), then N curl processes posting the same
//       amount in parts of the engine's largest size over kept-alive connections,
//       and prints throughput and CPU seconds per GB of each, then the engine's
//       peak resident memory.
//   korvi_speed_upload_bench --goodput URL[,URL...] [--threads N] [--duration-ms D] [--slow-start-ms S]
//       Runs the upload phase against those upload URLs and prints
//       "goodput_bps <n>", the phase's average bitrate without its slow start, then
//       the average including it and the peak.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include "runtime/async/reason_context.h"
#include "runtime/event_loop/tests/loop_test_support.h"
#include "runtime/events/event_bus.h"
#include "runtime/util/random.h"
#include "speed/bench/phase_bench.h"
#include "speed/upload/upload_request.h"
#include "speed/upload/upload_test.h"
#include "testbed/fixture/testbed_process.h"

namespace korvi::speed::upload {
namespace {

using bench::cpuSeconds;
using bench::Figures;
using bench::Options;
using bench::peakResidentKb;
using bench::PhaseOutcome;
using bench::printHeader;
using bench::printRow;

// What the web service gives the upload by default: parts grow to 1 MiB over
// 128 KiB of generated data.
constexpr std::uint64_t kMaxBlockSize = 1048576;
constexpr std::uint32_t kRandomBufferSize = 131072;

PhaseOutcome runEnginePhase(std::vector<std::string> const& urls, std::string const& uploadData,
                            Options const& options) {
    test::CurrentLoop loop;
    events::EventBus bus;
    utils::event_loop::ReasonContext parent;
    model::TestModel test;
    test.speed.emplace();
    test.config.speed.upload.threads = static_cast<std::uint8_t>(options.threads);
    test.config.speed.upload.threadsAuto = false;
    test.config.speed.upload.duration = options.durationMs;
    test.config.speed.upload.slowStartPeriod = options.slowStartMs;
    std::vector<model::InfoServerModel> servers;
    for (std::size_t i = 0; i < urls.size(); ++i) {
        model::InfoServerModel server;
        server.serverId = static_cast<std::uint32_t>(i + 1);
        server.uploadUrl = urls[i];
        servers.push_back(server);
    }
    UploadTuning tuning;
    tuning.maxBlockSize = kMaxBlockSize;
    tuning.maxThreads = options.threads;
    UploadTest upload(&parent, UploadForm::Timed, test, servers, uploadData, tuning,
                      TransferIdentity{"desktop", "korvi.desktop", "bench", "bench"}, bus);
    upload.resetRecord();
    double const cpuStart = cpuSeconds(RUSAGE_SELF);
    auto running = upload.run([] {});
    PhaseOutcome outcome;
    outcome.result =
        loop.run(std::move(running), std::chrono::milliseconds(options.durationMs) + std::chrono::minutes(1))
            .value_or(-1);
    double const cpu = cpuSeconds(RUSAGE_SELF) - cpuStart;
    auto const& record = *test.speed->upload;
    outcome.figures.bytes = record.bytesTransferred;
    // What the engine itself measured over the sampled period, start-up and joining left out.
    outcome.figures.bitsPerSecond = record.averageIncludingSlowStart;
    outcome.figures.cpuSecondsPerGb = cpu / (static_cast<double>(record.bytesTransferred) / 1e9);
    outcome.averageExcludingSlowStart = record.averageExcludingSlowStart;
    outcome.peak = record.peak;
    return outcome;
}

// A part body as the engine sends it, for curl to post as it is.
std::string writePartFile(std::string const& uploadData, std::string const& boundary) {
    transfer::ByteCounters counters;
    utils::Url const url = *utils::Url::parse("http://127.0.0.1/upload");
    UploadRequest request(url, kMaxBlockSize, 262144, multipartHead(boundary), multipartTrailer(boundary), uploadData,
                          counters);
    std::string sent;
    std::vector<char> buffer(65536);
    while (std::size_t count = request.read(buffer.data(), buffer.size()))
        sent.append(buffer.data(), count);
    std::string path = "/tmp/korvi_upload_bench_part_" + std::to_string(getpid());
    std::ofstream(path, std::ios::binary) << sent.substr(sent.find("\r\n\r\n") + 4);
    return path;
}

// Each of `parallel` curl processes posts `partsEach` parts over one kept-alive connection.
std::optional<Figures> runCurl(std::string const& url, std::string const& caFile, std::string const& partFile,
                               std::string const& boundary, int parallel, std::uint64_t partsEach) {
    std::string const configPath = partFile + ".curlrc";
    {
        std::ofstream config(configPath);
        for (std::uint64_t i = 0; i < partsEach; ++i)
            config << "url = \"" << url << "\"\noutput = \"/dev/null\"\n";
    }
    std::string const contentType = "Content-Type: multipart/form-data; boundary=" + boundary;
    auto figures = bench::runCurls({"-s", "--cacert", caFile, "-H", "Expect:", "-H", contentType, "--data-binary",
                                    "@" + partFile, "-K", configPath},
                                   parallel, kMaxBlockSize * partsEach * static_cast<std::uint64_t>(parallel));
    std::remove(configPath.c_str());
    return figures;
}

int goodput(Options const& options) {
    std::string const uploadData = utils::randomAlphanumeric(kRandomBufferSize);
    PhaseOutcome outcome = runEnginePhase(options.goodputUrls, uploadData, options);
    if (outcome.result != 0) {
        std::fprintf(stderr, "upload phase ended with %d\n", outcome.result);
        return 1;
    }
    bench::printGoodput(outcome);
    return 0;
}

int compare(Options const& options) {
    auto started = testbed::TestbedProcess::start();
    if (!started) {
        std::fprintf(stderr, "stand-in: %s\n", started.error().c_str());
        return 1;
    }
    auto& bed = **started;
    bed.trustCa();
    std::string const uploadData = utils::randomAlphanumeric(kRandomBufferSize);
    std::string const boundary = utils::randomAlphanumeric(14);
    std::string const partFile = writePartFile(uploadData, boundary);
    printHeader();
    for (auto server : {testbed::kMeasureHttp1, testbed::kMeasureHttps1}) {
        std::string const url = bed.measurementUrl(server, "/upload");
        std::string const scheme = bed.measurementServer(server).scheme;
        for (int round = 1; round <= options.rounds; ++round) {
            bed.resetMeasurementServer(server);
            PhaseOutcome engine = runEnginePhase({url}, uploadData, options);
            if (engine.result != 0) {
                std::fprintf(stderr, "upload phase ended with %d\n", engine.result);
                return 1;
            }
            printRow(scheme, "engine", round, engine.figures);
            bed.resetMeasurementServer(server);
            std::uint64_t const partsEach =
                engine.figures.bytes / kMaxBlockSize / static_cast<std::uint64_t>(options.threads) + 1;
            auto curl = runCurl(url, bed.caFile(), partFile, boundary, options.threads, partsEach);
            if (!curl) {
                std::fprintf(stderr, "curl failed\n");
                return 1;
            }
            printRow(scheme, "curl", round, *curl);
        }
    }
    std::remove(partFile.c_str());
    std::printf("engine peak resident memory: %.1f MB\n", static_cast<double>(peakResidentKb()) / 1024);
    return 0;
}

}  // namespace
}  // namespace korvi::speed::upload

int main(int argc, char** argv) {
    return korvi::speed::bench::benchMain(argc, argv, korvi::speed::upload::goodput, korvi::speed::upload::compare);
}
