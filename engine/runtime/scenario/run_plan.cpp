#include "runtime/scenario/run_plan.h"

namespace korvi::scenario {

std::vector<RunPlan> planRuns(std::span<ScenarioEntry const> entries) {
    std::vector<RunPlan> runs;
    for (std::size_t k = 0; k < entries.size(); ++k) {
        // Every run of a configuration, its repeats included, announces the
        // configuration that follows it in the list, the first after the last.
        auto const nextTestType = entries[(k + 1) % entries.size()].testType;
        for (std::uint32_t i = 0; i <= entries[k].repeat; ++i)
            runs.push_back(RunPlan{k, static_cast<std::uint32_t>(runs.size()), nextTestType, false});
    }
    if (!runs.empty()) {
        runs.back().nextTestType = 0;
        runs.back().last = true;
    }
    return runs;
}

}  // namespace korvi::scenario
