// Command line of korvi-testbed.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "web_service/test_size.h"

namespace korvi::testbed {

struct Options {
    bool ephemeral = false;               // ports chosen by the system, one JSON ready line
    std::optional<std::string> stateDir;  // kept at exit when given
    bool testHosts = false;               // also the port probe's test hosts on 80, 8080, 443, 8443
    // Further addresses of the measurement servers: hosts of a network namespace that a test made.
    std::vector<std::string> measurementAddresses{};
    // --measurement-rate: each measurement connection's cap, each way, in bytes a second; 0: none.
    std::uint64_t measurementBytesPerSecond = 0;
    TestSize testSize = TestSize::Short;  // --full-size-tests: the browse and streaming tests a person runs
    bool help = false;
};

// The usage text of --help and of a wrong argument.
extern char const* const kUsage;

std::expected<Options, std::string> parseOptions(int argc, char** argv);

}  // namespace korvi::testbed
