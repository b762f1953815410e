#pragma once

#include <cstdint>
#include <string_view>

namespace korvi::web_service {

// The registered description of a status code ("Unknown" for an unregistered one);
// 418 is "I'm a Teapot".
std::string_view httpReasonPhrase(std::uint32_t statusCode);

}  // namespace korvi::web_service
