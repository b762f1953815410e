// A measurement server that falls silent mid-phase: every packet to and from its port
// dropped, so that its connections receive no byte, no error and no close. The program
// runs in a network namespace of its own, made before main, where the stand-in listens
// and the drop rule goes; nothing of it reaches the machine's own network.
#include <chrono>
#include <cstdlib>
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
#include "test_manager/speed/transfer/download_test.h"
#include "testbed/fixture/testbed_process.h"

namespace korvi::speed::transfer {
namespace {

using events::EventPosition;

// Whether this program runs in a network namespace of its own, with its loopback up;
// made at start, before any thread, so that every thread and child shares it.
bool const kOwnNetwork = [] {
    return ::geteuid() == 0 && ::unshare(CLONE_NEWNET) == 0 && std::system("ip link set lo up") == 0;
}();

// Drops every TCP segment to and from the port: the server neither answers, nor resets,
// nor closes.
bool silence(int port) {
    std::string const commands = fmt::format(
        "nft add table inet korvi_silence && "
        "nft add chain inet korvi_silence input '{{ type filter hook input priority 0 ; }}' && "
        "nft add rule inet korvi_silence input tcp dport {0} drop && "
        "nft add rule inet korvi_silence input tcp sport {0} drop",
        port);
    return std::system(commands.c_str()) == 0;
}

TEST(SilentServerTest, ADownloadWhoseServerFallsSilentEndsInErrorWithoutFigures) {
    if (!kOwnNetwork)
        GTEST_SKIP() << "needs root, to make a network namespace of its own";
    auto started = testbed::TestbedProcess::start();
    ASSERT_TRUE(started) << started.error();
    testbed::TestbedProcess& bed = **started;
    std::string const url = bed.measurementUrl(testbed::kMeasureHttp1, "/download");
    int const port = std::stoi(url.substr(url.rfind(':') + 1));

    korvi::test::CurrentLoop loop;
    events::EventBus bus;
    async::ReasonContext parent;
    model::TestModel test;
    test.speed.emplace();
    test.config.speed.download.threads = 4;
    test.config.speed.download.duration = 60000;
    test.config.speed.download.slowStartPeriod = 0;
    model::InfoServerModel server;
    server.serverId = 1;
    server.ipVersion = 4;
    server.downloadUrl = url;
    std::vector<model::InfoServerModel> const servers{server};

    int samples = 0;
    int errors = 0;
    std::optional<std::chrono::steady_clock::time_point> silentSince;
    std::optional<std::chrono::steady_clock::time_point> errorAt;
    std::vector<events::Subscription> subscriptions;
    subscriptions.push_back(
        bus.subscribe(EventPosition::KorviEventTestSpeedDownloadNewSample, [&](events::Event const&) {
            // A second of bytes first, so that the phase has figures to lose.
            if (++samples == 10) {
                ASSERT_TRUE(silence(port));
                silentSince = std::chrono::steady_clock::now();
            }
        }));
    subscriptions.push_back(bus.subscribe(EventPosition::KorviEventTestSpeedDownloadError, [&](events::Event const&) {
        ++errors;
        errorAt = std::chrono::steady_clock::now();
    }));

    DownloadTest download(&parent, DownloadForm::Timed, test, servers,
                          TransferIdentity{"desktop", "korvi.desktop", "1.2.3", "4.15.11.1"}, bus);
    download.resetRecord();
    std::optional<Outcome> outcome = loop.run(download.run([] {}), std::chrono::seconds(40));
    ASSERT_TRUE(outcome) << "the phase did not end";
    EXPECT_EQ(outcomeName(*outcome), "every connection silent");
    EXPECT_EQ(errors, 1);
    ASSERT_TRUE(silentSince && errorAt);
    std::cout << "silence to the phase's error: "
              << std::chrono::duration_cast<std::chrono::milliseconds>(*errorAt - *silentSince).count() << " ms\n";
    auto const& record = *test.speed->download;
    EXPECT_EQ(record.averageExcludingSlowStart, 0.0);
    EXPECT_EQ(record.peak, 0.0);
    EXPECT_EQ(record.bytesTransferred, 0U);
    EXPECT_TRUE(record.samples.empty());
}

}  // namespace
}  // namespace korvi::speed::transfer
