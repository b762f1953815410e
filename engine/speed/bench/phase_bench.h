#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// What the download and upload phase benchmarks share: their options, the
// CPU and memory readings, curl runs beside the engine, and the main entry.
namespace korvi::speed::bench {

struct Options {
    int threads = 8;
    std::uint32_t durationMs = 10000;
    std::uint16_t slowStartMs = 0;
    int rounds = 2;
    std::vector<std::string> goodputUrls;
};

struct Figures {
    double bitsPerSecond = 0;
    double cpuSecondsPerGb = 0;
    std::uint64_t bytes = 0;
};

struct PhaseOutcome {
    int result = -1;
    Figures figures;
    double averageExcludingSlowStart = 0;
    double peak = 0;
};

// The goodput mode's lines: "goodput_bps", the average without the slow start
// that a host reads, then the one including it and the peak.
void printGoodput(PhaseOutcome const& outcome);

// CPU seconds (user and system) of RUSAGE_SELF or RUSAGE_CHILDREN.
double cpuSeconds(int who);
long peakResidentKb();

// Runs `parallel` curl processes with `arguments` (after the program name) at once
// and waits for them all; their figures for `bytes` moved in all, none when one
// failed.
std::optional<Figures> runCurls(std::vector<std::string> const& arguments, int parallel, std::uint64_t bytes);

// One row of the comparison table, and its header.
void printHeader();
void printRow(std::string const& scheme, char const* client, int round, Figures const& figures);

// The options, logging and dispatch of a phase benchmark's main: `goodput` with
// --goodput URLs, `compare` otherwise; 2 on a bad command line.
int benchMain(int argc, char** argv, std::function<int(Options const&)> const& goodput,
              std::function<int(Options const&)> const& compare);

}  // namespace korvi::speed::bench
