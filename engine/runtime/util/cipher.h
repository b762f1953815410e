#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

#include <openssl/types.h>

namespace korvi::util {

// One run of `cipher` (EVP_aes_256_cbc(), EVP_aes_256_ctr() …) over `input` into
// `output`, with PKCS#7 padding for block modes, on the calling thread's own cipher
// context. `key` and `iv` hold the lengths the cipher fixes; `num` is the position in
// the current block for counter modes. Gives the number of bytes written.
// Enciphering with a block mode needs one block more room than the input.
[[nodiscard]] std::expected<std::size_t, std::string> runCipher(std::string_view input, std::span<char> output,
                                                                std::uint8_t const* iv, std::uint8_t const* key,
                                                                const EVP_CIPHER* cipher, int num, bool encrypt);

[[nodiscard]] std::expected<std::string, std::string> cipherEncrypt(std::string_view input, std::uint8_t const* iv,
                                                                    std::uint8_t const* key, const EVP_CIPHER* cipher,
                                                                    int num);
[[nodiscard]] std::expected<std::string, std::string> cipherDecrypt(std::string const& input, std::uint8_t const* iv,
                                                                    std::uint8_t const* key, const EVP_CIPHER* cipher,
                                                                    int num);

[[nodiscard]] std::expected<std::size_t, std::string> cipherEncryptInto(std::string_view input, std::span<char> output,
                                                                        std::uint8_t const* iv, std::uint8_t const* key,
                                                                        const EVP_CIPHER* cipher, int num);
[[nodiscard]] std::expected<std::size_t, std::string> cipherDecryptInto(std::string_view input, std::span<char> output,
                                                                        std::uint8_t const* iv, std::uint8_t const* key,
                                                                        const EVP_CIPHER* cipher, int num);

}  // namespace korvi::util
