#pragma once

#include <optional>

#include "model/core/info_model.h"
#include "model/test/test_model.h"

namespace korvi::step_manager {

// The engine's state as the steps of a test read and write it at the moment
// of use. Engine thread only.
struct EngineImpl {
    model::InfoModel info;
    // The running test, present from the start of a runner's run until the next run replaces it.
    std::optional<model::TestModel> test;
};

}  // namespace korvi::step_manager
