// How the text of a failure that refused the peer's certificate begins, its reason
// following: the engine writes it, and its hosts tell a refused certificate by it.
#pragma once

#include <string_view>

namespace korvi::util {

inline constexpr std::string_view kCertificateRefusedText = "server certificate refused";

}  // namespace korvi::util
