// The top bar as the event handlers reach it: its phase texts and launch button
// follow the test's events. The top bar answers it through the page registry
// (entry RootMenuTop).
#pragma once

#include <cstdint>

#include "base/page_registry.h"

class PhaseBarHost {
public:
    virtual ~PhaseBarHost() = default;
    virtual void updateForEvent(std::uint32_t code) = 0;
};

// The top bar follows the event when it exists.
inline void topBarForEvent(std::uint32_t code) {
    if (auto* bar = PageRegistry::host<PhaseBarHost>(RegistryEntry::RootMenuTop))
        bar->updateForEvent(code);
}
