#pragma once

#include <chrono>
#include <cstdint>

#include "web_service/authentication/authentication_manager.h"

namespace korvi::web_service::test {

// A time in seconds since the Unix epoch that tests start their clocks at.
inline constexpr std::int64_t kClockStart = 1'700'000'000;

// A clock the test sets, in whole seconds, and a sign-in gate of the manager's own
// that reads it: made before the manager, which subscribes to its gate.
struct ManagerClock {
    std::int64_t clock = kClockStart;
    SignInGate gate{[this] { return std::chrono::milliseconds(clock * 1000); }};
};

// The engine's token holder on that clock.
class ClockedManager : public ManagerClock, public AuthenticationManager {
public:
    ClockedManager(database::LocalDatabase& database, AsyncContext* parent)
        : AuthenticationManager(database, parent, gate) {}

protected:
    std::int64_t now() const override { return clock; }
};

}  // namespace korvi::web_service::test
