// Base64 for binary fields of the control channel's JSON.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace korvi::testbed {

std::string toBase64(std::string_view bytes);
// Standard alphabet with padding; nullopt for malformed text.
std::optional<std::string> fromBase64(std::string_view text);

}  // namespace korvi::testbed
