#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "testbed/fixture/testbed_process.h"

namespace korvi::browser::test {

// A suite of real-browser tests sharing one stand-in, started once for the suite.
// Unlike the web service's stand-in tests, it trusts nothing on the process's behalf:
// a browser trusts the stand-in only through the home it is given.
class StandInSuite : public testing::Test {
protected:
    static void SetUpTestSuite() {
        auto started = testbed::TestbedProcess::start();
        ASSERT_TRUE(started) << started.error();
        s_bed = std::move(*started);
    }
    static void TearDownTestSuite() { s_bed.reset(); }

    static inline std::unique_ptr<testbed::TestbedProcess> s_bed;
};

}  // namespace korvi::browser::test
