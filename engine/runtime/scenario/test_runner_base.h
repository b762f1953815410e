#pragma once

#include "runtime/async/async_context.h"
#include "runtime/async/task.h"
#include "runtime/scenario/interruption.h"

namespace korvi::scenario {

// What the scenario runner needs of the runner of one test: a context below
// the scenario that runs the test once and can be interrupted while it runs.
// Engine thread only.
class TestRunnerBase : public async::AsyncContext {
public:
    using AsyncContext::AsyncContext;

    // Runs the test from its first step to its end; yields the test's stop flag.
    virtual async::Task<bool> run() = 0;
    // Only the first call for a test counts.
    virtual void interrupt(InterruptScope scope, Interruption const& interruption) = 0;
};

}  // namespace korvi::scenario
