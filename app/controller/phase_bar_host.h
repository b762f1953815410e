// The top bar as the event handlers reach it: its phase texts and launch button
// follow the test's events. The top bar answers it through the page registry
// (entry RootMenuTop).
#pragma once

#include <cstdint>

class PhaseBarHost {
public:
    virtual ~PhaseBarHost() = default;
    virtual void updateForEvent(std::uint32_t code) = 0;
};
