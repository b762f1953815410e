#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/core/record.h"
#include "model/core/status_type.h"
#include "model/test/browse_stream_models.h"
#include "model/test/isp_api_models.h"
#include "model/test/speed_models.h"
#include "model/test/test_config_models.h"
#include "runtime/events/event_type.h"

// The live state of the running test. Behind korvi::Test.
namespace korvi::model {

struct TestModel {
    bool running = false;
    std::uint32_t timeBeforeNextTest = 0;
    EventType step = EventType::KorviEventNone;
    bool interrupted = false;
    EventType interruptEvent = EventType::KorviEventNone;
    EventType interruptStep = EventType::KorviEventNone;
    std::optional<TestSpeedModel> speed;
    std::optional<TestBrowseModel> browse;
    std::optional<TestStreamModel> stream;
    StatusType globalStatus = StatusType::inProgress;
    std::uint64_t globalBytesTransferred = 0;
    std::optional<TestIspApiModel> ispApi;
    TestConfigModel config;
    bool writable = false;
    // What the first failed web-service call of the test said, before any verdict on the
    // service replaced it: a refused certificate and a dead service share their events
    // and statuses. Not part of the record's JSON form.
    std::string errorText;

    template <typename Self, typename Visit>
    static void fields(Self& self, Visit&& visit) {
        visit("running", self.running);
        visit("timeBeforeNextTest", self.timeBeforeNextTest);
        visit("step", self.step);
        visit("interrupted", self.interrupted);
        visit("interruptEvent", self.interruptEvent);
        visit("interruptStep", self.interruptStep);
        visit("speed", self.speed);
        visit("browse", self.browse);
        visit("stream", self.stream);
        visit("globalStatus", self.globalStatus);
        visit("globalBytesTransferred", self.globalBytesTransferred);
        visit("ispApi", self.ispApi);
        visit("config", self.config);
    }
};

}  // namespace korvi::model
