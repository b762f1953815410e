#pragma once

#include <cstdint>
#include <string>

namespace korvi::database {

// The web-service token kept between runs; the times are seconds.
struct AuthenticationData {
    std::string token;
    std::int64_t expiration_time = 0;  // since the Unix epoch
    std::int64_t safety_interval = 0;  // before expiry, when renewal starts
    std::int64_t retry_interval = 0;   // between renewal attempts
};

}  // namespace korvi::database
