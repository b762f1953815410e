#pragma once

#include <filesystem>
#include <functional>

#include "model/core/device_model.h"
#include "runtime/events/event_bus.h"

namespace korvi::detection {

// Fills the device record with the facts of the machine once per engine start and
// publishes the update. Engine thread; it blocks until every source has answered.
class DeviceDetector {
public:
    // The virtual-machine check's point total; tests give their own.
    using VmPoints = std::function<int()>;

    // `root` is "/" on a machine; tests give a prepared folder.
    explicit DeviceDetector(events::EventBus& bus, std::filesystem::path root = "/", VmPoints vmPoints = {});

    void detect(model::DeviceModel& device) const;

private:
    events::EventBus* m_bus;
    std::filesystem::path m_root;
    VmPoints m_vmPoints;
};

}  // namespace korvi::detection
