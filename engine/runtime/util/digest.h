#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace korvi::util {

using Sha256 = std::array<std::uint8_t, 32>;

// One-shot SHA-256; fails with "SHA256".
[[nodiscard]] std::expected<Sha256, std::string> sha256Digest(std::string_view input);

// A version-4-shaped identifier derived from the text's SHA-256 digest, always the
// same for the same text; empty when the digest fails.
std::string uuidFromText(std::string const& text);

}  // namespace korvi::util
