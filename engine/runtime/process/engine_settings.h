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

namespace korvi {

// The engine's one settings-and-state record: who the user and the application are,
// and the live snapshots the host reads. Engine components read and write it in
// place, on the engine thread.
struct EngineSettings {
    std::string userIdentity;
    std::string userCredential;
    std::string appId;
    model::InfoModel info;
    model::DeviceModel device;
    std::optional<model::LocationModel> location;
    std::optional<model::LocationModel> locationStart;
    std::optional<model::LocationModel> locationEnd;
    std::optional<model::LocationModel> locationUser;
    std::optional<model::LocationGeocodingModel> locationGeocoding;
    model::NetworkModel network;
    model::NetworkModel networkStart;
    model::NetworkModel networkEnd;
    model::NetworkModel networkBest;
    std::optional<model::EnvironmentModel> environmentStart;
    std::optional<model::EnvironmentModel> environmentEnd;
    std::optional<model::TestResultModel> lastResult;
    std::optional<model::TestModel> test;
};

}  // namespace korvi
