#pragma once

#include <QString>

#include "controller/engine_event_table.h"

namespace korvi {
class Device;
}  // namespace korvi

// The environment the engine watches: the device, the location, the network's
// state and its changes during a test, by category (the airplane-mode variants
// arrive as their category). A network lost or changed while a test runs
// brings the network-loss notice half a second later.
EngineEventTable environmentEventTable();

// What the hardware view and the bottom bar show of the device: the model and
// the brand joined by " / " (or whichever is known), and the kernel's type and
// version joined the same way.
struct DeviceTexts {
    QString system;
    QString kernel;
};
DeviceTexts deviceTexts(korvi::Device const& device);
