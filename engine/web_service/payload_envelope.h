#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace korvi::web_service {

// The id under which the service knows the engine's envelope key.
inline constexpr std::uint32_t envelopeKeyId = 40;

// The enciphered JSON object that carries every body to and from the web service:
// "data" (Base64 of the AES-256-CBC ciphertext), "iv" (16 characters) and "keyId".
// Failures are texts: the caller decides the error kind and the event.
class PayloadEnvelope {
public:
    [[nodiscard]] static std::expected<std::string, std::string> encode(std::string_view text);
    [[nodiscard]] static std::expected<std::string, std::string> decode(std::string_view text);
};

}  // namespace korvi::web_service
