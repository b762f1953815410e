#pragma once

// The enciphering of an engine database file's content: AES-256 in counter mode
// under the build's database key, keyed to the file by its random counter base.

#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <string>

namespace korvi::database {

// The file's 16 random header bytes: a 128-bit little-endian integer.
using CounterBlock = std::array<std::uint8_t, 16>;

// The counter of the content's 16-byte block `index`: base + index modulo 2^128,
// little-endian, so that every block has one counter whatever range it is read in.
[[nodiscard]] CounterBlock counterBlock(CounterBlock const& base, std::uint64_t index);

// Enciphers, or deciphers (the same pass), in place the bytes found at content
// `offset`. Byte X of the content is combined with byte X mod 16 of
// AES-256(key, counterBlock(base, X / 16)).
[[nodiscard]] std::expected<void, std::string> cipherContent(CounterBlock const& base, std::uint64_t offset,
                                                             std::span<std::uint8_t> bytes);

}  // namespace korvi::database
