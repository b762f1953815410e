#pragma once

#include <cstdint>

#include "web_service/authentication/authentication_manager.h"

namespace korvi::web_service::test {

// A time in seconds since the Unix epoch that tests start their clocks at.
inline constexpr std::int64_t kClockStart = 1'700'000'000;

// The engine's token holder on a clock the test sets, in whole seconds.
class ClockedManager : public AuthenticationManager {
public:
    using AuthenticationManager::AuthenticationManager;
    std::int64_t clock = kClockStart;

protected:
    std::int64_t now() const override { return clock; }
};

}  // namespace korvi::web_service::test
