// The web service's enciphered body envelope: {"data": base64, "iv": 16 characters, "keyId": 40},
// AES-256-CBC with PKCS#7 padding under the shared 32-byte key.
#pragma once

#include <array>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace korvi::testbed {

inline constexpr unsigned kEnvelopeKeyId = 40;

class Envelope {
public:
    // The key from KORVI_ENVELOPE_KEY (64 hex digits), else the SHA-256 of
    // KORVI_SERVICE_KEY_TEXT, else the key of the build that made `program`, which
    // its build tree keeps beside it; an installed stand-in has none.
    static std::expected<Envelope, std::string> load(std::string_view program);
    static std::expected<Envelope, std::string> fromHex(std::string_view hex);
    // The key the web service derives from its key text: the text's SHA-256.
    static std::expected<Envelope, std::string> fromServiceText(std::string_view text);

    // Enciphers a JSON text into the envelope text, with a fresh initialisation vector.
    std::string seal(std::string_view plain) const;
    // The deciphered text, or why the envelope cannot be opened.
    std::expected<std::string, std::string> open(std::string_view body) const;

private:
    explicit Envelope(std::array<unsigned char, 32> key) : m_key(key) {}
    std::array<unsigned char, 32> m_key;
};

}  // namespace korvi::testbed
