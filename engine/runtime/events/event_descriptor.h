#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "runtime/events/event_type.h"

namespace korvi::events {

// A yes/no property of a catalogue row, or one computed at each publication.
class EventProperty {
public:
    using Predicate = bool (*)();

    constexpr EventProperty(bool value) : m_kind(value ? Kind::Yes : Kind::No) {}
    constexpr explicit EventProperty(Predicate predicate) : m_kind(Kind::Computed), m_predicate(predicate) {}

    constexpr bool isComputed() const { return m_kind == Kind::Computed; }

    // The answer for one publication; throws std::bad_function_call for a
    // computed property without a predicate.
    bool evaluate() const {
        switch (m_kind) {
        case Kind::No:
            return false;
        case Kind::Yes:
            return true;
        case Kind::Computed:
            break;
        }
        if (!m_predicate)
            throw std::bad_function_call();
        return m_predicate();
    }

private:
    enum class Kind : std::uint8_t { No, Yes, Computed };
    Kind m_kind;
    Predicate m_predicate = nullptr;
};

// A status code (a korvi::StatusType value) of a catalogue row, fixed or
// computed at each publication.
class EventStatus {
public:
    using Function = std::int32_t (*)();

    constexpr EventStatus(std::int32_t value) : m_value(value) {}
    constexpr explicit EventStatus(Function function) : m_function(function), m_computed(true) {}

    constexpr bool isComputed() const { return m_computed; }

    // The status for one publication; throws std::bad_function_call for a
    // computed status without a function.
    std::int32_t evaluate() const {
        if (!m_computed)
            return m_value;
        if (!m_function)
            throw std::bad_function_call();
        return m_function();
    }

private:
    std::int32_t m_value = 0;
    Function m_function = nullptr;
    bool m_computed = false;
};

// One row of the event catalogue.
struct EventDescriptor {
    std::uint16_t code;
    std::string_view name;
    EventProperty isPublic;
    EventProperty notifiesHost;
    EventType category;
    EventProperty interruptsTest;
    EventProperty stopsTests;
    std::string_view reason;
    EventStatus testStatus;
    EventStatus partStatus;
};

}  // namespace korvi::events
