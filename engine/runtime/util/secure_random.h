#pragma once

#include <array>
#include <expected>
#include <string>

namespace korvi::util {

// 16 letters and digits from the system's non-deterministic random device, as the
// web-service envelope's initialisation vector; the device's exception text on failure.
[[nodiscard]] std::expected<std::array<char, 16>, std::string> secureRandomText();

}  // namespace korvi::util
