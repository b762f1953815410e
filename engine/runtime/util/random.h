#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <string_view>

namespace korvi::util {

// The 62 letters and digits random texts are drawn from, lower case first.
inline constexpr std::string_view kAlphanumeric = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

// The calling thread's random engine, seeded once from the system's entropy source
// when the thread first uses it, so draws made within the same second still differ.
std::mt19937& timeSeededEngine();

// `length` characters drawn uniformly from kAlphanumeric with the thread's engine.
std::string randomAlphanumeric(std::uint64_t length);

}  // namespace korvi::util
