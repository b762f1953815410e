// The stand-in a benchmark runs against.
#pragma once

#include <cstdio>
#include <memory>

#include "testbed/fixture/testbed_process.h"

// The stand-in started; null, after saying why on the error stream, when it could not be.
inline std::unique_ptr<korvi::testbed::TestbedProcess> startBenchStandIn() {
    auto started = korvi::testbed::TestbedProcess::start();
    if (!started) {
        std::fprintf(stderr, "stand-in: %s\n", started.error().c_str());
        return nullptr;
    }
    return std::move(*started);
}
