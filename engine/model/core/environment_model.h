#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "model/core/record.h"

namespace korvi::model {

// The conditions around one test: battery and host metadata. Behind korvi::Environment.
struct EnvironmentModel {
    double batteryLevel = 0.0;
    bool batteryCharging = false;
    std::string metadata;
    bool writable = false;

    template <typename Self, typename Visit>
    static void fields(Self& self, Visit&& visit) {
        visit("batteryLevel", self.batteryLevel);
        visit("batteryCharging", self.batteryCharging);
        visit("metadata", self.metadata);
    }
};

}  // namespace korvi::model
