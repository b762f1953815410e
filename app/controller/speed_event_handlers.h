#pragma once

#include <cstdint>

class ApplicationController;
class ControllerFrontEnd;

// The speed test and server pool events (31000 to 34500): each is turned into
// calls on the speed page, its server list, the top bar and the front overlay.
void handleSpeedEvent(ApplicationController& controller, ControllerFrontEnd& frontEnd, std::uint32_t code);
