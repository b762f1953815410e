// The top bar as the event handlers reach it: its phase texts and launch button
// follow the test's events. The top bar answers it through the page registry
// (entry RootMenuTop).
#pragma once

#include "base/page_registry.h"
#include "runtime/events/event_type.h"

class PhaseBarHost {
public:
    virtual ~PhaseBarHost() = default;
    virtual void updateForEvent(korvi::EventType event) = 0;
};

// The top bar follows the event when it exists.
inline void topBarForEvent(korvi::EventType event) {
    if (auto* bar = PageRegistry::host<PhaseBarHost>(RegistryEntry::RootMenuTop))
        bar->updateForEvent(event);
}
