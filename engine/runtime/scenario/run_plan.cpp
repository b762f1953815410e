#include "runtime/scenario/run_plan.h"

namespace korvi::scenario {

std::vector<RunPlan> planRuns(std::span<ScenarioEntry const> entries) {
    std::vector<RunPlan> runs;
    for (std::size_t k = 0; k < entries.size(); ++k) {
        for (std::uint32_t i = 0; i <= entries[k].repeat; ++i)
            runs.push_back(RunPlan{k, static_cast<std::uint32_t>(runs.size()), 0, false});
    }
    // Each run announces the run that really follows it, a repeat of its own
    // configuration included.
    for (std::size_t n = 0; n + 1 < runs.size(); ++n)
        runs[n].nextTestType = entries[runs[n + 1].configuration].testType;
    if (!runs.empty())
        runs.back().last = true;
    return runs;
}

}  // namespace korvi::scenario
