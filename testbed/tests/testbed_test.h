// A stand-in started for each test, with a plain client to reach it.
#pragma once

#include <gtest/gtest.h>

#include "test_client.h"
#include "testbed/fixture/testbed_process.h"

namespace korvi::testbed::test {

class TestbedTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto started = TestbedProcess::start(startOptions());
        ASSERT_TRUE(started) << started.error();
        testbed = std::move(*started);
    }

    std::unique_ptr<TestClient> plain() { return TestClient::connect("127.0.0.1", testbed->httpPort()); }
    std::unique_ptr<TestClient> secure(std::string_view listener = kHttps, std::string address = "127.0.0.1") {
        return TestClient::connect(address, testbed->port(listener), TlsSettings{testbed->caFile(), address});
    }

    // How the stand-in of each test is started.
    virtual StartOptions startOptions() const { return {}; }

    std::unique_ptr<TestbedProcess> testbed;
};

}  // namespace korvi::testbed::test
