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

namespace korvi::model {

// The engine's one settings-and-state record: who the user and the application are,
// and the live snapshots the host reads. Engine components read and write it in
// place, on the engine thread.
struct EngineSettings {
    std::string userIdentity;
    std::string userCredential;
    std::string appId;
    InfoModel info;
    DeviceModel device;
    std::optional<LocationModel> location;
    std::optional<LocationModel> locationStart;
    std::optional<LocationModel> locationEnd;
    std::optional<LocationModel> locationUser;
    std::optional<LocationGeocodingModel> locationGeocoding;
    NetworkModel network;
    NetworkModel networkStart;
    NetworkModel networkEnd;
    NetworkModel networkBest;
    std::optional<EnvironmentModel> environmentStart;
    std::optional<EnvironmentModel> environmentEnd;
    std::optional<TestResultModel> lastResult;
    // The queued result the service accepted at the flush's last update, with what its
    // answer added; none while a row is under way, or when that row was dropped or
    // held no record of its result.
    std::optional<TestResultModel> acceptedQueuedResult;
    std::optional<TestModel> test;
};

}  // namespace korvi::model
