#include "options.h"

#include <string_view>

namespace korvi::testbed {

std::expected<Options, std::string> parseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string_view const arg = argv[i];
        if (arg == "--ephemeral") {
            options.ephemeral = true;
        } else if (arg == "--test-hosts") {
            options.testHosts = true;
        } else if (arg == "--state-dir" && i + 1 < argc) {
            options.stateDir = argv[++i];
        } else if (arg.starts_with("--state-dir=")) {
            options.stateDir = std::string(arg.substr(arg.find('=') + 1));
        } else if (arg == "--bind" && i + 1 < argc) {
            options.measurementAddresses.emplace_back(argv[++i]);
        } else if (arg.starts_with("--bind=")) {
            options.measurementAddresses.emplace_back(arg.substr(arg.find('=') + 1));
        } else {
            return std::unexpected(
                "unknown argument: " + std::string(arg) +
                "\nusage: korvi-testbed [--ephemeral] [--state-dir DIR] [--test-hosts] [--bind ADDRESS]...");
        }
    }
    return options;
}

}  // namespace korvi::testbed
