#pragma once

#include <optional>
#include <string>

#include "model/core/device_model.h"
#include "model/core/environment_model.h"
#include "model/core/info_model.h"
#include "model/core/location_model.h"
#include "model/core/network_model.h"
#include "model/result/test_result_model.h"
#include "model/test/test_model.h"

namespace korvi::step_manager {

// The engine's state as the steps of a test read and write it at the moment
// of use. Engine thread only.
struct EngineImpl {
    // The user as the host gave it; sent with every result.
    std::string userIdentity;
    std::string userCredential;
    model::InfoModel info;
    model::DeviceModel device;
    // The current network and location, and their snapshots at the end of the last test.
    model::NetworkModel network;
    model::NetworkModel networkEnd;
    // Taken when a series starts; the best one follows every update of the current one.
    model::NetworkModel networkStart;
    model::NetworkModel networkBest;
    std::optional<model::LocationModel> location;
    // The location the host set, which wins over the engine's own.
    std::optional<model::LocationModel> locationUser;
    std::optional<model::LocationModel> locationEnd;
    std::optional<model::LocationModel> locationStart;
    std::optional<model::LocationGeocodingModel> locationGeocoding;
    // The host's metadata texts of the start and end of a test; kept between tests.
    model::EnvironmentModel environmentStart;
    model::EnvironmentModel environmentEnd;
    // The running test, present from the start of a runner's run until the next run replaces it.
    std::optional<model::TestModel> test;
    // The result of the last test that reached its results steps; replaced by each one.
    std::optional<model::TestResultModel> lastResult;
};

}  // namespace korvi::step_manager
