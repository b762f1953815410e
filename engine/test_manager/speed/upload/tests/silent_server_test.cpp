// A measurement server that falls silent mid-phase: every packet to and from its port
// dropped, so that its connections receive no byte, no error and no close. The program
// runs in a network namespace of its own, made before main, where the stand-in listens
// and the drop rule goes; nothing of it reaches the machine's own network.
#include <chrono>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include "runtime/async/reason_context.h"
#include "runtime/event_loop/tests/loop_test_support.h"
#include "runtime/events/event_bus.h"
#include "runtime/util/random.h"
#include "test_manager/speed/transfer/download_test.h"
#include "test_manager/speed/upload/upload_test.h"
#include "testbed/fixture/testbed_process.h"

namespace korvi::speed::upload {
namespace {

using events::EventPosition;
using transfer::DownloadForm;
using transfer::DownloadTest;

// Whether this program runs in a network namespace of its own, with its loopback up;
// made at start, before any thread, so that every thread and child shares it.
bool const kOwnNetwork = [] {
    return ::geteuid() == 0 && ::unshare(CLONE_NEWNET) == 0 && std::system("ip link set lo up") == 0;
}();

// Drops every TCP segment to and from the port: the server neither answers, nor resets,
// nor closes. Lifted again with `heard`.
bool silence(int port) {
    std::string const commands = fmt::format(
        "nft add table inet korvi_silence && "
        "nft add chain inet korvi_silence input '{{ type filter hook input priority 0 ; }}' && "
        "nft add rule inet korvi_silence input tcp dport {0} drop && "
        "nft add rule inet korvi_silence input tcp sport {0} drop",
        port);
    return std::system(commands.c_str()) == 0;
}

bool heard() {
    return std::system("nft delete table inet korvi_silence") == 0;
}

struct PhaseRecord {
    double averageExcludingSlowStart = 0.0;
    double peak = 0.0;
    std::uint64_t bytesTransferred = 0;
    std::size_t samples = 0;
};

template <typename Record>
PhaseRecord figuresOf(Record const& record) {
    return {record.averageExcludingSlowStart, record.peak, record.bytesTransferred, record.samples.size()};
}

// One phase against the silent server: its events, and how to run it to its end.
struct Phase {
    char const* name;
    EventPosition newSample;
    EventPosition error;
    std::function<std::optional<transfer::Outcome>(korvi::test::CurrentLoop&, AsyncContext&, model::TestModel&,
                                                   testbed::TestbedProcess&, events::EventBus&)>
        run;
    std::function<PhaseRecord(model::TestModel const&)> figures;
};

TransferIdentity identity() {
    return {"desktop", "korvi.desktop", "1.2.3", "4.15.11.1"};
}

model::InfoServerModel serverOf(testbed::TestbedProcess& bed) {
    model::InfoServerModel server;
    server.serverId = 1;
    server.ipVersion = 4;
    server.downloadUrl = bed.measurementUrl(testbed::kMeasureHttp1, "/download");
    server.uploadUrl = bed.measurementUrl(testbed::kMeasureHttp1, "/upload");
    return server;
}

std::optional<transfer::Outcome> runDownload(korvi::test::CurrentLoop& loop, AsyncContext& parent,
                                             model::TestModel& test, testbed::TestbedProcess& bed,
                                             events::EventBus& bus) {
    test.config.speed.download.threads = 4;
    test.config.speed.download.duration = 60000;
    test.config.speed.download.slowStartPeriod = 0;
    std::vector<model::InfoServerModel> const servers{serverOf(bed)};
    DownloadTest download(&parent, DownloadForm::Timed, test, servers, identity(), bus);
    download.resetRecord();
    return loop.run(download.run([] {}), std::chrono::seconds(40));
}

std::optional<transfer::Outcome> runUpload(korvi::test::CurrentLoop& loop, AsyncContext& parent, model::TestModel& test,
                                           testbed::TestbedProcess& bed, events::EventBus& bus) {
    test.config.speed.upload.threads = 4;
    test.config.speed.upload.threadsAuto = false;
    test.config.speed.upload.duration = 60000;
    test.config.speed.upload.slowStartPeriod = 0;
    std::vector<model::InfoServerModel> const servers{serverOf(bed)};
    std::string const data = util::randomAlphanumeric(100000);
    UploadTuning tuning;
    tuning.maxBlockSize = 1048576;
    tuning.maxThreads = 8;
    UploadTest upload(&parent, UploadForm::Timed, test, servers, data, tuning, identity(), bus);
    upload.resetRecord();
    return loop.run(upload.run([] {}), std::chrono::seconds(40));
}

// The phase ends in error once every connection has heard nothing for the silence bound,
// and the error is told then, before the connections have all closed; what it counted
// before the silence is no figure.
TEST(SilentServerTest, APhaseWhoseServerFallsSilentEndsInErrorWithoutFigures) {
    if (!kOwnNetwork)
        GTEST_SKIP() << "needs root, to make a network namespace of its own";
    auto started = testbed::TestbedProcess::start();
    ASSERT_TRUE(started) << started.error();
    testbed::TestbedProcess& bed = **started;
    std::string const url = bed.measurementUrl(testbed::kMeasureHttp1, "/");
    int const port = std::stoi(url.substr(url.rfind(':') + 1));

    Phase const phases[] = {
        {"download", EventPosition::KorviEventTestSpeedDownloadNewSample,
         EventPosition::KorviEventTestSpeedDownloadError, runDownload,
         [](model::TestModel const& test) { return figuresOf(*test.speed->download); }},
        {"upload", EventPosition::KorviEventTestSpeedUploadNewSample, EventPosition::KorviEventTestSpeedUploadError,
         runUpload, [](model::TestModel const& test) { return figuresOf(*test.speed->upload); }},
    };
    for (auto const& phase : phases) {
        SCOPED_TRACE(phase.name);
        korvi::test::CurrentLoop loop;
        events::EventBus bus;
        async::ReasonContext parent;
        model::TestModel test;
        test.speed.emplace();
        int samples = 0;
        int errors = 0;
        std::optional<std::chrono::steady_clock::time_point> silentSince;
        std::optional<std::chrono::steady_clock::time_point> errorAt;
        std::vector<events::Subscription> subscriptions;
        subscriptions.push_back(bus.subscribe(phase.newSample, [&](events::Event const&) {
            // A second of bytes first, so that the phase has figures to lose.
            if (++samples == 10) {
                ASSERT_TRUE(silence(port));
                silentSince = std::chrono::steady_clock::now();
            }
        }));
        subscriptions.push_back(bus.subscribe(phase.error, [&](events::Event const&) {
            ++errors;
            errorAt = std::chrono::steady_clock::now();
        }));

        auto const outcome = phase.run(loop, parent, test, bed, bus);
        auto const endedAt = std::chrono::steady_clock::now();
        ASSERT_TRUE(heard());
        ASSERT_TRUE(outcome) << "the phase did not end";
        EXPECT_EQ(transfer::outcomeName(*outcome), "every connection silent");
        EXPECT_EQ(errors, 1);
        ASSERT_TRUE(silentSince && errorAt);
        auto const ms = [&](auto at) {
            return std::chrono::duration_cast<std::chrono::milliseconds>(at - *silentSince).count();
        };
        std::cout << phase.name << ": silence to the phase's error " << ms(*errorAt) << " ms, to its end "
                  << ms(endedAt) << " ms\n";
        PhaseRecord const figures = phase.figures(test);
        EXPECT_EQ(figures.averageExcludingSlowStart, 0.0);
        EXPECT_EQ(figures.peak, 0.0);
        EXPECT_EQ(figures.bytesTransferred, 0U);
        EXPECT_EQ(figures.samples, 0U);
    }
}

}  // namespace
}  // namespace korvi::speed::upload
