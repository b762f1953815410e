#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// The entry point every fuzz target defines, in the form coverage-guided fuzzers call.
extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size);

namespace korvi::fuzz {

inline std::string_view textOf(std::uint8_t const* data, std::size_t size) {
    return {reinterpret_cast<char const*>(data), size};
}

// A broken property of the code under test: stop as loudly as a sanitizer would.
[[noreturn]] void fail(char const* what);

}  // namespace korvi::fuzz
