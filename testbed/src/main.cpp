// korvi-testbed: Korvi's outside peers, played on loopback.
#include <csignal>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

#include <pthread.h>
#include <unistd.h>

#include "control.h"
#include "envelope.h"
#include "options.h"
#include "output.h"
#include "testbed.h"

namespace {

using namespace korvi::testbed;

// Reads control commands until stdin ends; in ephemeral mode that end stops the process.
void controlLoop(Testbed& testbed, bool stopAtEnd) {
    std::string line;
    while (std::getline(std::cin, line)) {
        if (!line.empty()) {
            writeStdoutLine(handleControlLine(testbed, line));
        }
    }
    if (stopAtEnd) {
        kill(getpid(), SIGTERM);
    }
}

}  // namespace

int main(int argc, char** argv) {
    auto const options = parseOptions(argc, argv);
    if (!options) {
        std::fprintf(stderr, "%s", options.error().c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // Every thread inherits this mask, so only the sigwait below sees the stop signals.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    // Without the key korvi speaks with, nothing it asks could be answered.
    std::error_code ignored;
    auto const envelope = Envelope::load(std::filesystem::read_symlink("/proc/self/exe", ignored).string());
    if (!envelope) {
        std::fprintf(stderr, "korvi-testbed: %s\n", envelope.error().c_str());
        return 1;
    }
    std::unique_ptr<Testbed> testbed;
    try {
        testbed = std::make_unique<Testbed>(*options, *envelope);
    } catch (std::exception const& error) {
        std::fprintf(stderr, "korvi-testbed: %s\n", error.what());
        return 1;
    }
    testbed->start();
    for (auto const& line : testbed->announcement(options->ephemeral)) {
        writeStdoutLine(line);
    }
    std::thread(controlLoop, std::ref(*testbed), options->ephemeral).detach();

    int received = 0;
    sigwait(&stopSignals, &received);
    testbed->shutdown();
    testbed->removeTemporaryState();
    // The control thread may still be inside a command, so the stand-in is left undestroyed
    // and the process ends without running destructors under it. Only the output streams are
    // flushed: the control thread holds stdin's lock while it waits for a line.
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(0);
}
