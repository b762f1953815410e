#pragma once

#include <cstdint>

class ApplicationController;
class ControllerFrontEnd;

// The browse (35xxx) and streaming (36xxx) test events: the browse and
// streaming pages follow the running test from the engine's snapshot.
void handleBrowseStreamEvent(ApplicationController& controller, ControllerFrontEnd& frontEnd, std::uint32_t code);
