#pragma once

#include <cstdint>
#include <string_view>

#include "runtime/events/event_descriptor.h"
#include "runtime/events/event_position.h"

namespace korvi::events {

// A catalogue row's values for one publication: its properties and statuses
// are asked once, before any receiver is called, and every receiver sees the
// same answers.
class EventSnapshot {
public:
    // Asks the row's properties in field order, then its statuses; a computed
    // one without a callable throws std::bad_function_call.
    static EventSnapshot of(EventDescriptor const& descriptor);

    std::uint8_t flags() const { return m_flags; }
    std::uint16_t code() const { return m_descriptor->code; }
    std::string_view name() const { return m_descriptor->name; }
    EventType category() const { return m_descriptor->category; }
    std::string_view reason() const { return m_descriptor->reason; }
    bool isPublic() const { return m_flags & kIsPublic; }
    bool notifiesHost() const { return m_flags & kNotifiesHost; }
    bool interruptsTest() const { return m_flags & kInterruptsTest; }
    bool stopsTests() const { return m_flags & kStopsTests; }
    std::int32_t testStatus() const { return m_testStatus; }
    std::int32_t partStatus() const { return m_partStatus; }
    EventDescriptor const& descriptor() const { return *m_descriptor; }

    static constexpr std::uint8_t kIsPublic = 1 << 0;
    static constexpr std::uint8_t kNotifiesHost = 1 << 1;
    static constexpr std::uint8_t kInterruptsTest = 1 << 2;
    static constexpr std::uint8_t kStopsTests = 1 << 3;

private:
    EventSnapshot(std::uint8_t flags, std::int32_t testStatus, std::int32_t partStatus,
                  EventDescriptor const& descriptor)
        : m_flags(flags), m_testStatus(testStatus), m_partStatus(partStatus), m_descriptor(&descriptor) {}

    std::uint8_t m_flags;
    std::int32_t m_testStatus;
    std::int32_t m_partStatus;
    // Into the catalogue, which outlives every event.
    EventDescriptor const* m_descriptor;
};

// What a receiver is given for one publication.
struct Event {
    EventPosition position;
    EventSnapshot snapshot;
};

}  // namespace korvi::events
