// A host written in C drives the engine through the flat interface against the
// stand-in: first through its own loop callbacks, then through the socket-less adapter.
#include "api/tests/c_host.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "api/engine.h"
#include "api/engine_access.h"
#include "api/engine_impl.h"
#include "database/tests/temp_directory.h"
#include "runtime/process/tests/process_test_support.h"

namespace korvi::api::test {
namespace {

using Json = nlohmann::json;

class CHostTest : public process::test::ProcessStandInTest {
protected:
    void SetUp() override {
        ProcessStandInTest::SetUp();
        bed().resetMeasurementServer(testbed::kMeasureHttp1);
        bed().setWebServiceAnswer("getServers", serversAnswer().dump());
    }

    static Json serversAnswer() {
        Json const server = {{"Id", 1},
                             {"Name", "server-1"},
                             {"Hostname", "h"},
                             {"IP", "127.0.0.1"},
                             {"IPVersion", 4},
                             {"TLSPort", 443},
                             {"DownloadURL", bed().measurementUrl(testbed::kMeasureHttp1, "/download")},
                             {"UploadURL", bed().measurementUrl(testbed::kMeasureHttp1, "/upload")},
                             {"FlashDownloadURL1", ""},
                             {"FlashDownloadURL2", ""},
                             {"FlashUploadURL1", ""},
                             {"FlashUploadURL2", ""},
                             {"TCPPort", 80},
                             {"TCPProtocol", "tcp"},
                             {"LatencyURL", bed().measurementUrl(testbed::kMeasureHttp1, "/latency")},
                             {"UpLink", 1},
                             {"DownLink", 2}};
        return {{"Status", "POOL_FOUND_OK"},
                {"DateTime", "2026-01-01 00:00:00"},
                {"IP", "127.0.0.1"},
                {"IPVersion", 4},
                {"Pool",
                 {{"Id", 7},
                  {"Name", "Pool"},
                  {"Hoster", "H"},
                  {"Operator", "O"},
                  {"IPv6", false},
                  {"LocationCountryIso3166", "FR"},
                  {"LocationCity", "C"},
                  {"LocationAAL1", ""},
                  {"LocationAAL2", ""},
                  {"LocationAAL3", ""},
                  {"LocationLat", 1.0},
                  {"LocationLng", 2.0},
                  {"GlobalBandwidth", 3},
                  {"Type", "os"},
                  {"SponsorURL", ""},
                  {"LogoURI", ""}}},
                {"ServerList", {server}},
                {"SpeedConfig",
                 {{"Download", {{"Threads", 2}, {"MaxReceiveBuffer", 1}, {"Duration", 1000}}},
                  {"Upload",
                   {{"Threads", 1},
                    {"ThreadsMax", 1},
                    {"MaxSendBuffer", 1},
                    {"Duration", 1000},
                    {"CacheDuration", 700},
                    {"MaxBlockSize", 100},
                    {"RandomBufferSize", 200}}},
                  {"Latency",
                   {{"Samples", 5}, {"Interval", 20}, {"Timeout", 900}, {"TASThreshold", 0.5}, {"Protocol", "tcp-oc"}}},
                  {"ConnectionTimeout", 15000},
                  {"IOTimeout", 15000}}}};
    }

    // The stand-in reports the engine's public address as 127.0.0.1, which the
    // machine's own network may not hold: the speed configuration would take that
    // for a change of address and stop the test.
    static void holdTheReportedAddress() {
        auto& ipV4 = EngineAccess::impl(Engine::getInstance()).state.network.ipV4;
        ipV4.emplace().address = "127.0.0.1";
        ipV4->available = true;
    }

    static inline database::testing::TempDirectory s_directory;
};

TEST_F(CHostTest, RunsADownloadTestToItsLastResultThroughEitherKindOfLoop) {
    std::string const path = s_directory.file("engine.db");
    for (bool const socketLess : {false, true}) {
        SCOPED_TRACE(socketLess ? "socket-less adapter" : "own loop callbacks");
        struct c_host_run run {};
        run.storage_path = path.c_str();
        run.socket_less = socketLess;
        run.on_started = holdTheReportedAddress;
        EXPECT_TRUE(c_host_run(&run)) << run.failure;
        EXPECT_TRUE(run.stopped);
        EXPECT_GT(run.download_bytes, 0U);
        EXPECT_EQ(run.global_status, 1001U);
        EXPECT_TRUE(run.result_json_read_back);
        EXPECT_TRUE(run.invalid_json_refused);
    }
}

}  // namespace
}  // namespace korvi::api::test
