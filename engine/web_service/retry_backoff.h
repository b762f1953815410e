#pragma once

#include <chrono>

namespace korvi::web_service {

// How long to wait before asking the service again after `failures` attempts in a row
// brought nothing, whether it answered an error or never answered: 2 s after the first,
// twice as long after each further one, at most 30 s. None before any failure. The
// bound keeps a service that comes back from waiting long for its next question.
std::chrono::milliseconds retryBackoff(unsigned failures);

}  // namespace korvi::web_service
