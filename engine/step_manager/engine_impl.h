#pragma once

#include <optional>
#include <string>

#include "model/core/device_model.h"
#include "model/core/environment_model.h"
#include "model/core/info_model.h"
#include "model/core/location_model.h"
#include "model/core/network_model.h"
#include "model/test/test_model.h"

namespace korvi::step_manager {

// The engine's state as the steps of a test read and write it at the moment
// of use. Engine thread only.
struct EngineImpl {
    // Who the host said the user is; the web-service requests carry both.
    std::string userIdentity;
    std::string userCredential;
    model::InfoModel info;
    model::DeviceModel device;
    // The current network and location, and their snapshots at the end of the last test.
    model::NetworkModel network;
    model::NetworkModel networkEnd;
    std::optional<model::LocationModel> location;
    // The location the host set, which wins over the engine's own.
    std::optional<model::LocationModel> locationUser;
    std::optional<model::LocationModel> locationEnd;
    // The host's metadata texts of the start and end of a test; kept between tests.
    model::EnvironmentModel environmentStart;
    model::EnvironmentModel environmentEnd;
    // The running test, present from the start of a runner's run until the next run replaces it.
    std::optional<model::TestModel> test;
};

}  // namespace korvi::step_manager
