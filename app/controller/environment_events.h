#pragma once

#include <QString>
#include <cstdint>

class ApplicationController;
class ControllerFrontEnd;

namespace korvi {
class Device;
}  // namespace korvi

// The environment the engine watches: device (23000), location (24000), network state (26xxx)
// and network changes during a test (27xxx), by category code (the airplane-mode
// variants arrive as their category). A network lost or changed while a
// test runs brings the network-loss notice half a second later.
void handleEnvironmentEvent(ApplicationController& controller, ControllerFrontEnd& frontEnd, std::uint32_t code);

// What the hardware view and the bottom bar show of the device: the model and
// the brand joined by " / " (or whichever is known), and the kernel's type and
// version joined the same way.
struct DeviceTexts {
    QString system;
    QString kernel;
};
DeviceTexts deviceTexts(korvi::Device const& device);
