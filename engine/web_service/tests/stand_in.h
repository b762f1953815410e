#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "network/http/hostname_resolver.h"
#include "network/http/tests/loop_support.h"
#include "runtime/async/async_context.h"
#include "testbed/fixture/testbed_process.h"

namespace korvi::web_service::test {

// One stand-in for the whole test program: the TLS layer keeps the trust store it
// loaded first, so a second stand-in with another CA would not be trusted.
class StandInTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (standIn())
            return;
        auto started = testbed::TestbedProcess::start();
        ASSERT_TRUE(started) << started.error();
        standIn() = std::move(*started);
        standIn()->trustCa();
        ASSERT_TRUE(network::http::HostnameResolver::instance().setServers("127.0.0.1:" +
                                                                           std::to_string(standIn()->dnsPort())));
    }

    void SetUp() override {
        ASSERT_TRUE(standIn());
        standIn()->clearFaults();
        standIn()->clearRequests();
        standIn()->resetWebService();
    }

    static testbed::TestbedProcess& bed() { return *standIn(); }

    network::http::test::TestLoop m_loop;
    async::AsyncContext m_root;

private:
    static std::unique_ptr<testbed::TestbedProcess>& standIn() {
        static std::unique_ptr<testbed::TestbedProcess> process;
        return process;
    }
};

}  // namespace korvi::web_service::test
