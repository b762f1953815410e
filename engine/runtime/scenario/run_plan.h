#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace korvi::scenario {

// What the plan needs of one test configuration.
struct ScenarioEntry {
    std::int32_t testType;
    std::uint16_t repeat;  // the configuration runs repeat + 1 times
};

// One run of a test in the scenario.
struct RunPlan {
    std::size_t configuration;  // index into the scenario's configurations
    std::uint32_t index;        // 0-based position of the run in the scenario
    std::int32_t nextTestType;  // type of the configuration that follows in the list; 0 for the last run
    bool last;
};

// The runs of a scenario in order: each configuration repeat + 1 times.
std::vector<RunPlan> planRuns(std::span<ScenarioEntry const> entries);

}  // namespace korvi::scenario
