#pragma once

#include <optional>
#include <string>

#include "runtime/events/event_descriptor.h"
#include "runtime/events/event_position.h"
#include "runtime/events/event_type.h"

namespace korvi::events {

// The engine's fixed table of events; read-only, so any thread may read it.
class EventCatalogue {
public:
    // The row at a catalogue position, in constant time.
    static EventDescriptor const& descriptor(EventPosition position);
};

// The position of the public row with this code; none for an internal row's
// code or a code that no row has.
std::optional<EventPosition> publicPosition(std::int32_t code);

// The name of the public row with this code, or the fallback. The reference
// is to the fallback or to a text that lives as long as the process.
std::string const& eventNameByCode(EventType code, std::string const& fallback);

}  // namespace korvi::events
