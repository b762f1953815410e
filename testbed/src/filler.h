// The repeating pattern of generated bodies, pre-filled once so large answers are big writes.
#pragma once

#include <cstdint>
#include <string_view>

namespace korvi::testbed {

// Byte i of a generated body is kFillerAlphabet[i % 64].
inline constexpr std::string_view kFillerAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// 1 MiB of the pattern starting at offset 0; a multiple of 64, so any slice starting at a
// multiple of its size continues the pattern.
std::string_view fillerBlock();

// A memory file holding fillerBlock(), for sending slices of it without copying them
// (sendfile); -1 when the system offers none.
int fillerFile();

}  // namespace korvi::testbed
