#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace korvi::database {

// The SQLite file layer through which the engine database is opened: every file it
// opens starts with a header of its own, and the content after it is enciphered.
inline constexpr char kEncryptedVfsName[] = "korvi_encrypted_database";

// The header: the magic 0xae5000db little-endian, then the file's random counter base.
inline constexpr std::size_t kFileHeaderSize = 20;
inline constexpr std::array<std::uint8_t, 4> kFileMagic{0xdb, 0x00, 0x50, 0xae};

// Registers the layer (not as the default) once per process; any thread may call it.
void registerEncryptedVfs();

}  // namespace korvi::database
