#pragma once

#include "model/settings/engine_settings.h"

namespace korvi::step_manager {

// The engine's state as the steps of a test read and write it at the moment of use:
// the one record that the engine process rebuilds at each start. Engine thread only.
using EngineImpl = model::EngineSettings;

}  // namespace korvi::step_manager
